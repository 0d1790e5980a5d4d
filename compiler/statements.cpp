#include "compiler/statements.h"

#include <algorithm>
#include <cctype>
#include <iterator>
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
    std::vector<std::pair<ByteTemplate, ByteTemplate>> conversions; // plain, e
    for (const ConversionRow& conversion : CONVERSIONS)
        conversions.emplace_back(ReadByteTemplate(conversion.plain), ReadByteTemplate(conversion.e));
    std::vector<TemplateFacts> table(PATTERNS.size());
    for (std::uint8_t row = 0; row < PATTERNS.size(); ++row) {
        TemplateFacts& facts = table[row];
        const ByteTemplate& bytes = TemplateOf(row).hex;
        facts.partner = row;
        for (const auto& [plain, e] : conversions) {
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

// The tidied form's own lines, which no template writes: their shapes and
// the words a line of each begins with.
struct StructureLine {
    std::string_view shape;
    std::string_view head;
};
constexpr std::array<StructureLine, 4> STRUCTURE_LINES = {{
    {"ELSE", "ELSE"},
    {"ENDIF", "ENDIF"},
    {"LABEL name", "LABEL"},
    {"GOTO name", "GOTO"},
}};

// Words a newcomer reaches for that no statement answers, blank-separated,
// and where the language's page tells what a script can do instead.
struct MissingStatement {
    std::string_view words;
    std::string_view answer;
};
constexpr std::array<MissingStatement, 3> MISSING_STATEMENTS = {{
    {"KILL DIE REMOVE VANISH ERASE DELETE DESTROY",
     "no statement removes a character: see \"Removing a character\" in quorble-script(5)"},
    {"COUNT ADD INC DEC LET VAR", "no statement counts: see \"Counting\" in quorble-script(5)"},
    {"WAIT PAUSE DELAY SLEEP", "no statement waits: see \"Loops and the game's turn\" in quorble-script(5)"},
}};

constexpr std::string_view TYPE_WORD = "Character";

// A piece of a statement's text as a line reads it.
struct Piece {
    std::optional<OperandForm> form; // nothing for literal text
    std::string text;         // a literal; for an operand, its reference as the template writes it
    std::uint8_t operand = 0; // the operand's number among the template's operands
    bool vanished = false;    // a direction naming the current place: no text, and no comma before it
    bool type = false;        // a type's number, after "Character"

    bool operator==(const Piece&) const = default;
};

// A text that one or more templates write in one form, and the templates.
struct StatementText {
    std::vector<Piece> pieces;
    StatementKind kind = StatementKind::Plain;
    std::vector<std::uint8_t> rows;
};

// The words a statement is looked up by: its first, and the next of an IF
// and of an IF NOT (most statements are tests), each word its letters,
// so that an operand after them ("UserFlag3", "CHANCE(") is no part of it.
std::string_view IndexWords(std::string_view text)
{
    const auto wordEnd = [text](std::size_t from) {
        while (from < text.size() && std::isalpha(static_cast<unsigned char>(text[from])))
            ++from;
        return from;
    };
    std::size_t end = wordEnd(0);
    if (text.substr(0, end) == "IF" && end < text.size() && text[end] == ' ')
        end = wordEnd(end + 1);
    if (text.substr(0, end) == "IF NOT" && end < text.size() && text[end] == ' ')
        end = wordEnd(end + 1);
    return text.substr(0, end);
}

// Where the words a statement begins with end: at its first parenthesis or
// digit ("SCORE(5)", "IF CONTENTS Character5").
std::size_t HeadEnd(std::string_view text)
{
    return std::min(text.find_first_of("(0123456789"), text.size());
}

// The words themselves: "SCORE", "IF CONTENTS Character".
std::string_view Head(std::string_view text)
{
    return TrimmedLine(text.substr(0, HeadEnd(text)));
}

bool Negated(std::string_view head)
{
    return StartsIgnoringCase(head, "IF NOT ");
}

std::string Digits(std::string_view text)
{
    std::string digits;
    std::ranges::copy_if(text, std::back_inserter(digits), [](char c) { return c >= '0' && c <= '9'; });
    return digits;
}

// Whether the text holds the word whole, in any case.
bool HoldsWord(std::string_view text, std::string_view word)
{
    const auto letterOrDigit = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    for (std::size_t at = FindIgnoringCase(text, word); at != std::string_view::npos;
         at = FindIgnoringCase(text, word, at + 1))
        if ((at == 0 || !letterOrDigit(text[at - 1])) &&
            (at + word.size() == text.size() || !letterOrDigit(text[at + word.size()])))
            return true;
    return false;
}

// An operand in any case: its words are in capitals, and an offset's "0x"
// stays as it is.
std::optional<std::uint32_t> ReadOperandInAnyCase(OperandForm form, std::string_view text, std::string_view reference)
{
    if (const auto value = ReadOperand(form, text, reference))
        return value;
    std::string capitals(text);
    std::ranges::transform(capitals, capitals.begin(), FoldAscii);
    if (capitals.starts_with("0X"))
        capitals[1] = 'x';
    return ReadOperand(form, capitals, reference);
}

// The words of a line after a statement's head, as the user wrote them,
// each the value of an operand: "Character5" gives "5".
std::vector<std::string_view> OperandWords(std::string_view rest)
{
    std::vector<std::string_view> words;
    for (std::size_t at = 0; at < rest.size();) {
        const std::size_t end = std::min(rest.find_first_of(" (),", at), rest.size());
        std::string_view word = rest.substr(at, end - at);
        if (word.size() > TYPE_WORD.size() && StartsIgnoringCase(word, TYPE_WORD))
            word.remove_prefix(TYPE_WORD.size());
        if (!word.empty())
            words.push_back(word);
        at = end + 1;
    }
    return words;
}

// A statement that a line no statement reads may have meant.
struct Suggestible {
    std::string shape;
    std::string head;
    std::string fixedDigits;         // the values its words name: the 0 of "IF HITBY(Character0)"
    std::optional<std::size_t> text; // the statement, whose operands the line's may fill
};

// Every text each template writes, in each form, indexed by first word.
class StatementTable {
public:
    StatementTable()
    {
        for (std::uint8_t row = 0; row < PATTERNS.size(); ++row)
            AddTemplate(row);
        for (std::size_t i = 0; i < texts_.size(); ++i)
            for (const ScriptForm form : {ScriptForm::Direct, ScriptForm::Tidied})
                if (InForm(i, form)) {
                    byWords_[static_cast<std::size_t>(form)][std::string(IndexWords(texts_[i].pieces.front().text))]
                        .push_back(i);
                    std::vector<std::string>& shapes = shapes_[static_cast<std::size_t>(form)];
                    if (std::string shape = ShapeOf(texts_[i]); std::ranges::find(shapes, shape) == shapes.end()) {
                        suggestible_[static_cast<std::size_t>(form)].push_back(
                            {shape, std::string(Head(texts_[i].pieces.front().text)), LiteralDigits(texts_[i]), i});
                        shapes.push_back(std::move(shape));
                    }
                }
        for (const StructureLine& line : STRUCTURE_LINES)
            suggestible_[static_cast<std::size_t>(ScriptForm::Tidied)].push_back(
                {std::string(line.shape), std::string(line.head), {}, std::nullopt});
    }

    StatementReading Read(std::string_view text, ScriptForm form) const
    {
        StatementReading reading;
        const auto& index = byWords_[static_cast<std::size_t>(form)];
        const auto candidates = index.find(IndexWords(text));
        if (candidates != index.end()) {
            for (const std::size_t i : candidates->second) {
                std::optional<Matched> matched = Match(texts_[i], text, false, reading.fault);
                if (!matched)
                    continue;
                reading.kind = texts_[i].kind;
                for (const std::uint8_t row : texts_[i].rows) {
                    matched->code.row = row;
                    reading.codes.push_back(matched->code);
                }
                if (!matched->note.empty()) {
                    reading.inexact = std::move(matched->note);
                    reading.inexactChance = matched->chance;
                }
            }
        }
        if (!reading.codes.empty())
            reading.fault.clear();
        else if (const std::optional<std::string> right = InTheLanguagesCase(text, form, reading.fault))
            reading.fault = CaseFault(text, *right);
        else if (reading.fault.empty())
            reading.fault = "unknown statement " + QuotedLine(text) + Suggestion(text, form);
        return reading;
    }

    // Each statement that the form reads, as its shape: its text with a
    // word in place of each operand (see OPERAND_WORDS), one a line.
    const std::vector<std::string>& Shapes(ScriptForm form) const { return shapes_[static_cast<std::size_t>(form)]; }

private:
    bool InForm(std::size_t i, ScriptForm form) const { return inForm_[i][static_cast<std::size_t>(form)]; }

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

    static std::string LiteralDigits(const StatementText& statement)
    {
        std::string digits;
        for (const Piece& piece : statement.pieces)
            if (!piece.form)
                digits += Digits(piece.text);
        return digits;
    }

    // A line that reads as a statement in another case: the statement as
    // the language writes it, with the line's operands; a structure line
    // keeps the name it gives. An operand that reads in no case is told in
    // `fault`, unless that holds a fault already.
    std::optional<std::string> InTheLanguagesCase(std::string_view text, ScriptForm form, std::string& fault) const
    {
        if (form == ScriptForm::Tidied)
            for (const StructureLine& line : STRUCTURE_LINES) {
                const bool named = line.head != line.shape;
                const bool read = named ? text.size() > line.head.size() + 1 &&
                                              StartsIgnoringCase(text, std::string(line.head) + ' ')
                                        : EqualIgnoringCase(text, line.shape);
                if (read && !text.starts_with(line.head))
                    return std::string(line.head).append(text.substr(line.head.size()));
            }
        for (std::size_t i = 0; i < texts_.size(); ++i)
            if (InForm(i, form))
                if (std::optional<Matched> matched = Match(texts_[i], text, true, fault);
                    matched && matched->written != text)
                    return std::move(matched->written);
        return std::nullopt;
    }

    // The nearest statements to a line that no statement reads, where one
    // is near, chosen by what the line says: its words first, then its
    // operands, which the statement suggested keeps where they read. A
    // statement that tests the other way (with or without NOT), or another
    // value than the line names, is never suggested. A word that no
    // statement answers is told where the page answers it.
    std::string Suggestion(std::string_view text, ScriptForm form) const
    {
        const std::string_view written = TrimmedLine(text.substr(0, QUOTED_LINE_LENGTH));
        if (const std::optional<std::string_view> answer = MissingStatementAnswer(written))
            return "; " + std::string(*answer);
        const std::size_t headEnd = HeadEnd(written);
        const std::string_view head = Head(written);
        struct Near {
            bool unfilled = false;
            std::size_t headEdits = 0;
            std::size_t edits = 0;
            std::string text;
        };
        std::vector<Near> near;
        for (const Suggestible& shape : suggestible_[static_cast<std::size_t>(form)]) {
            // "IF KEY THEN", "MOVE UP": a word or an operand too many;
            // "IF CONTENTS 5": a word too few before an operand.
            const bool wordTooMany = head.size() > shape.head.size() && head[shape.head.size()] == ' ' &&
                                     StartsIgnoringCase(head, shape.head);
            const bool wordTooFew = headEnd < written.size() && shape.head.size() > head.size() &&
                                    shape.head[head.size()] == ' ' && StartsIgnoringCase(shape.head, head);
            const std::size_t headEdits = EditDistance(head, shape.head);
            if ((!wordTooMany && !wordTooFew && !NearEnough(headEdits, head)) || Negated(head) != Negated(shape.head))
                continue;
            const std::string_view rest = written.substr(wordTooMany ? shape.head.size() : headEnd);
            const std::string restDigits = Digits(rest);
            if (!shape.fixedDigits.empty() && !restDigits.empty() && restDigits != shape.fixedDigits)
                continue;
            const std::optional<std::string> filled = Filled(shape, OperandWords(rest));
            if (wordTooFew && !filled && !NearEnough(headEdits, head))
                continue;
            std::string suggestion = filled.value_or(shape.shape);
            const std::size_t edits = EditDistance(written, suggestion);
            near.push_back({!filled, headEdits, edits, std::move(suggestion)});
        }
        const auto key = [](const Near& n) { return std::tuple(n.unfilled, n.headEdits, n.edits); };
        std::ranges::stable_sort(near, {}, key);
        if (near.empty())
            return {};
        std::string suggestion = "; did you mean " + Quoted(near[0].text);
        const auto second = std::ranges::find_if(near, [&](const Near& n) { return n.text != near[0].text; });
        if (second != near.end() && key(*second) == key(near[0]))
            suggestion += " or " + Quoted(second->text);
        return suggestion + "?";
    }

    static std::optional<std::string_view> MissingStatementAnswer(std::string_view written)
    {
        const std::string_view word = written.substr(0, written.find_first_of(" ("));
        for (const MissingStatement& missing : MISSING_STATEMENTS)
            for (std::size_t at = 0; at < missing.words.size();) {
                const std::size_t end = std::min(missing.words.find(' ', at), missing.words.size());
                if (EqualIgnoringCase(word, missing.words.substr(at, end - at)))
                    return missing.answer;
                at = end + 1;
            }
        return std::nullopt;
    }

    // The statement with the line's operands in it, where as many read as it
    // takes; a word of the statement's own among them is passed over
    // ("CONTENTS" in "CREATE(CONTENTS,N)").
    std::optional<std::string> Filled(const Suggestible& shape, std::vector<std::string_view> words) const
    {
        if (!shape.text)
            return words.empty() ? std::optional(shape.shape) : std::nullopt;
        const StatementText& statement = texts_[*shape.text];
        const auto statementsOwn = [&statement](std::string_view word) {
            const auto holds = [word](const Piece& piece) { return !piece.form && HoldsWord(piece.text, word); };
            return std::ranges::any_of(statement.pieces, holds);
        };
        std::erase_if(words, statementsOwn);
        std::string filled;
        std::size_t next = 0;
        for (const Piece& piece : statement.pieces) {
            if (!piece.form) {
                filled += piece.text;
                continue;
            }
            if (piece.vanished)
                continue;
            if (next == words.size())
                return std::nullopt;
            const std::optional<std::uint32_t> value = ReadOperandInAnyCase(*piece.form, words[next++], piece.text);
            if (!value)
                return std::nullopt;
            AppendOperand(filled, *piece.form, *value, piece.text);
        }
        return next == words.size() ? std::optional(std::move(filled)) : std::nullopt;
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
            const bool type = !pieces.empty() && !pieces.back().form && pieces.back().text.ends_with(TYPE_WORD);
            pieces.push_back({operand->form, std::string(operand->reference), operands, false, type});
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

    // A line read by a statement's pieces: its code; what the compiler warns
    // of, if anything; and, read ignoring case, the line as the language
    // writes it.
    struct Matched {
        Code code;
        std::string note;
        bool chance = false; // the note is of a chance between two values
        std::string written;
    };

    // The literals must stand in the text in order, each operand taking what
    // lies between; then each operand must be a value's very rendering.
    // Ignoring case, the literals and the operands' words may stand in any
    // case. An operand that does not read is told in `fault`, unless that
    // holds a fault already.
    static std::optional<Matched> Match(const StatementText& statement, std::string_view text, bool ignoringCase,
                                        std::string& fault)
    {
        std::array<std::pair<const Piece*, std::string_view>, Code::MOST_OPERANDS> operands{};
        std::size_t operandCount = 0;
        std::size_t at = 0;
        for (std::size_t i = 0; i < statement.pieces.size(); ++i) {
            const Piece& piece = statement.pieces[i];
            if (!piece.form) {
                const std::string_view there = text.substr(at, piece.text.size());
                if (there != piece.text && !(ignoringCase && EqualIgnoringCase(there, piece.text)))
                    return std::nullopt;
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
            const std::size_t end = next == statement.pieces.end() ? text.size()
                                    : ignoringCase                 ? FindIgnoringCase(text, next->text, at)
                                                                   : text.find(next->text, at);
            if (end == std::string_view::npos)
                return std::nullopt;
            operands[operandCount++] = {&piece, text.substr(at, end - at)};
            at = end;
        }
        if (at != text.size())
            return std::nullopt;
        Matched matched;
        for (const auto& [piece, written] : std::span(operands).first(operandCount)) {
            const auto value = piece->vanished ? std::optional<std::uint32_t>(CURRENT_PLACE_VALUE)
                               : ignoringCase  ? ReadOperandInAnyCase(*piece->form, written, piece->text)
                                               : ReadOperand(*piece->form, written, piece->text);
            if (!value) {
                if (fault.empty())
                    fault = "the operand " + QuotedLine(written) + " of " + QuotedLine(text) +
                            " is out of range or misspelled: it is " + OperandRange(*piece->form) +
                            (ignoringCase ? "; the statement is written " + Quoted(ShapeOf(statement)) : "");
                return std::nullopt;
            }
            matched.code.values[piece->operand] = *value;
            Note(matched, *piece, written, *value, text);
        }
        if (ignoringCase)
            matched.written = WrittenText(statement, matched.code);
        return matched;
    }

    // What an operand leaves the compiler to warn of: a reference left
    // standing for a byte without a word ("@yy", "UserFlag!xx"), a chance
    // between two values, a type past the kit's.
    static void Note(Matched& matched, const Piece& piece, std::string_view written, std::uint32_t value,
                     std::string_view text)
    {
        std::string note;
        if (!piece.vanished && written == piece.text)
            note = QuotedLine(text) + " names by " + std::string(written) + " a byte the text has no word for; " +
                   std::to_string(value) + " is written, which reads back the same";
        else if ((matched.chance = piece.form == OperandForm::Chance && value % EXACT_CHANCE_STEP != 0))
            note = "a chance of " + std::string(written) + " is kept as " + std::to_string(value) +
                   " in 32768, the nearest the run-time holds";
        else if (piece.type && value >= object_layout::TYPE_COUNT)
            note = std::string(TYPE_WORD) + std::to_string(value) + ": the kit's types are Character0 to Character31";
        if (!note.empty())
            matched.note += (matched.note.empty() ? "" : "; ") + note;
    }

    // The statement's text with the operands' values written in.
    static std::string WrittenText(const StatementText& statement, const Code& code)
    {
        std::string text;
        for (const Piece& piece : statement.pieces) {
            if (!piece.form)
                text += piece.text;
            else if (!piece.vanished)
                AppendOperand(text, *piece.form, code.values[piece.operand], piece.text);
        }
        return text;
    }

    std::vector<StatementText> texts_;
    std::vector<std::array<bool, 2>> inForm_;
    std::array<std::map<std::string, std::vector<std::size_t>, std::less<>>, 2> byWords_;
    std::array<std::vector<std::string>, 2> shapes_;      // by form
    std::array<std::vector<Suggestible>, 2> suggestible_; // by form, with the tidied form's structure lines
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
