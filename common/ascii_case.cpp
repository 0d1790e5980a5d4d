#include "common/ascii_case.h"

namespace {

bool IsAsciiLetter(char c)
{
    return FoldAscii(c) >= 'A' && FoldAscii(c) <= 'Z';
}

// The first place from `at` on whose character folds to `first`, or npos.
// A character that is no letter has a single form, which memchr finds.
std::size_t NextCandidate(std::string_view text, char first, std::size_t at)
{
    if (!IsAsciiLetter(first))
        return text.find(first, at);
    while (at < text.size() && FoldAscii(text[at]) != first)
        ++at;
    return at < text.size() ? at : std::string_view::npos;
}

} // namespace

// Most places already differ in the first character, so that one is looked
// for before the rest is compared.
std::size_t FindIgnoringCase(std::string_view text, std::string_view pattern, std::size_t from)
{
    if (pattern.empty() || pattern.size() > text.size())
        return std::string_view::npos;
    const std::size_t last = text.size() - pattern.size();
    const char first = FoldAscii(pattern.front());
    for (std::size_t at = NextCandidate(text, first, from); at <= last; at = NextCandidate(text, first, at + 1))
        if (EqualIgnoringCase(text.substr(at + 1, pattern.size() - 1), pattern.substr(1)))
            return at;
    return std::string_view::npos;
}

void ReplaceAllIgnoringCase(std::string& line, std::string_view pattern, std::string_view replacement)
{
    for (std::size_t at = FindIgnoringCase(line, pattern); at != std::string_view::npos;
         at = FindIgnoringCase(line, pattern, at + replacement.size()))
        line.replace(at, pattern.size(), replacement);
}
