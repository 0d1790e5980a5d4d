/*
 * Finds jump targets in decoded text and the lines they name, using plain prefix tests on UTF-16
 * text.
 */
#include "app/jump_target.h"

#include <algorithm>

namespace {

constexpr std::u16string_view JUMP = u"GOTO ";
constexpr std::u16string_view OFFSET_PREFIX = u"0x";
constexpr std::u16string_view OFFSET_END = u": ";
constexpr std::u16string_view LABEL_LINE = u"LABEL ";

std::u16string_view WithoutIndent(std::u16string_view line)
{
    const std::size_t start = line.find_first_not_of(u' ');
    return start == std::u16string_view::npos ? std::u16string_view() : line.substr(start);
}

} // namespace

std::optional<std::u16string> JumpTargetAt(std::u16string_view line, std::size_t column)
{
    // Each "GOTO " is tried in turn: on "GOTO 0x0100 GOTO 0x0200", column 17 misses the first word
    // (columns 5 to 11) and returns the second.
    for (std::size_t jump = line.find(JUMP); jump != std::u16string_view::npos; jump = line.find(JUMP, jump + 1)) {
        const std::size_t start = jump + JUMP.size();
        const std::size_t end = std::min(line.find(u' ', start), line.size());
        // end > start drops a "GOTO " with nothing after it, and the inclusive end accepts a
        // cursor right after the word.
        if (end > start && column >= start && column <= end)
            return std::u16string(line.substr(start, end - start));
    }
    return std::nullopt;
}

// A label line is the whole line; a code line goes on after its offset.
bool IsLineOfJumpTarget(std::u16string_view line, std::u16string_view target)
{
    // "0x" alone would leave an empty offset, which any line starting with ": " would satisfy.
    if (target.empty() || target == OFFSET_PREFIX)
        return false;
    const std::u16string_view text = WithoutIndent(line);
    if (target.starts_with(OFFSET_PREFIX)) {
        const std::u16string_view offset = target.substr(OFFSET_PREFIX.size());
        return text.starts_with(offset) && text.substr(offset.size()).starts_with(OFFSET_END);
    }
    return text.starts_with(LABEL_LINE) && text.substr(LABEL_LINE.size()) == target;
}
