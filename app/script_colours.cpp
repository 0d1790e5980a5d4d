/*
 * Sorts the words of a script line into colour ranges. A line that is the author line (the first
 * line starting "Author:") or a separator line is coloured whole as Frame. A line whose first word
 * is a heading word or LABEL is coloured whole from its indent on. Otherwise each run of word
 * characters is tried in turn as a flow word, a number, a label name and then a keyword from the
 * token table, and a word that is none of these keeps the text area's colour.
 */
#include "app/script_colours.h"

#include <algorithm>
#include <optional>
#include <string>

#include "common/text_form.h"
#include "tokens/tokens.h"

namespace {

constexpr std::u16string_view FLOW_WORDS[] = {u"IF", u"ELSE", u"ENDIF", u"GOTO"};
constexpr std::u16string_view HEADING_WORDS[] = {u"NAME", u"DEFINE"};
constexpr std::u16string_view LABEL_LINE_WORD = u"LABEL";
constexpr std::u16string_view LABEL_NAME_PREFIX = u"Label";
constexpr std::u16string_view OFFSET_PREFIX = u"0x";

bool IsWordCharacter(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
}

bool IsDecimalDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool IsHexDigit(char16_t c)
{
    return IsDecimalDigit(c) || (c >= u'A' && c <= u'F');
}

// An empty stretch passes no test, so a prefix with nothing after it, such as "0x" or "Label", is
// not a number or a label name.
bool AllOf(std::u16string_view text, bool (*test)(char16_t))
{
    return !text.empty() && std::all_of(text.begin(), text.end(), test);
}

template <std::size_t N>
bool IsOneOf(std::u16string_view word, const std::u16string_view (&words)[N])
{
    return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

// The keyword table's words, without the opening parenthesis that some of
// them carry, sorted for a binary search.
const std::vector<std::u16string>& KeywordWords()
{
    // The list is built once, on first use, and kept for every later line.
    static const std::vector<std::u16string> words = [] {
        std::vector<std::u16string> list;
        for (const std::string_view token : TOKENS) {
            std::u16string word(token.begin(), token.end());
            // "MOVE(" becomes "MOVE", because the scan ends a word at '(' and would otherwise
            // never find it in the table.
            if (word.ends_with(u'('))
                word.pop_back();
            list.push_back(std::move(word));
        }
        std::sort(list.begin(), list.end());
        return list;
    }();
    return words;
}

bool IsKeyword(std::u16string_view word)
{
    const std::vector<std::u16string>& words = KeywordWords();
    return std::binary_search(words.begin(), words.end(), word);
}

bool IsFrameLine(std::u16string_view line, bool firstLine)
{
    return (firstLine && line.starts_with(u"Author:")) || IsSeparatorLine(line);
}

// A word's colour where it stands on its own; `offsetPlace` when the word
// opens the line and a colon follows it, as a code line's offset does.
std::optional<ScriptColour> ColourOfWord(std::u16string_view word, bool offsetPlace)
{
    if (IsOneOf(word, FLOW_WORDS))
        return ScriptColour::Flow;
    // The order decides ties: flow words come first, and decimal digits come before the label
    // test. Hex digits count only as upper case, so "0x0106" is a number and "0x01a" is not.
    if (AllOf(word, IsDecimalDigit) || (offsetPlace && AllOf(word, IsHexDigit)) ||
        (word.starts_with(OFFSET_PREFIX) && AllOf(word.substr(OFFSET_PREFIX.size()), IsHexDigit)))
        return ScriptColour::Number;
    // "Label0112" and "Label01" match; "LabelX" does not, since X is not a hex digit.
    if (word.starts_with(LABEL_NAME_PREFIX) && AllOf(word.substr(LABEL_NAME_PREFIX.size()), IsHexDigit))
        return ScriptColour::Label;
    if (IsKeyword(word))
        return ScriptColour::Keyword;
    return std::nullopt;
}

} // namespace

std::vector<ColourRange> ColourRangesOf(std::u16string_view line, bool firstLine)
{
    if (line.empty())
        return {};
    // The Frame range covers the whole line, indent included.
    if (IsFrameLine(line, firstLine))
        return {{0, line.size(), ScriptColour::Frame}};

    // For a line of spaces only, find_first_not_of gives npos. The min turns that into the line's
    // size, so the loop does not run and "     " gets no ranges.
    const std::size_t indent = std::min(line.find_first_not_of(u' '), line.size());
    std::vector<ColourRange> ranges;
    for (std::size_t start = indent; start < line.size();) {
        // Characters such as '(', '.', '%' and ':' split words, so "CHANCE(50.0%)" is read as
        // CHANCE, 50 and 0.
        if (!IsWordCharacter(line[start])) {
            ++start;
            continue;
        }
        std::size_t end = start;
        while (end < line.size() && IsWordCharacter(line[end]))
            ++end;
        const std::u16string_view word = line.substr(start, end - start);
        // Only the first word can make the line a heading or label line. It is the first word
        // found, so no ranges have been gathered yet when the line returns whole.
        if (start == indent) {
            // A heading or a label line takes its colour as a whole.
            const std::optional<ScriptColour> whole = IsOneOf(word, HEADING_WORDS) ? ScriptColour::Heading
                                                      : word == LABEL_LINE_WORD   ? ScriptColour::Label
                                                                                  : std::optional<ScriptColour>();
            if (whole)
                return {{indent, line.size() - indent, *whole}};
        }
        // The test is start == 0, not start == indent, so an indented hex word followed by a colon
        // is not an offset. In "00F5: EA", "00F5" ends at 4 before ':' and is a Number, while "EA"
        // at 6 gets no colour.
        const bool offsetPlace = start == 0 && end < line.size() && line[end] == u':';
        if (const std::optional<ScriptColour> colour = ColourOfWord(word, offsetPlace))
            ranges.push_back({start, end - start, *colour});
        start = end;
    }
    return ranges;
}
