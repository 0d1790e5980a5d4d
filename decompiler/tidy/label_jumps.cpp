// Step 2, labels. Each line that still holds a "GOTO" (after step 1, the
// unconditional jumps) names a label, "Label" and its target digits T, and
// the label line "LABEL LabelT" goes in before the first line of the list
// whose offset is T, or at the end when there is none, unless the line just
// before that place already is that label line. So several jumps to one
// target give one label line.
//
// The search runs over the whole list, above the jump too, but the lines it
// can find are the lines of step 1, whose offsets stay as they are: a label
// line's offset would read "LABE", which no jump after the author line can
// aim at. So the first line for each offset is known up front, and the label
// placed before a line of step 1 is always the one for that line's offset:
// one at most stands before each line. Those labels are kept beside their
// lines, the labels placed at the end in a list of their own, and the new
// list is built once the walk is done.
//
// The walk meets no label placed before a line as a jump: such a label would
// hold a "GOTO" only if a line of step 1 began with one. The labels at the
// end are walked, as the author line can place one that holds a "GOTO".

#include <optional>

#include "decompiler/tidy/line_index.h"
#include "decompiler/tidy/line_text.h"
#include "decompiler/tidy/tidy_steps.h"

namespace {

class LabelPlacement {
public:
    explicit LabelPlacement(LineList& lines)
        : lines_(lines),
          labelBefore_(lines.size()),
          byOffset_(lines, [](std::string_view line) { return PackedOffsetKey(OffsetKey(line)); })
    {
    }

    void NameAllTargets()
    {
        for (std::string& line : lines_)
            NameTarget(line);
        for (std::size_t k = 0; k < trailing_.size(); ++k)
            NameTarget(trailing_[k]);
    }

    LineList Merged()
    {
        LineList out;
        out.reserve(lines_.size() + trailing_.size() + lines_.size() / 8);
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            if (labelBefore_[i])
                out.push_back(std::move(*labelBefore_[i]));
            out.push_back(std::move(lines_[i]));
        }
        for (std::string& label : trailing_)
            out.push_back(std::move(label));
        return out;
    }

private:
    // `line` may be one of the trailing labels, whose list gets the new
    // label line: it is not touched once the label line is in.
    void NameTarget(std::string& line)
    {
        if (!Contains(line, "GOTO"))
            return;
        const std::string target(JumpTarget(line));
        line = ReplaceAllIgnoringCase(line, "0x" + target, "Label" + target);
        std::string label = "LABEL Label" + target;
        const std::size_t place = FirstWithOffset(target).value_or(lines_.size());
        const std::string* before = LineBefore(place);
        if (before != nullptr && *before == label)
            return;
        if (place < lines_.size())
            labelBefore_[place] = std::move(label);
        else
            trailing_.push_back(std::move(label));
    }

    std::optional<std::size_t> FirstWithOffset(std::string_view target) const
    {
        const auto key = PackedOffsetKey(target);
        return key ? byOffset_.First(*key) : std::nullopt;
    }

    // The line just before line `place` of step 1, or before the end of the
    // list when `place` is the line count; null at the top of the list.
    const std::string* LineBefore(std::size_t place) const
    {
        if (place == lines_.size())
            return !trailing_.empty() ? &trailing_.back() : lines_.empty() ? nullptr : &lines_.back();
        if (labelBefore_[place])
            return &*labelBefore_[place];
        return place > 0 ? &lines_[place - 1] : nullptr;
    }

    LineList& lines_;
    std::vector<std::optional<std::string>> labelBefore_;
    LineList trailing_;
    LineIndex<std::uint64_t> byOffset_;
};

} // namespace

void LabelJumpTargets(LineList& lines)
{
    LabelPlacement placement(lines);
    placement.NameAllTargets();
    lines = placement.Merged();
}
