#include "compiler/trailing_labels.h"

#include <algorithm>
#include <optional>
#include <span>
#include <unordered_set>

namespace {

// One jump in the order of the text: a GOTO, aimed, or a free ELSE jump.
struct Jump {
    LineRef ref;
    std::optional<std::uint32_t> target; // a GOTO's
};

class TrailingPlan {
public:
    TrailingPlan(PlacedScript& placed, const TrailingJumps& in) : placed_(placed), in_(in)
    {
        for (const LineRef& ref : in.gotos) {
            const std::uint32_t target = *TargetOf(Line(ref).Code());
            jumps_.push_back({ref, target});
            trailing_.insert(target);
        }
        for (const LineRef& ref : in.spareJumps)
            jumps_.push_back({ref, std::nullopt});
        std::ranges::sort(jumps_, {}, &Jump::ref);
        trailing_.insert(in.wanted.begin(), in.wanted.end());
        for (const PlacedBlock& block : placed)
            for (const PlacedLine& line : block.lines)
                lineStarts_.push_back(line.offset);
        std::ranges::sort(lineStarts_);
    }

    // The fewest labels before ENDIFs that give the text's labels: the
    // first of them, each named by a GOTO, standing once.
    void Align()
    {
        const std::span<const std::uint32_t> wanted = in_.wanted;
        for (std::size_t before = 0; before <= wanted.size(); ++before) {
            if (before > 0 && !MayStandBeforeEndif(before - 1))
                return;
            const std::span<const std::uint32_t> anchors = wanted.first(before);
            const std::optional<std::vector<std::size_t>> branches = AnchorBranches(anchors);
            if (!branches)
                return;
            if (const auto targets = AimJumps(anchors, wanted.subspan(before))) {
                Apply(anchors, *branches, *targets);
                return;
            }
        }
    }

private:
    PlacedLine& Line(const LineRef& ref) const { return placed_[ref.block].lines[ref.line]; }

    bool MayStandBeforeEndif(std::size_t i) const
    {
        const std::uint32_t label = in_.wanted[i];
        const auto named = std::ranges::any_of(jumps_, [label](const Jump& jump) { return jump.target == label; });
        return named && std::ranges::count(in_.wanted, label) == 1;
    }

    // The spare branches, one for each label, in order, that reach it.
    std::optional<std::vector<std::size_t>> AnchorBranches(std::span<const std::uint32_t> anchors) const
    {
        std::vector<std::size_t> chosen;
        std::size_t next = 0;
        for (const std::uint32_t anchor : anchors) {
            while (next < in_.spareBranches.size() && !Reaches(in_.spareBranches[next], anchor))
                ++next;
            if (next == in_.spareBranches.size())
                return std::nullopt;
            chosen.push_back(next++);
        }
        return chosen;
    }

    // Whether the branch's ENDIF goes to the end of the list when it is
    // aimed at the place: the place is within its reach, and no line starts
    // there below it. (The line of an "IF HITBY" that the tidy pass joins to
    // the branch after it still stands when the branches above it are
    // placed.)
    bool Reaches(const LineRef& branch, std::uint32_t target) const
    {
        const PlacedLine& line = Line(branch);
        const std::size_t origin = BranchOrigin(line.Code(), line.offset);
        return target + BRANCH_REACH_BACK >= origin && target <= origin + BRANCH_REACH_FORWARD &&
               (target < line.offset || !std::ranges::binary_search(lineStarts_, target));
    }

    // A target for each free jump such that the labels that the jumps add at
    // the end of the list are `atEnd`, taking each jump in turn: it adds the
    // next label there where the next GOTO would not, parts two equal labels
    // with a label that is dropped where the GOTO would add nothing, and
    // otherwise goes where it adds nothing.
    std::optional<std::vector<std::uint32_t>> AimJumps(std::span<const std::uint32_t> anchors,
                                                       std::span<const std::uint32_t> atEnd) const
    {
        const auto anchored = [anchors](std::uint32_t target) {
            return std::ranges::find(anchors, target) != anchors.end();
        };
        std::vector<std::optional<std::uint32_t>> nextAdded(jumps_.size() + 1);
        for (std::size_t k = jumps_.size(); k-- > 0;)
            nextAdded[k] = jumps_[k].target && !anchored(*jumps_[k].target) ? jumps_[k].target : nextAdded[k + 1];
        std::vector<std::uint32_t> targets;
        std::optional<std::uint32_t> last; // the label at the end of the list
        std::size_t i = 0;
        for (std::size_t k = 0; k < jumps_.size(); ++k) {
            const Jump& jump = jumps_[k];
            if (jump.target) {
                if (anchored(*jump.target) || last == jump.target)
                    continue;
                if (i == atEnd.size() || atEnd[i] != *jump.target)
                    return std::nullopt;
                last = atEnd[i++];
                continue;
            }
            const std::optional<std::uint32_t> want = i < atEnd.size() ? std::optional(atEnd[i]) : std::nullopt;
            const std::optional<std::uint32_t> next = nextAdded[k + 1];
            bool add = false, part = false;
            if (want && next && next == last) {
                part = want == last;
                add = !part && i + 1 < atEnd.size() && atEnd[i + 1] == last;
            } else if (want) {
                part = want != next && want == last;
                add = want != next && want != last;
            }
            if (add) {
                targets.push_back(*want);
                last = atEnd[i++];
            } else if (const auto quiet = part ? std::nullopt : QuietPlace(jump.ref, last, anchors)) {
                targets.push_back(*quiet);
            } else {
                targets.push_back(DroppedPlace(jump.ref));
                last = targets.back();
            }
        }
        if (i != atEnd.size())
            return std::nullopt;
        return targets;
    }

    // A place where the jump adds no label at the end: a closing place after
    // it, the last label there, or a label before an ENDIF.
    std::optional<std::uint32_t> QuietPlace(const LineRef& ref, std::optional<std::uint32_t> last,
                                            std::span<const std::uint32_t> anchors) const
    {
        const auto closing = std::ranges::upper_bound(in_.closings, Line(ref).offset);
        if (closing != in_.closings.end())
            return static_cast<std::uint32_t>(*closing);
        if (last)
            return last;
        if (!anchors.empty())
            return anchors.front();
        return std::nullopt;
    }

    // A place inside the jump itself, which no other jump names: its label
    // stands once, named only by this ELSE, and is dropped.
    std::uint32_t DroppedPlace(const LineRef& ref) const
    {
        const auto inside = static_cast<std::uint32_t>(Line(ref).offset + 1);
        return trailing_.contains(inside) ? inside + 1 : inside;
    }

    // The other spare branches keep out of the trailing labels' places:
    // their ENDIFs there would draw those labels before them.
    void Apply(std::span<const std::uint32_t> anchors, const std::vector<std::size_t>& branches,
               const std::vector<std::uint32_t>& targets)
    {
        for (const LineRef& ref : in_.spareBranches) {
            PlacedLine& line = Line(ref);
            while (trailing_.contains(*line.target) && *line.target > line.offset)
                --*line.target;
        }
        for (std::size_t a = 0; a < anchors.size(); ++a)
            Line(in_.spareBranches[branches[a]]).target = anchors[a];
        std::size_t spare = 0;
        for (const Jump& jump : jumps_)
            if (!jump.target)
                Line(jump.ref).target = targets[spare++];
    }

    PlacedScript& placed_;
    const TrailingJumps& in_;
    std::vector<Jump> jumps_;
    std::unordered_set<std::uint32_t> trailing_; // the places of labels after the last code
    std::vector<std::size_t> lineStarts_; // sorted
};

} // namespace

void AlignTrailingLabels(PlacedScript& placed, const TrailingJumps& jumps)
{
    if (!jumps.wanted.empty())
        TrailingPlan(placed, jumps).Align();
}
