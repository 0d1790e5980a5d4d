#include "decompiler/tidy/line_text.h"

#include <algorithm>

namespace {

constexpr std::size_t TARGET_AFTER_GOTO = 7;  // "GOTO 0x"
constexpr std::size_t OFFSET_KEY_LENGTH = 4;

char FoldAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
}

} // namespace

std::string_view CharsAt(std::string_view line, std::size_t first, std::size_t count)
{
    if (first == 0 || first > line.size())
        return {};
    return line.substr(first - 1, count);
}

std::string_view CharsFrom(std::string_view line, std::size_t first)
{
    return CharsAt(line, first, std::string_view::npos);
}

bool CharsAre(std::string_view line, std::size_t first, std::string_view text)
{
    return CharsAt(line, first, text.size()) == text;
}

bool Contains(std::string_view line, std::string_view text)
{
    return line.find(text) != std::string_view::npos;
}

std::string_view OffsetKey(std::string_view line)
{
    return line.substr(0, OFFSET_KEY_LENGTH);
}

std::string_view JumpTarget(std::string_view line)
{
    const std::size_t go = line.find("GOTO");
    if (go == std::string_view::npos)
        return {};
    return CharsFrom(line, go + 1 + TARGET_AFTER_GOTO);
}

std::string ReplaceAllIgnoringCase(std::string_view line, std::string_view pattern, std::string_view replacement)
{
    std::string result;
    result.reserve(line.size());
    std::size_t at = 0;
    while (at < line.size()) {
        if (!pattern.empty() && EqualIgnoringCase(line.substr(at, pattern.size()), pattern)) {
            result += replacement;
            at += pattern.size();
        } else {
            result += line[at++];
        }
    }
    return result;
}
