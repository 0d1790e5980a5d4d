#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text compared without regard to case: the ASCII letters A-Z match a-z, and
// every other byte matches only itself.

constexpr char FoldAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (FoldAscii(a[k]) != FoldAscii(b[k]))
            return false;
    return true;
}

constexpr bool StartsIgnoringCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && EqualIgnoringCase(text.substr(0, prefix.size()), prefix);
}

// The first place from `from` on where `pattern` stands, or npos; the empty
// pattern stands nowhere.
std::size_t FindIgnoringCase(std::string_view text, std::string_view pattern, std::size_t from = 0);

// Replaces, in place, every occurrence of `pattern` in `line`, found left to
// right without overlap, by `replacement`. Replaced text is not searched
// again. A line without the pattern is left untouched; one with it grows or
// shrinks where it stands, so that a line with room to spare needs no new
// allocation.
void ReplaceAllIgnoringCase(std::string& line, std::string_view pattern, std::string_view replacement);
