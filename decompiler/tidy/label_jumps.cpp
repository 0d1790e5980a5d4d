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
// one at most stands before each line. Those labels are noted with their
// lines, the labels placed at the end in a list of their own, and all go in
// once the walk is done.
//
// The walk meets no label placed before a line as a jump: such a label would
// hold a "GOTO" only if a line of step 1 began with one. The labels at the
// end are walked, as the author line can place one that holds a "GOTO".

#include <algorithm>

#include "decompiler/tidy/line_insertion.h"
#include "decompiler/tidy/line_text.h"
#include "decompiler/tidy/offset_index.h"
#include "decompiler/tidy/tidy_steps.h"

namespace {

// The lines that hold a "GOTO". Naming a target rewrites only the jump's
// own line and never takes its "GOTO" away, so these are the lines the walk
// meets as jumps.
std::vector<std::size_t> JumpLines(const LineList& lines)
{
    std::vector<std::size_t> jumps;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (Contains(lines[i], "GOTO"))
            jumps.push_back(i);
    return jumps;
}

// The targets that the walk is going to look for, but for those of labels
// placed at the end that hold a "GOTO" themselves.
std::vector<std::string_view> TargetsOf(const LineList& lines, const std::vector<std::size_t>& jumps)
{
    std::vector<std::string_view> targets;
    targets.reserve(jumps.size());
    for (const std::size_t jump : jumps)
        targets.push_back(JumpTarget(lines[jump]));
    return targets;
}

class LabelPlacement {
public:
    explicit LabelPlacement(LineList& lines)
        : lines_(lines), jumps_(JumpLines(lines)), labelled_(lines.size()), byOffset_(lines, TargetsOf(lines, jumps_))
    {
    }

    void NameAllTargets()
    {
        for (const std::size_t jump : jumps_)
            NameTarget(lines_[jump]);
        for (std::size_t k = 0; k < trailing_.size(); ++k)
            if (Contains(trailing_[k], "GOTO"))
                NameTarget(trailing_[k]);
    }

    void InsertLabels()
    {
        std::ranges::sort(placed_, {}, &LineInsertion::before);
        for (std::string& label : trailing_)
            placed_.push_back({lines_.size(), 1, std::move(label)});
        InsertLines(lines_, placed_);
    }

private:
    // A line that holds a "GOTO". It may be one of the trailing labels, whose
    // list gets the new label line: it is not touched once the label line is
    // in.
    void NameTarget(std::string& line)
    {
        const std::string target(JumpTarget(line));
        ReplaceAllIgnoringCase(line, "0x" + target, "Label" + target);
        std::string label = "LABEL Label" + target;
        const std::size_t place = byOffset_.First(target).value_or(lines_.size());
        if (HasLabelBefore(place, label))
            return;
        if (place < lines_.size()) {
            labelled_[place] = true;
            placed_.push_back({place, 1, std::move(label)});
        } else {
            trailing_.push_back(std::move(label));
        }
    }

    // Whether the line just before line `place` of step 1 (or before the end
    // of the list, when `place` is the line count) is `label`. A label placed
    // before a line is the one for that line's offset, which is `label`'s.
    bool HasLabelBefore(std::size_t place, const std::string& label) const
    {
        if (place == lines_.size() && !trailing_.empty())
            return trailing_.back() == label;
        if (place < lines_.size() && labelled_[place])
            return true;
        return place > 0 && lines_[place - 1] == label;
    }

    LineList& lines_;
    std::vector<std::size_t> jumps_;
    std::vector<bool> labelled_;  // of each line of step 1: a label goes in before it
    std::vector<LineInsertion> placed_;
    LineList trailing_;
    OffsetIndex byOffset_;
};

} // namespace

void LabelJumpTargets(LineList& lines)
{
    LabelPlacement placement(lines);
    placement.NameAllTargets();
    placement.InsertLabels();
}
