#include "decompiler/short_form.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_form.h"
#include "decompiler/patterns.h"

namespace {

constexpr std::string_view DEFINE_TYPE = "DEFINE TYPE";
constexpr std::string_view USER_FLAG = "UserFlag";

std::string_view Trimmed(std::string_view line)
{
    const std::size_t first = line.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string_view() : line.substr(first);
}

bool IsFlagLine(std::string_view text)
{
    return std::ranges::find(FLAGNAMES, text) != FLAGNAMES.end() ||
           (text.size() == USER_FLAG.size() + 1 && text.starts_with(USER_FLAG) && text.back() >= '0' &&
            text.back() <= '7');
}

// The lines of one type, from after its separator line up to the next or
// the end: its NAME line, DEFINE TYPE, its flags, its block, with the tidy
// pass's blank lines among them; the last type's may end in the labels of
// places that no line starts.
void AppendShortType(LineList& lines, std::size_t begin, std::size_t end, bool tidied, LineList& out)
{
    std::vector<std::size_t> written; // the lines with text
    for (std::size_t i = begin; i < end; ++i)
        if (!Trimmed(lines[i]).empty())
            written.push_back(i);
    const bool definesType = written.size() >= 2 && lines[written[1]] == DEFINE_TYPE;
    if (definesType && written.size() == 2)
        return; // nothing but its NAME line and DEFINE TYPE
    const bool flagless = definesType && !IsFlagLine(Trimmed(lines[written[2]]));
    if (tidied)
        out.emplace_back();
    for (std::size_t i = begin; i < end; ++i) {
        // DEFINE TYPE without flags goes, and the blank line after it.
        if (flagless && i >= written[1] && i < written[2])
            continue;
        out.push_back(std::move(lines[i]));
    }
}

} // namespace

void ShortenText(LineList& lines, bool tidied)
{
    LineList out;
    std::size_t type = std::ranges::find_if(lines, IsSeparatorLine) - lines.begin();
    std::move(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(type), std::back_inserter(out));
    while (type < lines.size()) {
        const std::size_t next = std::find_if(lines.begin() + static_cast<std::ptrdiff_t>(type) + 1, lines.end(),
                                              IsSeparatorLine) - lines.begin();
        AppendShortType(lines, type + 1, next, tidied, out);
        type = next;
    }
    lines = std::move(out);
}
