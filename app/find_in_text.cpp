#include "app/find_in_text.h"

#include <algorithm>
#include <string>

namespace {

std::u16string Folded(std::u16string_view text)
{
    std::u16string folded(text);
    for (char16_t& c : folded)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return folded;
}

std::optional<std::size_t> Found(std::size_t at)
{
    return at == std::u16string::npos ? std::nullopt : std::optional<std::size_t>(at);
}

// The first match in `line` that starts at `from` or after it.
std::optional<std::size_t> FirstFrom(const std::u16string& line, const std::u16string& needle, std::size_t from)
{
    return Found(line.find(needle, from));
}

// The last match in `line` that starts before `before`.
std::optional<std::size_t> LastBefore(const std::u16string& line, const std::u16string& needle, std::size_t before)
{
    return before == 0 ? std::nullopt : Found(line.rfind(needle, before - 1));
}

} // namespace

std::optional<TextMatch> FindMatch(const TextLines& lines, std::u16string_view needle, TextPosition from,
                                   FindDirection direction)
{
    const std::size_t count = lines.Count();
    if (needle.empty() || count == 0)
        return std::nullopt;
    const std::u16string folded = Folded(needle);
    const bool forward = direction == FindDirection::Forward;
    from.line = std::min(from.line, count - 1);
    // Step 0 searches the starting line on the far side of `from`; the steps
    // after it search whole lines, and step `count`, back on the starting
    // line, finds there what step 0 left out.
    for (std::size_t step = 0; step <= count; ++step) {
        const std::size_t index = forward ? (from.line + step) % count : (from.line + count - step % count) % count;
        const std::u16string line = Folded(lines.Line(index));
        const std::size_t bound = step == 0 ? from.column : forward ? 0 : line.size() + 1;
        const std::optional<std::size_t> column =
            forward ? FirstFrom(line, folded, bound) : LastBefore(line, folded, bound);
        if (column)
            return TextMatch{{index, *column}, needle.size()};
    }
    return std::nullopt;
}
