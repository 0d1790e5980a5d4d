#include "tokens/tokenise.h"

#include <array>
#include <string_view>
#include <vector>

#include "common/text_form.h"
#include "tokens/tokens.h"

using namespace token_bytes;

namespace {

// The keyword bytes whose text begins with a given character, in table
// order, so that each place in a line tries only the few that can fit.
class KeywordsByFirstCharacter {
public:
    KeywordsByFirstCharacter()
    {
        for (std::size_t i = 0; i < TOKENS.size(); ++i)
            candidates_[static_cast<std::uint8_t>(TOKENS[i].front())].push_back(
                static_cast<std::uint8_t>(FIRST_KEYWORD_BYTE + i));
    }

    // The first keyword, in table order, whose whole text stands at the start
    // of `rest`; 0 when none does.
    std::uint8_t Match(std::string_view rest) const
    {
        for (std::uint8_t keyword : candidates_[static_cast<std::uint8_t>(rest.front())])
            if (rest.starts_with(TOKENS[keyword - FIRST_KEYWORD_BYTE]))
                return keyword;
        return 0;
    }

private:
    std::array<std::vector<std::uint8_t>, 256> candidates_;
};

const KeywordsByFirstCharacter& Keywords()
{
    static const KeywordsByFirstCharacter keywords;
    return keywords;
}

// "Author: NAME" gives NAME; the two characters after "Author" are skipped
// unread. A first line that is no author line gives an empty name.
std::string_view AuthorName(std::string_view firstLine)
{
    constexpr std::size_t NAME_START = 8;
    if (BeginsAuthorLine(firstLine) && firstLine.size() > NAME_START)
        return firstLine.substr(NAME_START);
    return {};
}

// The name, a carriage return and zero filler, cut to the field's 16 bytes.
void AppendAuthorField(QZByteArray& out, std::string_view name)
{
    QZByteArray field(name.begin(), name.end());
    field.push_back(CARRIAGE_RETURN);
    field.resize(AUTHOR_FIELD_SIZE, 0);
    out.insert(out.end(), field.begin(), field.end());
}

// A leading run of spaces packs into space bytes of up to 53 spaces each.
void AppendLeadingSpaces(QZByteArray& out, std::size_t count)
{
    for (; count > MAX_SPACES_PER_BYTE; count -= MAX_SPACES_PER_BYTE)
        out.push_back(SPACE_BASE + MAX_SPACES_PER_BYTE);
    if (count > 0)
        out.push_back(static_cast<std::uint8_t>(SPACE_BASE + count));
}

void AppendTextLine(QZByteArray& out, std::string_view line)
{
    std::size_t position = line.find_first_not_of(' ');
    if (position == std::string_view::npos)
        position = line.size();
    AppendLeadingSpaces(out, position);
    while (position < line.size()) {
        std::string_view rest = line.substr(position);
        if (std::uint8_t keyword = Keywords().Match(rest)) {
            out.push_back(keyword);
            position += TOKENS[keyword - FIRST_KEYWORD_BYTE].size();
            continue;
        }
        const auto character = static_cast<std::uint8_t>(rest.front());
        if (IsPrintableAscii(character))
            out.push_back(character);
        ++position;
    }
    out.push_back(LINE_END);
}

void AppendBodyLine(QZByteArray& out, std::string_view line)
{
    if (line.empty())
        out.push_back(LINE_END);
    else if (IsSeparatorLine(line))
        out.push_back(SECTION_END);
    else
        AppendTextLine(out, line);
}

// Empty sections close every file the kit writes.
void AppendEnding(QZByteArray& out)
{
    for (int i = 0; i < ENDING_SECTIONS; ++i) {
        out.push_back(LINE_END);
        out.push_back(SECTION_END);
    }
}

} // namespace

bool BeginsAuthorLine(std::string_view firstLine)
{
    return firstLine.starts_with("Author");
}

QZByteArray Tokenise(const LineList& lines)
{
    QZByteArray out;
    AppendAuthorField(out, lines.empty() ? std::string_view() : AuthorName(lines.front()));
    // The second line is the separator under the author line and is not packed.
    for (std::size_t i = 2; i < lines.size(); ++i)
        AppendBodyLine(out, lines[i]);
    AppendEnding(out);
    return out;
}
