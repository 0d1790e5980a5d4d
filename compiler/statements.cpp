#include "compiler/statements.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <stdexcept>
#include <tuple>

#include "common/ascii_case.h"
#include "common/hex.h"
#include "common/object_layout.h"
#include "common/quoted.h"
#include "converter/conversions.h"
#include "decompiler/operand_format.h"
#include "decompiler/patterns.h"
#include "decompiler/tidy/tidy_rules.h"

namespace {

// Which edition's run-time a template calls: one whose bytes are one side
// of a conversion row with two different sides belongs to that side's
// edition, and that row's other side is its partner.
enum class Edition : std::uint8_t { Both, Plain, E };

constexpr std::uint8_t JSR = 0x20;
constexpr std::uint8_t JMP = 0x4C;
constexpr std::uint8_t END = 0x60;
constexpr std::uint32_t CURRENT_PLACE_VALUE = 0x42;
// A chance is held in 32768ths and written in hundredths of a per cent:
// only multiples of 2048 (6.25 %) are written exactly.
constexpr std::uint32_t EXACT_CHANCE_STEP = 2048;

// Tests that load a constant (A9) where the kit loads a value (A5): the test
// never changes, so a statement written anew never takes them.
constexpr std::array<std::string_view, 2> CONSTANT_TESTS = {"A949D0xx", "A949F0xx"};

std::uint8_t RowOf(std::string_view hex)
{
    for (std::size_t row = 0; row < PATTERNS.size(); ++row)
        if (PATTERNS[row].hex == hex)
            return static_cast<std::uint8_t>(row);
    throw std::logic_error("no template has this hex form");
}

const Template& TemplateOf(std::uint8_t row)
{
    return Templates()[row];
}

// The template that matches the same bytes, whatever its slots are named.
std::uint8_t RowWithBytes(const ByteTemplate& bytes)
{
    for (std::size_t row = 0; row < PATTERNS.size(); ++row)
        if (Templates()[row].hex == bytes)
            return static_cast<std::uint8_t>(row);
    throw std::logic_error("no template matches these bytes");
}

// The operands of a template's text, in their order, gathered once.
const std::vector<Operand>& OperandsOf(std::uint8_t row)
{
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

// What the ordering of a template's code needs to know of it.
struct TemplateFacts {
    Edition edition = Edition::Both;
    std::uint8_t partner = 0;  // the other edition's template, or itself
    bool jumps = false;        // ends in a jump (4C), to a routine or a target
    bool calls = false;        // ends in a subroutine call (20)
    bool constantTest = false;
    // A longer template can begin with its bytes, and the scan reads them
    // together when the bytes after fit it ("A042", UNKNOWN COMMAND, begins
    // "A0yyA9xx20EB19", CREATE).
    bool extendable = false;
};

bool Extends(const ByteTemplate& shorter, const ByteTemplate& longer)
{
    if (longer.length <= shorter.length)
        return false;
    for (std::size_t k = 0; k < shorter.length; ++k)
        if (!shorter.TakesAny(k) && !longer.Accepts(k, shorter.literal[k]))
            return false;
    return true;
}

std::vector<TemplateFacts> ReadFacts()
{
    std::vector<TemplateFacts> table(PATTERNS.size());
    for (std::uint8_t row = 0; row < PATTERNS.size(); ++row) {
        TemplateFacts& facts = table[row];
        const ByteTemplate& bytes = TemplateOf(row).hex;
        facts.partner = row;
        for (const ConversionRow& conversion : CONVERSIONS) {
            const ByteTemplate plain = ReadByteTemplate(conversion.plain), e = ReadByteTemplate(conversion.e);
            if (plain == e || (bytes != plain && bytes != e))
                continue;
            facts.edition = bytes == plain ? Edition::Plain : Edition::E;
            facts.partner = RowWithBytes(bytes == plain ? e : plain);
        }
        const std::size_t n = bytes.length;
        const std::uint8_t callOpcode = n >= 3 && !bytes.TakesAny(n - 3) ? bytes.literal[n - 3] : 0;
        const bool generic = n == 3 && bytes.TakesAny(1) && bytes.TakesAny(2); // "4Cyyxx", "20yyxx"
        const bool callsRoutine = n >= 3 && !bytes.TakesAny(n - 2) && !bytes.TakesAny(n - 1);
        if (generic || callsRoutine) {
            facts.jumps = (generic ? bytes.literal[0] : callOpcode) == JMP;
            facts.calls = (generic ? bytes.literal[0] : callOpcode) == JSR;
        }
        facts.constantTest = std::ranges::find(CONSTANT_TESTS, PATTERNS[row].hex) != CONSTANT_TESTS.end();
        facts.extendable = std::ranges::any_of(Templates(), [&](const Template& t) { return Extends(bytes, t.hex); });
    }
    return table;
}

const TemplateFacts& FactsOf(std::uint8_t row)
{
    static const std::vector<TemplateFacts> TABLE = ReadFacts();
    return TABLE[row];
}

// The word that stands for an operand in a statement's shape, by form; a
// statement's second number is "m".
constexpr std::array<std::string_view, 9> OPERAND_WORDS = {
    "n", "colour", "d", "e", "0xoffset", "b", "direction", "0xoffset", "p%",
};
static_assert(static_cast<std::size_t>(OperandForm::Chance) + 1 == OPERAND_WORDS.size());

// The tidied form's own lines, which no template writes.
constexpr std::array<std::string_view, 4> STRUCTURE_SHAPES = {"ELSE", "ENDIF", "LABEL name", "GOTO name"};

// A piece of a statement's text as a line reads it.
struct Piece {
    std::optional<OperandForm> form; // nothing for literal text
    std::string text;         // a literal; for an operand, its reference as the template writes it
    std::uint8_t operand = 0; // the operand's number among the template's operands
    bool vanished = false;    // a direction naming the current place: no text, and no comma before it

    bool operator==(const Piece&) const = default;
};

// A text that one or more templates write in one form, and the templates.
struct StatementText {
    std::vector<Piece> pieces;
    StatementKind kind = StatementKind::Plain;
    std::vector<std::uint8_t> rows;
};

// Levenshtein's distance: the fewest characters to insert, delete or
// change to turn one text into the other, a letter's case aside.
std::size_t EditDistance(std::string_view a, std::string_view b)
{
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (FoldAscii(a[i - 1]) == FoldAscii(b[j - 1]) ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// Up to the first blank or opening parenthesis, which the parenthesis ends.
std::string_view FirstWord(std::string_view text)
{
    const std::size_t end = text.find_first_of(" (");
    return text.substr(0, end == std::string_view::npos ? end : end + 1);
}

// Every text each template writes, in each form, indexed by first word.
class StatementTable {
public:
    StatementTable()
    {
        for (std::uint8_t row = 0; row < PATTERNS.size(); ++row)
            AddTemplate(row);
        for (std::size_t i = 0; i < texts_.size(); ++i)
            for (const ScriptForm form : {ScriptForm::Direct, ScriptForm::Tidied})
                if (inForm_[i][static_cast<std::size_t>(form)]) {
                    byFirstWord_[static_cast<std::size_t>(form)][std::string(FirstWord(texts_[i].pieces.front().text))]
                        .push_back(i);
                    std::vector<std::string>& shapes = shapes_[static_cast<std::size_t>(form)];
                    if (std::string shape = ShapeOf(texts_[i]); std::ranges::find(shapes, shape) == shapes.end())
                        shapes.push_back(std::move(shape));
                }
    }

    StatementReading Read(std::string_view text, ScriptForm form) const
    {
        StatementReading reading;
        const auto& index = byFirstWord_[static_cast<std::size_t>(form)];
        const auto candidates = index.find(FirstWord(text));
        if (candidates != index.end()) {
            for (const std::size_t i : candidates->second) {
                Code code{};
                if (!Match(texts_[i], text, code, reading.fault, reading.inexact, reading.inexactChance))
                    continue;
                reading.kind = texts_[i].kind;
                for (const std::uint8_t row : texts_[i].rows) {
                    code.row = row;
                    reading.codes.push_back(code);
                }
            }
        }
        if (!reading.codes.empty())
            reading.fault.clear();
        else if (reading.fault.empty())
            reading.fault = "unknown statement " + QuotedLine(text) + Suggestion(text, form);
        return reading;
    }

    // Each statement that the form reads, as its shape: its text with a
    // word in place of each operand (see OPERAND_WORDS), one a line.
    const std::vector<std::string>& Shapes(ScriptForm form) const { return shapes_[static_cast<std::size_t>(form)]; }

private:
    static std::string ShapeOf(const StatementText& statement)
    {
        std::string shape;
        bool second = false; // a statement's second number is "m", its first "n"
        for (const Piece& piece : statement.pieces) {
            if (!piece.form) {
                shape += piece.text;
            } else if (!piece.vanished) {
                const bool number = piece.form == OperandForm::Decimal;
                shape += number && second ? "m" : OPERAND_WORDS[static_cast<std::size_t>(*piece.form)];
                second = second || number;
            }
        }
        return shape;
    }

    // The nearest shapes to a text no statement reads, where one is near:
    // the statement of its first word, where that is one; else among those
    // of its first word, or all, the nearest few edits away or one that the
    // text begins with or begins (an operand or a word too many or too few).
    std::string Suggestion(std::string_view text, ScriptForm form) const
    {
        const std::string_view written = text.substr(0, QUOTED_LINE_LENGTH);
        std::vector<std::string> shapes;
        for (const std::string& shape : Shapes(form))
            if (FirstWord(shape) == FirstWord(written))
                shapes.push_back(shape);
        if (shapes.size() == 1)
            return "; did you mean " + Quoted(shapes.front()) + "?";
        if (shapes.empty()) {
            shapes = Shapes(form);
            if (form == ScriptForm::Tidied)
                shapes.insert(shapes.end(), STRUCTURE_SHAPES.begin(), STRUCTURE_SHAPES.end());
        }
        const auto begins = [](std::string_view longer, std::string_view shorter) {
            return longer.size() > shorter.size() && longer.starts_with(shorter) &&
                   !std::isalnum(static_cast<unsigned char>(longer[shorter.size()]));
        };
        std::vector<std::pair<std::size_t, std::string_view>> near;
        for (const std::string& shape : shapes) {
            const std::size_t distance = EditDistance(written, shape);
            if (distance <= written.size() / 3 + 1 || begins(written, shape) || begins(shape, written))
                near.emplace_back(distance, shape);
        }
        std::ranges::stable_sort(near, {}, &std::pair<std::size_t, std::string_view>::first);
        if (near.empty())
            return {};
        std::string suggestion = "; did you mean " + Quoted(near[0].second);
        if (near.size() > 1 && near[1].first == near[0].first)
            suggestion += " or " + Quoted(near[1].second);
        return suggestion + "?";
    }

    void AddTemplate(std::uint8_t row)
    {
        std::vector<Piece> pieces;
        std::uint8_t operands = 0;
        for (const TextPiece& piece : TemplateOf(row).text) {
            const auto* operand = std::get_if<Operand>(&piece);
            if (!operand) {
                pieces.push_back({std::nullopt, std::string(std::get<std::string_view>(piece)), operands, false});
                continue;
            }
            pieces.push_back({operand->form, std::string(operand->reference), operands, false});
            if (++operands > Code::MOST_OPERANDS)
                throw std::logic_error("a template has more operands than a code holds");
        }
        const bool branch = HasForm(row, OperandForm::BranchTarget);
        const bool jump = HasForm(row, OperandForm::Address);
        const bool bareIf = PATTERNS[row].text == BARE_HITBY;
        const StatementKind kind = branch ? StatementKind::Branch : jump ? StatementKind::Jump : StatementKind::Plain;
        AddWithCurrentPlace(pieces, kind, row, {true, !branch && !jump && !bareIf});
        if (bareIf)
            AddText(pieces, StatementKind::BareIf, row, {false, true});
        if (!branch)
            return;
        std::vector<Piece> tidied = Tidied(pieces);
        AddWithCurrentPlace(tidied, kind, row, {false, true});
        if (tidied.front().text.starts_with(COMPARED_CONTENTS)) {
            // "IF HITBY" right before it joins it: IF HITBY Character5.
            for (Piece& piece : tidied)
                if (!piece.form)
                    JoinHitBy(piece.text);
            AddWithCurrentPlace(tidied, StatementKind::HitByBranch, row, {false, true});
        }
    }

    // The tidy pass turns a conditional branch's condition round and takes
    // " GOTO" and the target off: the target stays an operand, which the
    // text no longer shows.
    static std::vector<Piece> Tidied(std::vector<Piece> pieces)
    {
        const bool negated = pieces.front().text.starts_with("IF NOT");
        for (Piece& piece : pieces)
            if (!piece.form)
                TurnConditionRound(piece.text, negated);
        const auto target = std::ranges::find(pieces, std::optional(OperandForm::BranchTarget), &Piece::form);
        if (target == pieces.begin() || target == pieces.end() || !target[-1].text.ends_with(" GOTO "))
            throw std::logic_error("a branch is written \"... GOTO\" and its target, last");
        target[-1].text.resize(target[-1].text.size() - 6);
        pieces.erase(target);
        std::erase_if(pieces, [](const Piece& piece) { return !piece.form && piece.text.empty(); });
        return pieces;
    }

    // The text, and where a direction follows a comma, the text in which it
    // names the current place: "CREATE(Character5)".
    void AddWithCurrentPlace(const std::vector<Piece>& pieces, StatementKind kind, std::uint8_t row,
                             std::array<bool, 2> forms)
    {
        AddText(pieces, kind, row, forms);
        for (std::size_t i = 1; i < pieces.size(); ++i) {
            if (pieces[i].form != OperandForm::DirectionWord || !pieces[i - 1].text.ends_with(','))
                continue;
            std::vector<Piece> current = pieces;
            current[i - 1].text.pop_back();
            current[i].vanished = true;
            if (current[i - 1].text.empty())
                current.erase(current.begin() + static_cast<std::ptrdiff_t>(i - 1));
            AddText(current, kind, row, forms);
        }
    }

    void AddText(const std::vector<Piece>& pieces, StatementKind kind, std::uint8_t row, std::array<bool, 2> forms)
    {
        auto found = std::ranges::find_if(
            texts_, [&](const StatementText& text) { return text.pieces == pieces && text.kind == kind; });
        if (found == texts_.end()) {
            texts_.push_back({pieces, kind, {}});
            inForm_.push_back({false, false});
            found = texts_.end() - 1;
        }
        found->rows.push_back(row);
        auto& in = inForm_[static_cast<std::size_t>(found - texts_.begin())];
        in[0] = in[0] || forms[0];
        in[1] = in[1] || forms[1];
    }

    // The literals must stand in the text in order, each operand taking what
    // lies between; then each operand must be a value's very rendering.
    static bool Match(const StatementText& statement, std::string_view text, Code& code, std::string& fault,
                      std::string& inexact, bool& inexactChance)
    {
        std::array<std::pair<const Piece*, std::string_view>, Code::MOST_OPERANDS> operands{};
        std::size_t operandCount = 0;
        std::size_t at = 0;
        for (std::size_t i = 0; i < statement.pieces.size(); ++i) {
            const Piece& piece = statement.pieces[i];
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
            const auto literal = [](const Piece& later) { return !later.form; };
            const auto next = std::find_if(statement.pieces.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                           statement.pieces.end(), literal);
            const std::size_t end = next == statement.pieces.end() ? text.size() : text.find(next->text, at);
            if (end == std::string_view::npos)
                return false;
            operands[operandCount++] = {&piece, text.substr(at, end - at)};
            at = end;
        }
        if (at != text.size())
            return false;
        std::string note;
        bool chance = false;
        for (const auto& [piece, written] : std::span(operands).first(operandCount)) {
            const auto value = piece->vanished ? std::optional<std::uint32_t>(CURRENT_PLACE_VALUE)
                                               : ReadOperand(*piece->form, written, piece->text);
            if (!value) {
                if (fault.empty())
                    fault = "the operand " + QuotedLine(written) + " of " + QuotedLine(text) +
                            " is out of range or misspelled: it is " + OperandRange(*piece->form);
                return false;
            }
            code.values[piece->operand] = *value;
            if (!piece->vanished && written == piece->text)
                note = QuotedLine(text) + " names by " + std::string(written) +
                       " a byte the text has no word for; " + std::to_string(*value) +
                       " is written, which reads back the same";
            else if ((chance = piece->form == OperandForm::Chance && *value % EXACT_CHANCE_STEP != 0))
                note = "a chance of " + std::string(written) + " is kept as " + std::to_string(*value) +
                       " in 32768, the nearest the run-time holds";
        }
        if (!note.empty()) {
            inexact = std::move(note);
            inexactChance = chance;
        }
        return true;
    }

    std::vector<StatementText> texts_;
    std::vector<std::array<bool, 2>> inForm_;
    std::array<std::map<std::string, std::vector<std::size_t>, std::less<>>, 2> byFirstWord_;
    std::array<std::vector<std::string>, 2> shapes_; // by form
};

const StatementTable& Table()
{
    static const StatementTable TABLE;
    return TABLE;
}

// Two upper-case hexadecimal digits: the byte of a fallback line.
std::optional<std::uint8_t> FallbackByte(std::string_view text)
{
    if (text.size() != 2 || UpperHexDigitValue(text[0]) < 0 || UpperHexDigitValue(text[1]) < 0)
        return std::nullopt;
    return static_cast<std::uint8_t>(UpperHexDigitValue(text[0]) * 16 + UpperHexDigitValue(text[1]));
}

// The number of the template's operand that is a branch's or jump's target.
std::optional<std::size_t> TargetOperand(std::uint8_t row)
{
    if (row == Code::FALLBACK)
        return std::nullopt;
    const std::vector<Operand>& operands = OperandsOf(row);
    for (std::size_t i = 0; i < operands.size(); ++i)
        if (operands[i].form == OperandForm::BranchTarget || operands[i].form == OperandForm::Address)
            return i;
    return std::nullopt;
}

} // namespace

StatementReading ReadStatement(std::string_view text, ScriptForm form)
{
    if (const auto byte = FallbackByte(text)) {
        Code code;
        code.values[0] = *byte;
        return {StatementKind::Plain, {code}, {}, {}, false};
    }
    if (form == ScriptForm::Tidied && text.starts_with(GOTO_PREFIX))
        return {StatementKind::Jump, {}, {}, {}, false};
    return Table().Read(text, form);
}

std::vector<std::string> StatementShapes(ScriptForm form)
{
    return Table().Shapes(form);
}

void PreferCodes(std::vector<Code>& codes, bool eEdition, bool endsRoutine)
{
    // Each row's place in the order, by whether the statement ends its
    // routine, worked out once: the order's tests packed into a number.
    static const auto RANKS = [] {
        std::array<std::array<std::uint32_t, 256>, 2> ranks{};
        for (const bool ends : {false, true})
            for (std::size_t row = 0; row < ranks[ends].size(); ++row) {
                std::uint32_t rank = 1u << 8 | static_cast<std::uint32_t>(row); // a fallback byte: one byte long
                if (row < PATTERNS.size()) {
                    const auto r = static_cast<std::uint8_t>(row);
                    const TemplateFacts& facts = FactsOf(r);
                    const bool wrongEnding = HasForm(r, OperandForm::Address)
                                                 ? !facts.jumps
                                                 : (facts.jumps || facts.calls) && facts.jumps != ends;
                    rank = (facts.edition == Edition::E) << 24 | facts.constantTest << 23 | wrongEnding << 22 |
                           facts.extendable << 21 | TemplateOf(r).hex.length << 8 | r;
                }
                ranks[ends][row] = rank;
            }
        return ranks;
    }();
    const std::array<std::uint32_t, 256>& rank = RANKS[endsRoutine];
    // A few codes at most: an insertion sort, in place.
    for (std::size_t i = 1; i < codes.size(); ++i)
        for (std::size_t j = i; j > 0 && rank[codes[j].row] < rank[codes[j - 1].row]; --j)
            std::swap(codes[j], codes[j - 1]);
    if (!eEdition)
        return;
    for (Code& code : codes)
        if (code.row != Code::FALLBACK)
            code.row = FactsOf(code.row).partner;
}

std::size_t CodeLength(const Code& code)
{
    return code.row == Code::FALLBACK ? 1 : TemplateOf(code.row).hex.length;
}

void SetTarget(Code& code, std::uint32_t offset)
{
    if (const auto operand = TargetOperand(code.row))
        code.values[*operand] = offset;
}

std::optional<std::uint32_t> TargetOf(const Code& code)
{
    if (const auto operand = TargetOperand(code.row))
        return code.values[*operand];
    return std::nullopt;
}

bool IsBranch(std::uint8_t row)
{
    return row != Code::FALLBACK && HasForm(row, OperandForm::BranchTarget);
}

bool EndsPath(std::uint8_t row)
{
    return row != Code::FALLBACK && (FactsOf(row).jumps || (TemplateOf(row).hex.length == 1 &&
                                                            TemplateOf(row).hex.literal[0] == END));
}

std::optional<CodeBytes> WriteCode(const Code& code, std::size_t p, std::uint32_t loadBase, std::string& fault)
{
    CodeBytes out;
    if (code.row == Code::FALLBACK) {
        out.bytes[0] = static_cast<std::uint8_t>(code.values[0]);
        out.length = 1;
        return out;
    }
    const ByteTemplate& hex = TemplateOf(code.row).hex;
    out.length = hex.length;
    for (std::size_t k = 0; k < out.length; ++k)
        out.bytes[k] = hex.literal[k];
    std::size_t operand = 0;
    for (const Operand& piece : OperandsOf(code.row)) {
        const std::uint32_t value = code.values[operand++];
        switch (piece.form) {
        case OperandForm::BranchTarget: {
            const std::int64_t distance = static_cast<std::int64_t>(value) - static_cast<std::int64_t>(p + piece.k + 1);
            if (distance < -static_cast<std::int64_t>(BRANCH_REACH_BACK) ||
                distance > static_cast<std::int64_t>(BRANCH_REACH_FORWARD)) {
                fault = "its branch would go " + std::to_string(distance < 0 ? -distance : distance) + " bytes " +
                        (distance < 0 ? "back" : "forward") + ", and a branch reaches 128 bytes back and 127 forward";
                return std::nullopt;
            }
            out.bytes[piece.k] = static_cast<std::uint8_t>(distance);
            break;
        }
        case OperandForm::Address: {
            const std::uint32_t address = value + loadBase;
            if (address > object_layout::HIGHEST_ADDRESS) {
                fault = "its jump would go to 0x" + Hex(value, 4) + ", past address 0xFFFF";
                return std::nullopt;
            }
            out.bytes[piece.k] = static_cast<std::uint8_t>(address >> 8);
            out.bytes[piece.kLow] = static_cast<std::uint8_t>(address);
            break;
        }
        case OperandForm::Chance:
            out.bytes[piece.k] = static_cast<std::uint8_t>(value >> 8);
            out.bytes[piece.kLow] = static_cast<std::uint8_t>(value);
            break;
        default:
            out.bytes[piece.k] = static_cast<std::uint8_t>(value);
            break;
        }
    }
    return out;
}

std::string CodeLineAt(const QZByteArray& file, std::size_t p, std::uint32_t loadBase)
{
    LineList read;
    AppendCodeLine(file, p, loadBase, read);
    return read.front();
}

Code ReadCode(const ScannedCode& scanned, std::span<const std::uint8_t> file, std::uint32_t loadBase)
{
    Code code;
    code.row = scanned.row;
    const std::span<const std::uint8_t> bytes = file.subspan(scanned.offset, scanned.length);
    if (scanned.row == Code::FALLBACK) {
        code.values[0] = bytes[0];
        return code;
    }
    std::size_t operand = 0;
    for (const Operand& piece : OperandsOf(scanned.row))
        code.values[operand++] = OperandValue(piece, bytes, scanned.offset, loadBase);
    return code;
}

Code LoadContentsCode()
{
    static const std::uint8_t ROW = RowOf("A51D");
    return {ROW, {}};
}

Code HitByCode()
{
    static const std::uint8_t ROW = RowOf("A549");
    return {ROW, {}};
}

Code JumpCode()
{
    static const std::uint8_t ROW = RowOf("4Cyyxx");
    return {ROW, {}};
}

bool LoadsContents(std::uint8_t row)
{
    return row == LoadContentsCode().row;
}

bool ComparesContents(std::uint8_t row)
{
    return row < PATTERNS.size() && PATTERNS[row].hex.starts_with("C9");
}

std::uint8_t OppositeBranch(std::uint8_t row)
{
    // A 6502 conditional branch's opcode tests the opposite condition with
    // bit 5 turned round (D0 and F0, 90 and B0, 10 and 30).
    static const std::vector<std::uint8_t> OPPOSITE = [] {
        std::vector<std::uint8_t> table(PATTERNS.size());
        for (std::uint8_t r = 0; r < PATTERNS.size(); ++r) {
            table[r] = r;
            const std::optional<std::size_t> target = TargetOperand(r);
            if (!IsBranch(r) || !target)
                continue;
            ByteTemplate opposite = TemplateOf(r).hex;
            const std::size_t opcode = OperandsOf(r)[*target].k - 1u;
            opposite.literal[opcode] ^= 0x20;
            opposite.value[opcode / 8] ^= std::uint64_t{0x20} << (8 * (opcode % 8));
            table[r] = RowWithBytes(opposite);
        }
        return table;
    }();
    return row < OPPOSITE.size() ? OPPOSITE[row] : row;
}
