#include "compiler/script_text.h"

#include <algorithm>
#include <charconv>

#include "common/ascii_case.h"
#include "common/hex.h"
#include "common/quoted.h"
#include "common/text_form.h"
#include "decompiler/patterns.h"

namespace {

using namespace object_layout;

constexpr std::string_view USER_FLAG = "UserFlag";
constexpr std::string_view AUTHOR_WORD = "Author:";
constexpr std::string_view NAME_PREFIX = "NAME ";
constexpr std::string_view NAME_LINE = "NAME Character";
constexpr std::string_view DEFINE_TYPE = "DEFINE TYPE";
constexpr std::string_view ACTION_LINE = "DEFINE ACTION";
constexpr int FLAG_BITS = 8;

// A separator or a NAME line, in any case: where a type's lines end.
bool StartsType(std::string_view text)
{
    return IsSeparatorLine(text) || StartsIgnoringCase(text, NAME_PREFIX);
}

// Where the decompiler writes a flag line among a type's flags: by bit, and
// for each bit the first flag byte's name, the second's, then the user flag.
struct FlagLine {
    int order = 0;
    std::uint8_t* byte = nullptr;
    int bit = 0;
    std::string name; // as the language writes it
};

// A flag's line, in any case.
std::optional<FlagLine> ReadFlagLine(std::string_view text, TypeText& type)
{
    for (int n = 0; n < 2 * FLAG_BITS; ++n)
        if (EqualIgnoringCase(FLAGNAMES[n], text))
            return n < FLAG_BITS ? FlagLine{3 * n, &type.firstFlags, n, std::string(FLAGNAMES[n])}
                                 : FlagLine{3 * (n - FLAG_BITS) + 1, &type.secondFlags, n - FLAG_BITS,
                                            std::string(FLAGNAMES[n])};
    if (text.size() == USER_FLAG.size() + 1 && StartsIgnoringCase(text, USER_FLAG) && text.back() >= '0' &&
        text.back() < '0' + FLAG_BITS) {
        const int n = text.back() - '0';
        return FlagLine{3 * n + 2, &type.userFlags, n, std::string(USER_FLAG) + text.back()};
    }
    return std::nullopt;
}

// A line among the flags that is none: what it may be, the flags, and the
// nearest of them where one is near.
std::string NoFlag(std::string_view text)
{
    std::string fault =
        QuotedLine(text) + " is no flag, and code goes under DEFINE ACTION or DEFINE HITS; the flags are";
    std::vector<std::string> names(FLAGNAMES.begin(), FLAGNAMES.end());
    for (int n = 0; n < FLAG_BITS; ++n)
        names.push_back(std::string(USER_FLAG) + std::to_string(n));
    for (std::size_t n = 0; n < FLAGNAMES.size(); ++n)
        fault.append(n == 0 ? " " : ", ").append(FLAGNAMES[n]);
    fault += " and UserFlag0 to UserFlag7";
    const std::string_view written = text.substr(0, QUOTED_LINE_LENGTH);
    const auto nearest = std::ranges::min_element(
        names, {}, [written](const std::string& name) { return EditDistance(written, name); });
    if (NearEnough(EditDistance(written, *nearest), written))
        fault += "; did you mean " + Quoted(*nearest) + "?";
    return fault;
}

// Reads the lines in order, passing over blank ones.
class ScriptReader {
public:
    ScriptReader(const LineList& lines, CompileErrors& errors) : lines_(lines), errors_(errors) {}

    // After the author line, the types: each begins at its NAME line, in
    // order; the separator lines between them, and the types without code
    // or flags, may be left out. A type out of order is read where its
    // place is still free, so that its lines are read as the others; one
    // told twice, or past Character31, is read and dropped.
    ScriptText Read(std::optional<ScriptForm> form)
    {
        ReadAuthor();
        int last = -1;
        std::array<bool, TYPE_COUNT> read{};
        for (std::optional<TextLine> line = Peek(); line; line = Peek()) {
            ++next_;
            if (IsSeparatorLine(line->text))
                continue;
            const std::optional<int> t = TypeNamed(*line);
            if (!t && !StartsIgnoringCase(line->text, NAME_PREFIX)) {
                PassOverType();
                continue;
            }
            if (t && *t <= last)
                Fault(line->number, "types come in order, each once: " +
                                        (*t == last ? "Character" + std::to_string(*t) + " stands twice"
                                                    : "Character" + std::to_string(*t) + " goes before Character" +
                                                          std::to_string(last)));
            TypeText dropped;
            const bool placed = t && !read[static_cast<std::size_t>(*t)];
            ReadType(placed ? script_.types[static_cast<std::size_t>(*t)] : dropped, placed && *t == TYPE_COUNT - 1);
            if (t) {
                read[static_cast<std::size_t>(*t)] = true;
                last = std::max(last, *t);
            }
        }
        script_.form = form ? *form : IsDirect() ? ScriptForm::Direct : ScriptForm::Tidied;
        if (script_.form == ScriptForm::Tidied) {
            DropLeftOffsets();
            SplitOffTrailingLabels();
        }
        return std::move(script_);
    }

private:
    // The next line with text; none once as many faults are found as are
    // told, as the rest would only cost time.
    std::optional<TextLine> Peek()
    {
        if (errors_.Full())
            return std::nullopt;
        for (; next_ < lines_.size(); ++next_) {
            const std::string_view text = TrimmedLine(lines_[next_]);
            if (!text.empty()) {
                laidOut_ = laidOut_ || lines_[next_].front() == ' ';
                return TextLine{next_ + 1, text};
            }
            laidOut_ = true;
        }
        return std::nullopt;
    }

    void Fault(std::size_t line, std::string reason)
    {
        errors_.Add(line, std::move(reason));
    }

    // Whether the line is `word`, in any case; in another case, it is told.
    bool IsWord(const TextLine& line, std::string_view word)
    {
        if (!EqualIgnoringCase(line.text, word))
            return false;
        if (line.text != word)
            Fault(line.number, CaseFault(line.text, word));
        return true;
    }

    // The lines up to the next type's, which belong to no type.
    void PassOverType()
    {
        for (std::optional<TextLine> line = Peek(); line && !StartsType(line->text); line = Peek())
            ++next_;
    }

    // The type a NAME line begins, or nothing, told, for any other line.
    std::optional<int> TypeNamed(const TextLine& line)
    {
        const std::string_view digits =
            StartsIgnoringCase(line.text, NAME_LINE) ? line.text.substr(NAME_LINE.size()) : "";
        int t = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), t);
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || t < 0 ||
            t >= TYPE_COUNT || (digits.size() > 1 && digits.front() == '0')) {
            Fault(line.number, "a type begins with \"NAME CharacterN\", N from 0 to 31 (Character0 to Character31),"
                               " not " + QuotedLine(line.text));
            return std::nullopt;
        }
        if (!line.text.starts_with(NAME_LINE))
            Fault(line.number, CaseFault(line.text, std::string(NAME_LINE).append(digits)));
        return t;
    }

    // The tidy pass reads the author line as any other: a name that holds
    // "GOTO 0xAuth" gets its label before the line, where it names no place.
    // A first line that is no author line but begins a type is read as one.
    void ReadAuthor()
    {
        const auto isLabel = [this](std::size_t i) { return i < lines_.size() && lines_[i].starts_with(LABEL_PREFIX); };
        std::size_t first = 0;
        while (isLabel(first) || (first < lines_.size() && lines_[first].empty() && isLabel(first + 1))) {
            if (!lines_[first].empty())
                script_.trailingLabels.push_back({first + 1, lines_[first]});
            ++first;
        }
        leadingLabels_ = script_.trailingLabels.size();
        const std::string_view line = first < lines_.size() ? std::string_view(lines_[first]) : std::string_view();
        next_ = first + 1;
        // "Author:" alone has lost the blank after the colon.
        const bool authorLine = StartsIgnoringCase(line, AUTHOR_WORD) &&
                                (line.size() == AUTHOR_WORD.size() || line[AUTHOR_WORD.size()] == ' ');
        if (!authorLine) {
            // After nothing but labels, the text's last line.
            Fault(std::min(first + 1, std::max<std::size_t>(lines_.size(), 1)),
                  "the first line is the author line: \"Author: \" and the author's name");
            if (StartsType(TrimmedLine(line)))
                next_ = first;
            return;
        }
        if (!line.starts_with(AUTHOR_WORD))
            Fault(first + 1, CaseFault(line, std::string(AUTHOR_WORD).append(line.substr(AUTHOR_WORD.size()))));
        script_.author = line.substr(std::min(AUTHOR_PREFIX.size(), line.size()));
    }

    // A type's lines after its NAME line, up to the next separator or NAME
    // line: "DEFINE TYPE" and its flags, where it has any, then its block.
    // The last type's may end in the labels that name no place.
    void ReadType(TypeText& type, bool lastType)
    {
        const std::optional<TextLine> first = Peek();
        const bool defined = first && IsWord(*first, DEFINE_TYPE);
        if (defined)
            ++next_;
        std::optional<FlagLine> last; // the flag before, in the text
        for (std::optional<TextLine> line = Peek(); line && !StartsType(line->text); line = Peek()) {
            ++next_;
            if (IsWord(*line, DEFINE_TYPE)) {
                Fault(line->number, "\"DEFINE TYPE\" stands right after the type's NAME line, once");
            } else if (!type.routines.empty()) {
                ReadBlockLine(type.routines, *line);
            } else if (IsWord(*line, ACTION_LINE) || IsWord(*line, HITS_LINE)) {
                type.routines.push_back({EqualIgnoringCase(line->text, HITS_LINE) ? BlockKind::Hits : BlockKind::Action,
                                         line->number, {}});
            } else if (const auto flag = ReadFlagLine(line->text, type)) {
                ReadFlag(*line, *flag, defined, last);
            } else if (lastType && line->text.starts_with(LABEL_PREFIX)) {
                script_.trailingLabels.push_back(*line);
            } else {
                Fault(line->number, NoFlag(line->text));
            }
        }
    }

    // Flags stand in the order of the table of flags read row by row, as
    // the decoder writes them, each once.
    void ReadFlag(const TextLine& line, const FlagLine& flag, bool defined, std::optional<FlagLine>& last)
    {
        if (flag.name != line.text)
            Fault(line.number, CaseFault(line.text, flag.name));
        if (!defined)
            Fault(line.number, "a type's flags follow its \"DEFINE TYPE\" line: put one before them");
        else if (last && flag.order == last->order)
            Fault(line.number, QuotedLine(flag.name) + " stands twice: a flag is given once");
        else if (last && flag.order < last->order)
            Fault(line.number, QuotedLine(flag.name) + " goes before " + Quoted(last->name) +
                                   ": flags go row by row in the table of flags, as the decoder writes them");
        last = flag;
        *flag.byte = static_cast<std::uint8_t>(*flag.byte | 1u << flag.bit);
    }

    void ReadBlockLine(std::vector<RoutineText>& routines, const TextLine& line)
    {
        if (IsWord(line, ACTION_LINE)) {
            Fault(line.number, "a type has one code block: DEFINE ACTION, with an inner DEFINE HITS where its"
                               " hits routine follows, or DEFINE HITS alone");
        } else if (IsWord(line, HITS_LINE)) {
            if (routines.back().kind == BlockKind::Hits)
                Fault(line.number, "a second DEFINE HITS in one block");
            else
                routines.push_back({BlockKind::Hits, line.number, {}});
        } else {
            routines.back().lines.push_back(line);
        }
    }

    // The offsets the tidy pass leaves, of five digits, past 0xFFFF: its
    // lines read as the rest of them.
    void DropLeftOffsets()
    {
        for (TypeText& type : script_.types)
            for (RoutineText& routine : type.routines)
                for (TextLine& line : routine.lines)
                    if (const std::optional<OffsetLine> offsetLine = ReadOffsetLine(line.text))
                        line.text = offsetLine->statement;
    }

    // The last type's block ends in the labels that name no place: the
    // LABEL lines after its last code, each closing the IFs still open.
    void SplitOffTrailingLabels()
    {
        std::vector<RoutineText>& routines = script_.types.back().routines;
        if (routines.empty() || script_.trailingLabels.size() > leadingLabels_)
            return;
        std::vector<TextLine>& lines = routines.back().lines;
        std::size_t first = lines.size();
        while (first > 0 && (lines[first - 1].text.starts_with(LABEL_PREFIX) || lines[first - 1].text == "ENDIF"))
            --first;
        const auto label = std::find_if(lines.begin() + static_cast<std::ptrdiff_t>(first), lines.end(),
                                        [](const TextLine& line) { return line.text.starts_with(LABEL_PREFIX); });
        script_.trailingLabels.insert(script_.trailingLabels.end(), label, lines.end());
        lines.erase(label, lines.end());
    }

    // Code lines with offsets of four digits are the direct form: the tidy
    // pass takes those off and leaves only the longer ones, past 0xFFFF. A
    // text without code lines reads the same in both forms, but for the
    // tidy pass's blank lines and indentation.
    bool IsDirect() const
    {
        constexpr std::size_t DIGITS = 4;
        bool anyCode = false;
        for (const TypeText& type : script_.types) {
            for (const RoutineText& routine : type.routines) {
                for (const TextLine& line : routine.lines)
                    if (line.text.find(": ") == DIGITS && ReadOffsetLine(line.text))
                        return true;
                anyCode = anyCode || !routine.lines.empty();
            }
        }
        return !anyCode && !laidOut_;
    }

    const LineList& lines_;
    CompileErrors& errors_;
    ScriptText script_;
    std::size_t next_ = 0;
    std::size_t leadingLabels_ = 0; // before the author line
    bool laidOut_ = false; // a blank line or an indented one seen
};

} // namespace

std::optional<OffsetLine> ReadOffsetLine(std::string_view text)
{
    constexpr std::size_t FEWEST_DIGITS = 4;
    const std::size_t colon = text.find(": ");
    if (colon < FEWEST_DIGITS || colon == std::string_view::npos)
        return std::nullopt;
    const std::optional<std::uint32_t> offset = ReadUpperHex(text.substr(0, colon));
    if (!offset)
        return std::nullopt;
    return OffsetLine{*offset, text.substr(colon + 2)};
}

// A plain loop: the tidied text's deep indents make find_first_not_of's
// search of the blanks for each character the compiler's largest single cost.
std::string_view TrimmedLine(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string CaseFault(std::string_view written, std::string_view right)
{
    return QuotedLine(written) + " is in the wrong case: write " + QuotedLine(right);
}

// Damerau's refinement of Levenshtein's distance, each character moved at
// most once, in three rows.
std::size_t EditDistance(std::string_view a, std::string_view b)
{
    std::vector<std::size_t> before(b.size() + 1), above(b.size() + 1), row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        above[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const bool same = FoldAscii(a[i - 1]) == FoldAscii(b[j - 1]);
            row[j] = std::min({above[j] + 1, row[j - 1] + 1, above[j - 1] + (same ? 0 : 1)});
            if (i > 1 && j > 1 && FoldAscii(a[i - 1]) == FoldAscii(b[j - 2]) &&
                FoldAscii(a[i - 2]) == FoldAscii(b[j - 1]))
                row[j] = std::min(row[j], before[j - 2] + 1);
        }
        std::swap(before, above);
        std::swap(above, row);
    }
    return above[b.size()];
}

bool NearEnough(std::size_t edits, std::string_view written)
{
    constexpr std::size_t CHARACTERS_PER_EDIT = 6;
    return edits <= 1 + written.size() / CHARACTERS_PER_EDIT;
}

ScriptText ReadScriptText(const LineList& lines, CompileErrors& errors, std::optional<ScriptForm> form)
{
    return ScriptReader(lines, errors).Read(form);
}
