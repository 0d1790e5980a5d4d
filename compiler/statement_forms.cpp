/*
 * Turns a line of statement text back into the template rows that write it, and turns a chosen row
 * with its operand values into bytes at a file offset. On first use, a ShapeTable splits each
 * row's text template into literal and operand pieces and adds variant shapes: a direction left
 * out after a comma, the tidied branch, and the HITBY forms. Identical shapes are merged and
 * indexed by their first word for each text form. ReadStatement tries a fallback byte first, then
 * a tidied GOTO, then the shapes. OrderChoices ranks the readings with each row's RowFacts, and
 * WriteCode and TakeHeldBytes produce the bytes that a layout places.
 */
#include "compiler/statement_forms.h"

#include <algorithm>
#include <map>
#include <span>
#include <stdexcept>

#include "common/ascii_case.h"
#include "common/byte_template.h"
#include "common/hex.h"
#include "common/object_layout.h"
#include "converter/conversions.h"
#include "decompiler/operand_format.h"
#include "decompiler/patterns.h"
#include "decompiler/templates.h"

namespace {

// Which edition's run-time a row calls: a row whose bytes are one side of a
// conversion row with two different sides belongs to that side's edition.
enum class Edition : std::uint8_t { Both, Plain, E };

// How a row ends: in a call of a routine (20), in a jump to it (4C), or
// otherwise.
enum class Ending : std::uint8_t { Other, Call, Jump };

constexpr std::uint8_t JSR = 0x20;
constexpr std::uint8_t JMP = 0x4C;
// The value a vanished direction operand gets. Match stores it without reading any text.
constexpr std::uint32_t CURRENT_PLACE_VALUE = 0x42;

// A piece of a statement's text as a line reads it.
struct ShapePiece {
    std::optional<OperandForm> form; // nothing for literal text
    std::string text;       // a literal; for an operand, its reference as the template writes it
    // Index into LineCode::values. Match uses it only for operand pieces; a literal just records
    // how many operands came before it.
    std::uint8_t operand = 0; // the operand's number among the row's operands
    bool vanished = false;  // a direction naming the current place: no text, and no comma before it

    bool operator==(const ShapePiece&) const = default;
};

// One text that one or more rows write, and the rows.
struct Shape {
    std::vector<ShapePiece> pieces;
    StatementKind kind = StatementKind::Plain;
    // Every row that writes exactly this text with this kind. A match yields one choice per row,
    // and all of them share the same operand values.
    std::vector<std::uint8_t> rows;
};

// Per-row keys that OrderChoices sorts by, computed once in the ShapeTable constructor.
struct RowFacts {
    Edition edition = Edition::Both;
    Ending ending = Ending::Other;
    // A longer template can begin with the row's bytes, and the scan reads
    // them together when the bytes after fit it ("A042", UNKNOWN COMMAND,
    // begins "A0yyA9xx20EB19", CREATE).
    bool extendable = false;
};

// Linear search of PATTERNS; it is used only for the fixed hex strings of the choice functions
// below.
std::uint8_t RowOf(std::string_view hex)
{
    for (std::size_t row = 0; row < PATTERNS.size(); ++row)
        if (PATTERNS[row].hex == hex)
            return static_cast<std::uint8_t>(row);
    throw std::logic_error("no template has this hex form");
}

const Template& TemplateOf(std::uint8_t row)
{
    // Row numbers index PATTERNS and Templates() alike; RowOf searches the one and this indexes
    // the other.
    return Templates()[row];
}

// The operands of a row's text template, in their order, gathered once.
const std::vector<Operand>& OperandsOf(std::uint8_t row)
{
    // Built on the first call. Operand i of a row's list pairs with values[i] of its LineCode,
    // because AddRow numbers operands in the same text order.
    static const std::vector<std::vector<Operand>> OPERANDS = [] {
        std::vector<std::vector<Operand>> table;
        for (const Template& t : Templates()) {
            std::vector<Operand>& operands = table.emplace_back();
            for (const TextPiece& piece : t.text)
                if (const auto* operand = std::get_if<Operand>(&piece))
                    operands.push_back(*operand);
        }
        return table;
    }();
    return OPERANDS[row];
}

bool HasForm(std::uint8_t row, OperandForm form)
{
    return std::ranges::any_of(OperandsOf(row), [form](const Operand& operand) { return operand.form == form; });
}

// Each conversion row is checked in turn, so a later match overrides an earlier one. Rows whose
// two sides are equal are skipped, so bytes that both editions share stay Both.
RowFacts FactsOf(const ByteTemplate& bytes)
{
    RowFacts facts;
    for (const ConversionRow& conversion : CONVERSIONS) {
        const ByteTemplate plain = ReadByteTemplate(conversion.plain), e = ReadByteTemplate(conversion.e);
        if (plain == e)
            continue;
        if (bytes == plain)
            facts.edition = Edition::Plain;
        else if (bytes == e)
            facts.edition = Edition::E;
    }
    const std::size_t n = bytes.length;
    // All three final bytes must be fixed. For "A0yyA9xx20EB19", n is 7, bytes 4 to 6 are fixed
    // and literal[4] is 0x20, so the row ends in a Call.
    if (n >= 3 && !bytes.TakesAny(n - 3) && !bytes.TakesAny(n - 2) && !bytes.TakesAny(n - 1)) {
        if (bytes.literal[n - 3] == JSR)
            facts.ending = Ending::Call;
        else if (bytes.literal[n - 3] == JMP)
            facts.ending = Ending::Jump;
    }
    // Here the check above fails because the last two bytes take any value, so the first byte
    // decides: "4Cyyxx" becomes Jump and "20yyxx" becomes Call.
    if (bytes.length == 3 && bytes.TakesAny(1) && bytes.TakesAny(2)) // the generic GOTO
        facts.ending = bytes.literal[0] == JMP ? Ending::Jump : Ending::Call;
    return facts;
}

// As the tidy pass replaces: every occurrence, regardless of the case of its
// letters.
void ReplaceInLiterals(std::vector<ShapePiece>& pieces, std::string_view from, std::string_view to)
{
    for (ShapePiece& piece : pieces)
        if (!piece.form)
            ReplaceAllIgnoringCase(piece.text, from, to);
}

class ShapeTable {
public:
    // Shapes are indexed only after every row is added, because AddShape can merge a later row
    // into an earlier shape and widen the forms it is read in. A shape is filed once under each
    // form it is marked for.
    ShapeTable()
    {
        for (std::uint8_t row = 0; row < PATTERNS.size(); ++row) {
            facts_.push_back(FactsOf(TemplateOf(row).hex));
            facts_.back().extendable = IsExtendable(row);
            AddRow(row);
        }
        for (std::size_t i = 0; i < shapes_.size(); ++i)
            for (const TextForm form : {TextForm::Direct, TextForm::Tidied})
                if (inForm_[i][static_cast<std::size_t>(form)])
                    byFirstWord_[static_cast<std::size_t>(form)][std::string(FirstWord(shapes_[i].pieces.front().text))]
                        .push_back(i);
    }

    // Only shapes sharing the text's first word are tried. Every shape that matches adds its rows,
    // so one text can yield choices from several shapes.
    StatementReading Read(std::string_view text, TextForm form) const
    {
        StatementReading reading;
        const auto& index = byFirstWord_[static_cast<std::size_t>(form)];
        const auto candidates = index.find(FirstWord(text));
        if (candidates != index.end()) {
            for (const std::size_t i : candidates->second) {
                LineCode code{};
                if (!Match(shapes_[i], text, code, reading.fault))
                    continue;
                reading.kind = shapes_[i].kind;
                for (const std::uint8_t row : shapes_[i].rows) {
                    code.row = row;
                    reading.choices.push_back(code);
                }
            }
        }
        // Once any shape matches, an operand fault left by another shape no longer matters.
        if (!reading.choices.empty())
            reading.fault.clear();
        else if (reading.fault.empty())
            reading.fault = "unknown statement \"" + std::string(text) + "\"";
        return reading;
    }

    const RowFacts& Facts(std::uint8_t row) const { return facts_[row]; }

private:
    // True when some longer template accepts this row's fixed bytes at the same positions.
    // Positions where this row takes any byte are not compared.
    static bool IsExtendable(std::uint8_t row)
    {
        const ByteTemplate& bytes = TemplateOf(row).hex;
        return std::ranges::any_of(Templates(), [&bytes](const Template& longer) {
            if (longer.hex.length <= bytes.length)
                return false;
            for (std::size_t k = 0; k < bytes.length; ++k)
                if (!bytes.TakesAny(k) && !longer.hex.Accepts(k, bytes.literal[k]))
                    return false;
            return true;
        });
    }

    // Up to the first blank or opening parenthesis, which the parenthesis ends.
    static std::string_view FirstWord(std::string_view text)
    {
        // The blank or parenthesis is kept in the key: "MOVE(N)" gives "MOVE(" and "IF NOT KEY"
        // gives "IF ". Text with neither gives the whole text, since substr takes npos.
        const std::size_t end = text.find_first_of(" (");
        return text.substr(0, end == std::string_view::npos ? end : end + 1);
    }

    void AddRow(std::uint8_t row)
    {
        std::vector<ShapePiece> pieces;
        std::uint8_t operands = 0;
        for (const TextPiece& piece : TemplateOf(row).text) {
            const auto* operand = std::get_if<Operand>(&piece);
            if (!operand) {
                pieces.push_back({std::nullopt, std::string(std::get<std::string_view>(piece)), operands, false});
                continue;
            }
            pieces.push_back({operand->form, std::string(operand->reference), operands, false});
            // Checked before Match fills its fixed array of MAX_OPERANDS slots, so a row with more
            // operands is rejected while the table is built.
            if (++operands > LineCode::MAX_OPERANDS)
                throw std::logic_error("a row has more operands than a line's code holds");
        }
        const bool branch = HasForm(row, OperandForm::BranchTarget);
        const bool jump = HasForm(row, OperandForm::Address);
        const bool bareIf = PATTERNS[row].text == "IF HITBY";
        // A row with both a branch target and an address is classed as a Branch.
        const StatementKind kind = branch ? StatementKind::Branch : jump ? StatementKind::Jump : StatementKind::Plain;
        // The direct text is read in both forms, except for branches, jumps and "IF HITBY", which
        // the tidy pass rewrites and which are only read in the direct form.
        AddWithCurrentPlace(pieces, kind, row, {true, !branch && !jump && !bareIf});
        if (bareIf)
            AddShape(pieces, StatementKind::BareIf, row, {false, true});
        if (branch) {
            std::vector<ShapePiece> tidied = Tidied(pieces);
            AddWithCurrentPlace(tidied, kind, row, {false, true});
            if (PATTERNS[row].hex == "C9xxD0yy") {
                // "IF HITBY" right before it joins it: IF HITBY Character5.
                ReplaceInLiterals(tidied, "CONTENTS", "HITBY");
                AddWithCurrentPlace(tidied, StatementKind::HitByBranch, row, {false, true});
            }
        }
    }

    // The tidy pass turns a conditional branch's condition round, "IF NOT c"
    // into "IF c" and "IF c" into "IF NOT c", and takes " GOTO" and the
    // target off: the target stays an operand, which the text no longer
    // shows.
    static std::vector<ShapePiece> Tidied(std::vector<ShapePiece> pieces)
    {
        // Example: the literal "IF KEY GOTO " becomes "IF NOT KEY GOTO ", then the six characters
        // of " GOTO " are cut and the target piece dropped, leaving "IF NOT KEY". The replacement
        // hits every occurrence in every literal.
        if (pieces.front().text.starts_with("IF NOT"))
            ReplaceInLiterals(pieces, " NOT", "");
        else
            ReplaceInLiterals(pieces, "IF ", "IF NOT ");
        const auto target = std::ranges::find(pieces, std::optional(OperandForm::BranchTarget), &ShapePiece::form);
        if (target == pieces.begin() || target == pieces.end() || !target[-1].text.ends_with(" GOTO "))
            throw std::logic_error("a branch is written \"... GOTO\" and its target, last");
        target[-1].text.resize(target[-1].text.size() - 6);
        pieces.erase(target);
        // An empty literal would make Match's find return the current position, so the operand
        // before it would take no text.
        std::erase_if(pieces, [](const ShapePiece& piece) { return !piece.form && piece.text.empty(); });
        return pieces;
    }

    // The shape, and where a direction follows a comma, the shape in which it
    // names the current place: "CREATE(Character5)".
    void AddWithCurrentPlace(const std::vector<ShapePiece>& pieces, StatementKind kind, std::uint8_t row,
                             std::array<bool, 2> forms)
    {
        AddShape(pieces, kind, row, forms);
        // Each variant drops only one direction, copied from the original pieces, so no shape
        // leaves out two directions at once.
        for (std::size_t i = 1; i < pieces.size(); ++i) {
            if (pieces[i].form != OperandForm::DirectionWord || !pieces[i - 1].text.ends_with(','))
                continue;
            std::vector<ShapePiece> current = pieces;
            current[i - 1].text.pop_back();
            current[i].vanished = true;
            // A literal that was only "," is removed rather than left empty, for the same reason
            // that Tidied drops empty literals.
            if (current[i - 1].text.empty())
                current.erase(current.begin() + static_cast<std::ptrdiff_t>(i - 1));
            AddShape(current, kind, row, forms);
        }
    }

    void AddShape(const std::vector<ShapePiece>& pieces, StatementKind kind, std::uint8_t row,
                  std::array<bool, 2> forms)
    {
        // Linear search; equality compares the operand numbers and the vanished flags too. A match
        // only adds the row and ORs in the forms.
        auto found = std::ranges::find_if(shapes_, [&](const Shape& shape) {
            return shape.pieces == pieces && shape.kind == kind;
        });
        if (found == shapes_.end()) {
            shapes_.push_back({pieces, kind, {}});
            inForm_.push_back({false, false});
            found = shapes_.end() - 1;
        }
        found->rows.push_back(row);
        auto& in = inForm_[static_cast<std::size_t>(found - shapes_.begin())];
        in[0] = in[0] || forms[0];
        in[1] = in[1] || forms[1];
    }

    // The literals must stand in the text in order, each operand taking what
    // lies between; then each operand must be a value's very rendering.
    static bool Match(const Shape& shape, std::string_view text, LineCode& code, std::string& fault)
    {
        // An operand takes the text up to the leftmost occurrence of the next literal, or the rest
        // of the text when no literal follows. Literals must match case-sensitively at the current
        // position. Example: for the literal "MOVE(", an operand, then ")" against "MOVE(N)", the
        // operand spans 5 to 6 ("N"), ")" matches, and at reaches 7, the full length.
        std::array<std::pair<const ShapePiece*, std::string_view>, LineCode::MAX_OPERANDS> operands{};
        std::size_t operandCount = 0;
        std::size_t at = 0;
        for (std::size_t i = 0; i < shape.pieces.size(); ++i) {
            const ShapePiece& piece = shape.pieces[i];
            if (!piece.form) {
                if (text.substr(at, piece.text.size()) != piece.text)
                    return false;
                at += piece.text.size();
                continue;
            }
            if (piece.vanished) {
                operands[operandCount++] = {&piece, std::string_view()};
                continue;
            }
            const auto literal = [](const ShapePiece& later) { return !later.form; };
            const auto next =
                std::find_if(shape.pieces.begin() + static_cast<std::ptrdiff_t>(i) + 1, shape.pieces.end(), literal);
            const std::size_t end = next == shape.pieces.end() ? text.size() : text.find(next->text, at);
            if (end == std::string_view::npos)
                return false;
            operands[operandCount++] = {&piece, text.substr(at, end - at)};
            at = end;
        }
        // Trailing text that no piece took rejects the shape.
        if (at != text.size())
            return false;
        for (const auto& [piece, written] : std::span(operands).first(operandCount)) {
            const auto value = piece->vanished ? std::optional<std::uint32_t>(CURRENT_PLACE_VALUE)
                                               : ReadOperand(*piece->form, written, piece->text);
            if (!value) {
                // Only the first operand fault across all tried shapes is kept.
                if (fault.empty())
                    fault = "the operand \"" + std::string(written) + "\" of \"" + std::string(text) +
                            "\" is out of range or misspelled";
                return false;
            }
            // Read gives each shape a freshly zeroed code, so operands that were not written stay
            // 0.
            code.values[piece->operand] = *value;
        }
        return true;
    }

    std::vector<Shape> shapes_;
    // Parallel to shapes_. Index 0 is Direct and 1 is Tidied, the numeric values of TextForm.
    std::vector<std::array<bool, 2>> inForm_;
    // The transparent std::less<> lets Read look up a string_view without building a string.
    std::array<std::map<std::string, std::vector<std::size_t>, std::less<>>, 2> byFirstWord_;
    std::vector<RowFacts> facts_;
};

const ShapeTable& Shapes()
{
    // Built on the first call, with every row of PATTERNS.
    static const ShapeTable TABLE;
    return TABLE;
}

// Two upper-case hexadecimal digits: the byte of a fallback line.
std::optional<std::uint8_t> FallbackByte(std::string_view text)
{
    // Example: "A5" gives 10*16+5 = 165. ReadStatement checks this first, so any such two-digit
    // text is never looked up among the shapes.
    if (text.size() != 2 || UpperHexDigitValue(text[0]) < 0 || UpperHexDigitValue(text[1]) < 0)
        return std::nullopt;
    return static_cast<std::uint8_t>(UpperHexDigitValue(text[0]) * 16 + UpperHexDigitValue(text[1]));
}

// The number of the row's operand that is a branch's or jump's target.
std::optional<std::size_t> TargetOperand(const LineCode& code)
{
    if (code.row == LineCode::FALLBACK)
        return std::nullopt;
    // The first operand that is a branch target or an address. Its position in this list is its
    // index in values.
    const std::vector<Operand>& operands = OperandsOf(code.row);
    for (std::size_t i = 0; i < operands.size(); ++i)
        if (operands[i].form == OperandForm::BranchTarget || operands[i].form == OperandForm::Address)
            return i;
    return std::nullopt;
}

} // namespace

StatementReading ReadStatement(std::string_view text, TextForm form)
{
    if (const auto byte = FallbackByte(text)) {
        // A default LineCode already has row FALLBACK.
        LineCode code;
        code.values[0] = *byte;
        return {StatementKind::Plain, {code}, {}};
    }
    if (form == TextForm::Tidied && text.starts_with("GOTO "))
        return {StatementKind::Jump, {}, {}};
    return Shapes().Read(text, form);
}

void OrderChoices(std::vector<LineCode>& choices, bool eEdition, bool endsRoutine)
{
    const Edition own = eEdition ? Edition::E : Edition::Plain;
    // Tuples compare in order: edition mismatch, ending mismatch, extendable, length, then row as
    // a final tiebreak. Own-edition and shared rows both rank 0. With endsRoutine, a Jump-ending
    // row ranks 0 and a Call-ending row ranks 1; without it the reverse holds, unless the row has
    // an Address operand. A fallback line ranks (0, 0, false, 1, 255).
    const auto rank = [&](const LineCode& code) {
        if (code.row == LineCode::FALLBACK)
            return std::tuple(0, 0, false, std::size_t{1}, code.row);
        const RowFacts& facts = Shapes().Facts(code.row);
        const int edition = facts.edition == Edition::Both || facts.edition == own ? 0 : 1;
        const bool jumpFirst = endsRoutine || HasForm(code.row, OperandForm::Address);
        const int ending = facts.ending == Ending::Other || (facts.ending == Ending::Jump) == jumpFirst ? 0 : 1;
        return std::tuple(edition, ending, facts.extendable, CodeLength(code), code.row);
    };
    std::ranges::sort(choices, {}, rank);
}

std::size_t CodeLength(const LineCode& code)
{
    // A fallback line is its single byte.
    return code.row == LineCode::FALLBACK ? 1 : TemplateOf(code.row).hex.length;
}

void SetTarget(LineCode& code, std::uint32_t offset)
{
    // Rows with no target operand are left unchanged.
    if (const auto operand = TargetOperand(code))
        code.values[*operand] = offset;
}

std::optional<std::uint32_t> TargetOf(const LineCode& code)
{
    if (const auto operand = TargetOperand(code))
        return code.values[*operand];
    return std::nullopt;
}

std::size_t BranchOrigin(const LineCode& code, std::size_t p)
{
    // Example: a branch at p=0x100 whose operand is byte 1 counts from 0x102.
    for (const Operand& operand : OperandsOf(code.row))
        if (operand.form == OperandForm::BranchTarget)
            return p + operand.k + 1;
    throw std::logic_error("not a branch");
}

std::optional<CodeBytes> WriteCode(const LineCode& code, std::size_t p, std::uint32_t loadBase, std::string& fault)
{
    CodeBytes out;
    if (code.row == LineCode::FALLBACK) {
        out.bytes[0] = static_cast<std::uint8_t>(code.values[0]);
        out.length = 1;
        return out;
    }
    const ByteTemplate& hex = TemplateOf(code.row).hex;
    out.length = hex.length;
    // Copies the fixed bytes first; each operand then overwrites its own positions.
    for (std::size_t k = 0; k < out.length; ++k)
        out.bytes[k] = hex.literal[k];
    std::size_t operand = 0;
    for (const Operand& piece : OperandsOf(code.row)) {
        const std::uint32_t value = code.values[operand++];
        switch (piece.form) {
        case OperandForm::BranchTarget: {
            // Example: target 0x0120, p=0x0100 and k=1 give 0x0120-0x0102 = 30, stored as 0x1E. A
            // distance of -2 is stored as 0xFE by the cast.
            const std::int64_t distance = static_cast<std::int64_t>(value) - static_cast<std::int64_t>(p + piece.k + 1);
            if (distance < -static_cast<std::int64_t>(BRANCH_REACH_BACK) ||
                distance > static_cast<std::int64_t>(BRANCH_REACH_FORWARD)) {
                fault = "the branch to 0x" + Hex(value, 4) + " is " + std::to_string(distance) +
                        " bytes away; a branch reaches from -128 to +127";
                return std::nullopt;
            }
            out.bytes[piece.k] = static_cast<std::uint8_t>(distance);
            break;
        }
        case OperandForm::Address: {
            // Offsets are file-relative; loadBase makes them absolute. The high byte goes at k and
            // the low byte at kLow.
            const std::uint32_t address = value + loadBase;
            if (address > object_layout::HIGHEST_ADDRESS) {
                fault = "the jump target 0x" + Hex(value, 4) + " lies past address 0xFFFF";
                return std::nullopt;
            }
            out.bytes[piece.k] = static_cast<std::uint8_t>(address >> 8);
            out.bytes[piece.kLow] = static_cast<std::uint8_t>(address);
            break;
        }
        case OperandForm::Chance:
            // Stored high byte first with no range check; bits above 16 are lost.
            out.bytes[piece.k] = static_cast<std::uint8_t>(value >> 8);
            out.bytes[piece.kLow] = static_cast<std::uint8_t>(value);
            break;
        default:
            // Only the low 8 bits are kept.
            out.bytes[piece.k] = static_cast<std::uint8_t>(value);
            break;
        }
    }
    return out;
}

std::optional<CodeBytes> TakeHeldBytes(const LineCode& code, const CodeBytes& bytes, const HeldBytes& held,
                                       std::size_t p, std::uint32_t loadBase)
{
    CodeBytes taken = bytes;
    bool changed = false;
    for (std::size_t k = 0; k < bytes.length; ++k) {
        // A held byte equal to the code's own byte needs nothing.
        if (!held[k] || *held[k] == bytes.bytes[k])
            continue;
        // Only positions that the row fills from an operand may differ; a fallback line or a fixed
        // byte refuses.
        if (code.row == LineCode::FALLBACK || !TemplateOf(code.row).hex.isSlot[k])
            return std::nullopt;
        taken.bytes[k] = *held[k];
        changed = true;
    }
    // Only bytes that changed can change the text.
    if (!changed)
        return taken;
    std::string written, heldText;
    // Both byte sequences are rendered, and the held bytes are taken only when the text is the
    // same. For "MOVE(N)", a held 11 replaces the code's 3 because both render alike.
    WriteStatement(written, TemplateOf(code.row), std::span(bytes.bytes).first(bytes.length), p, loadBase);
    WriteStatement(heldText, TemplateOf(code.row), std::span(taken.bytes).first(taken.length), p, loadBase);
    return written == heldText ? std::optional<CodeBytes>(taken) : std::nullopt;
}

bool ScanReads(const QZByteArray& file, std::size_t p, const LineCode& code)
{
    const std::optional<std::size_t> row = MatchingTemplate(file, p);
    // A fallback line needs the scan to find no row at p; otherwise it must find exactly this row.
    return code.row == LineCode::FALLBACK ? !row : row == code.row;
}

std::span<const LineCode> PaddingChoices()
{
    // Built once, with operand values of zero. RowOf throws here if the hex form is absent from
    // the table.
    static const std::array<LineCode, 1> CHOICES = {LineCode{RowOf("A51D"), {}}};
    return CHOICES;
}

std::span<const LineCode> HitByChoices()
{
    static const std::array<LineCode, 1> CHOICES = {LineCode{RowOf("A549"), {}}};
    return CHOICES;
}

std::span<const LineCode> JumpChoices()
{
    // The targets are left at zero for the layout to aim with SetTarget.
    static const std::array<LineCode, 2> CHOICES = {LineCode{RowOf("4Cyyxx"), {}}, LineCode{RowOf("20yyxx"), {}}};
    return CHOICES;
}

LineCode HitByCode()
{
    // The single HitByChoices entry.
    return HitByChoices().front();
}
