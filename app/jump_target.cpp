#include "app/jump_target.h"

#include <algorithm>

namespace {

constexpr std::u16string_view JUMP = u"GOTO ";
constexpr std::u16string_view OFFSET_PREFIX = u"0x";
constexpr std::u16string_view LABEL_LINE = u"LABEL ";

std::u16string_view WithoutIndent(std::u16string_view line)
{
    const std::size_t start = line.find_first_not_of(u' ');
    return start == std::u16string_view::npos ? std::u16string_view() : line.substr(start);
}

// The text a line that a target names starts with, after its indent.
std::u16string LineStartNamedBy(std::u16string_view target)
{
    if (target.starts_with(OFFSET_PREFIX))
        return std::u16string(target.substr(OFFSET_PREFIX.size())) + u": ";
    return std::u16string(LABEL_LINE) + std::u16string(target);
}

} // namespace

std::optional<std::u16string> JumpTargetAt(std::u16string_view line, std::size_t column)
{
    for (std::size_t jump = line.find(JUMP); jump != std::u16string_view::npos; jump = line.find(JUMP, jump + 1)) {
        const std::size_t start = jump + JUMP.size();
        const std::size_t end = std::min(line.find(u' ', start), line.size());
        if (end > start && column >= start && column <= end)
            return std::u16string(line.substr(start, end - start));
    }
    return std::nullopt;
}

std::optional<std::size_t> LineOfJumpTarget(const TextLines& lines, std::u16string_view target)
{
    if (target.empty() || target == OFFSET_PREFIX)
        return std::nullopt;
    const std::u16string wanted = LineStartNamedBy(target);
    // A label line is the whole line; a code line goes on after its offset.
    const bool wholeLine = !target.starts_with(OFFSET_PREFIX);
    for (std::size_t index = 0; index < lines.Count(); ++index) {
        const std::u16string line = lines.Line(index);
        const std::u16string_view text = WithoutIndent(line);
        if (wholeLine ? text == wanted : text.starts_with(wanted))
            return index;
    }
    return std::nullopt;
}
