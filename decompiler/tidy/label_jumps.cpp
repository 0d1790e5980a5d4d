// Step 2, labels. Each line that still holds a "GOTO" (after step 1, the
// unconditional jumps) names a label, "Label" and its target digits T, and
// the label line "LABEL LabelT" goes in before the first line of the list
// whose offset is T, or at the end when there is none, unless the line just
// before that place already is that label line. So several jumps to one
// target give one label line.
//
// The search runs over the whole list, above the jump too, but the lines it
// can find are the lines of step 1, whose offsets stay as they are: a label
// line's offset would read "LABE", which no jump that comes after the author
// line can aim at. So the first line for each offset is known up front. The
// label lines placed before a line are kept beside it, those placed at the
// end in a list of their own, and the new list is built once the walk is
// done. A label line that goes in below the walk is met by it like any line.

#include "decompiler/tidy/line_index.h"
#include "decompiler/tidy/line_text.h"
#include "decompiler/tidy/tidy_steps.h"

namespace {

class LabelPlacement {
public:
    explicit LabelPlacement(LineList& lines) : lines_(lines), labelsBefore_(lines.size())
    {
        for (std::size_t i = 0; i < lines.size(); ++i)
            byOffset_.Add(OffsetKey(lines[i]), i);
    }

    // Walks the list, the label lines that went in below the walk included.
    void NameAllTargets()
    {
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            for (std::size_t k = 0; k < labelsBefore_[i].size(); ++k)
                NameTarget(labelsBefore_[i][k]);
            NameTarget(lines_[i]);
        }
        for (std::size_t k = 0; k < trailing_.size(); ++k)
            NameTarget(trailing_[k]);
    }

    LineList Merged()
    {
        LineList out;
        out.reserve(lines_.size() + trailing_.size() + lines_.size() / 8);
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            for (std::string& label : labelsBefore_[i])
                out.push_back(std::move(label));
            out.push_back(std::move(lines_[i]));
        }
        for (std::string& label : trailing_)
            out.push_back(std::move(label));
        return out;
    }

private:
    // `line` may live in the very list that gets the new label line: it is
    // not touched once the label line is in.
    void NameTarget(std::string& line)
    {
        if (!Contains(line, "GOTO"))
            return;
        const std::string target(JumpTarget(line));
        line = ReplaceAllIgnoringCase(line, "0x" + target, "Label" + target);
        std::string label = "LABEL Label" + target;
        const std::size_t place = byOffset_.First(target).value_or(lines_.size());
        const std::string* before = LineBefore(place);
        if (before != nullptr && *before == label)
            return;
        (place < lines_.size() ? labelsBefore_[place] : trailing_).push_back(std::move(label));
    }

    // The line just before line `place` of step 1, or before the end of the
    // list when `place` is the line count; null at the top of the list.
    const std::string* LineBefore(std::size_t place) const
    {
        if (place == lines_.size())
            return !trailing_.empty() ? &trailing_.back() : lines_.empty() ? nullptr : &lines_.back();
        if (!labelsBefore_[place].empty())
            return &labelsBefore_[place].back();
        return place > 0 ? &lines_[place - 1] : nullptr;
    }

    LineList& lines_;
    std::vector<LineList> labelsBefore_;
    LineList trailing_;
    LineIndex byOffset_;
};

}  // namespace

void LabelJumpTargets(LineList& lines)
{
    LabelPlacement placement(lines);
    placement.NameAllTargets();
    lines = placement.Merged();
}
