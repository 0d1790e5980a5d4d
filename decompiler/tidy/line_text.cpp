#include "decompiler/tidy/line_text.h"

namespace {

char FoldAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The first place from `from` on where `pattern` stands, or npos; the empty
// pattern stands nowhere. Most places already differ in their first
// character, so that one is compared before the rest.
std::size_t FindIgnoringCase(std::string_view text, std::string_view pattern, std::size_t from)
{
    if (pattern.empty() || pattern.size() > text.size())
        return std::string_view::npos;
    const char first = FoldAscii(pattern.front());
    for (std::size_t at = from; at <= text.size() - pattern.size(); ++at) {
        if (FoldAscii(text[at]) != first)
            continue;
        std::size_t k = 1;
        while (k < pattern.size() && FoldAscii(text[at + k]) == FoldAscii(pattern[k]))
            ++k;
        if (k == pattern.size())
            return at;
    }
    return std::string_view::npos;
}

} // namespace

void ReplaceAllIgnoringCase(std::string& line, std::string_view pattern, std::string_view replacement)
{
    for (std::size_t at = FindIgnoringCase(line, pattern, 0); at != std::string_view::npos;
         at = FindIgnoringCase(line, pattern, at + replacement.size()))
        line.replace(at, pattern.size(), replacement);
}
