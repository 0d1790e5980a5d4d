#include "testing/sample_structured_code.h"

#include <algorithm>

#include "common/object_layout.h"

namespace {

constexpr std::size_t MAX_DEPTH = 4;

constexpr std::uint8_t HIT_BY = PatternNumber("A549");
constexpr std::uint8_t NOT_CONTENTS = PatternNumber("C9xxD0yy");
constexpr std::uint8_t JMP = PatternNumber("4Cyyxx");
// Room for the longest statement and an ELSE's JMP: a block closed no later
// than this before its reach ends still reaches its target.
constexpr std::size_t CLOSE_MARGIN = TEMPLATE_BYTES + 3;

// Per statement: how often a block opens, a jump or an "IF ... GOTO label"
// is written, and, while a block is open, how often the innermost closes.
constexpr unsigned OPEN_PERCENT = 16;
constexpr unsigned JUMP_PERCENT = 6;
constexpr unsigned LABEL_BRANCH_PERCENT = 4;
constexpr unsigned CLOSE_PERCENT = 25;
// Of the blocks: how many test HITBY, and how many closing IF blocks get an ELSE.
constexpr unsigned HIT_BY_PERCENT = 10;
constexpr unsigned ELSE_PERCENT = 30;
// Of the "IF ... GOTO label" statements: how many branch backward. Of the
// jumps: how many go back (a loop), how many forward in their routine; the
// rest go to another place in the file.
constexpr unsigned BACKWARD_BRANCH_PERCENT = 15;
constexpr unsigned LOOP_PERCENT = 50;
constexpr unsigned FORWARD_JUMP_PERCENT = 35;

bool IsBranch(std::uint8_t pattern)
{
    return HasOperand(pattern, OperandForm::BranchTarget);
}

} // namespace

StructuredCode::StructuredCode(SeededRandom& random, std::span<const std::uint8_t> allowed,
                               std::size_t lastReachable, std::vector<SampleStatement>& statements)
    : random_(random), lastReachable_(lastReachable), statements_(statements)
{
    for (const std::uint8_t pattern : allowed) {
        if (IsBranch(pattern))
            branches_.push_back(pattern);
        else if (HasOperand(pattern, OperandForm::Address))
            jumps_.push_back(pattern);
        else if (pattern != HIT_BY) // the first half of an IF HITBY test, never alone
            plain_.push_back(pattern);
    }
    const auto isAllowed = [allowed](std::uint8_t pattern) { return std::ranges::count(allowed, pattern) > 0; };
    hitByPairs_ = isAllowed(HIT_BY) && isAllowed(NOT_CONTENTS);
    elseJumps_ = isAllowed(JMP);
}

void StructuredCode::PlanRoutine(std::size_t routineIndex, const SampleRoutine& routine)
{
    routine_ = routineIndex;
    offset_ = routine.start;
    const std::size_t last = routine.Last();
    while (offset_ < last) {
        CloseBlocks(last - offset_);
        if (open_.empty())
            topLevelStarts_.push_back(offset_);
        PlaceStatement(last - offset_);
    }
    while (!open_.empty())
        CloseInnermost(last);
    topLevelStarts_.push_back(last);
    Add(END_PATTERN);
}

// Blocks whose branch would soon be out of reach close here; otherwise the
// innermost may close, the IF part of an IF block now and then with an ELSE.
void StructuredCode::CloseBlocks(std::size_t room)
{
    while (!open_.empty() && NearestReach() < offset_ + CLOSE_MARGIN)
        CloseInnermost(offset_);
    if (open_.empty() || !random_.Percent(CLOSE_PERCENT))
        return;
    if (!open_.back().elsePart && ElseFits(room) && random_.Percent(ELSE_PERCENT))
        CloseWithElse();
    else
        CloseInnermost(offset_);
}

void StructuredCode::CloseInnermost(std::size_t target)
{
    statements_[open_.back().opener].target = target;
    open_.pop_back();
}

// An ELSE's JMP fits before the routine's END, and a 16-bit address reaches
// wherever the else part may end.
bool StructuredCode::ElseFits(std::size_t room) const
{
    const std::size_t jumpLength = PatternLength(JMP);
    return elseJumps_ && room > jumpLength && offset_ + jumpLength + BRANCH_REACH_FORWARD <= lastReachable_;
}

// The JMP over the else part ends the IF part; the IF's branch goes past it.
void StructuredCode::CloseWithElse()
{
    const std::size_t jump = Add(JMP);
    CloseInnermost(offset_);
    open_.push_back({jump, offset_ + BRANCH_REACH_FORWARD, true});
}

void StructuredCode::PlaceStatement(std::size_t room)
{
    const unsigned roll = static_cast<unsigned>(random_.Below(100));
    if (roll < OPEN_PERCENT && open_.size() < MAX_DEPTH && !branches_.empty()) {
        OpenIf(room);
    } else if (roll < OPEN_PERCENT + JUMP_PERCENT && !jumps_.empty()) {
        aimed_.push_back(Add(PickFitting(random_, jumps_, room, fitting_)));
    } else if (roll < OPEN_PERCENT + JUMP_PERCENT + LABEL_BRANCH_PERCENT && open_.empty() && !branches_.empty()) {
        const std::size_t branch = Add(PickFitting(random_, branches_, room, fitting_));
        if (IsBranch(statements_[branch].pattern))
            aimed_.push_back(branch);
    } else {
        Add(PickFitting(random_, plain_, room, fitting_));
    }
}

// A conditional branch forward over the block to come, sometimes the IF
// HITBY test: its half "IF HITBY" and a CONTENTS comparison that branches.
void StructuredCode::OpenIf(std::size_t room)
{
    const std::size_t pairLength = PatternLength(HIT_BY) + PatternLength(NOT_CONTENTS);
    std::uint8_t pattern = 0;
    if (hitByPairs_ && room >= pairLength && random_.Percent(HIT_BY_PERCENT)) {
        Add(HIT_BY);
        pattern = NOT_CONTENTS;
    } else {
        pattern = PickFitting(random_, branches_, room, fitting_);
    }
    const std::size_t branch = Add(pattern);
    if (IsBranch(pattern))
        open_.push_back({branch, statements_[branch].End() + BRANCH_REACH_FORWARD, false});
}

std::size_t StructuredCode::Add(std::uint8_t pattern)
{
    statements_.push_back({pattern, offset_, routine_, std::nullopt});
    offset_ = statements_.back().End();
    return statements_.size() - 1;
}

std::size_t StructuredCode::NearestReach() const
{
    return std::ranges::min(open_, {}, &OpenBlock::lastTarget).lastTarget;
}

void StructuredCode::AimJumps(std::span<const SampleRoutine> routines)
{
    for (const std::size_t aimed : aimed_) {
        SampleStatement& statement = statements_[aimed];
        const SampleRoutine& home = routines[statement.routine];
        statement.target = IsBranch(statement.pattern) ? BranchTarget(statement, home) : JumpTarget(statement, home);
    }
}

// A top-level start within the branch's reach. The statement after the
// branch is one, so there is always a forward target.
std::size_t StructuredCode::BranchTarget(const SampleStatement& branch, const SampleRoutine& home)
{
    const std::size_t from = branch.End();
    const std::size_t lowest = std::max(home.start, from > BRANCH_REACH_BACK ? from - BRANCH_REACH_BACK : 0);
    if (random_.Percent(BACKWARD_BRANCH_PERCENT))
        if (const auto back = PickTopLevelStart(lowest, branch.offset))
            return *back;
    return *PickTopLevelStart(from, std::min(home.Last(), from + BRANCH_REACH_FORWARD));
}

// A top-level start that a 16-bit address reaches. The routine's start is
// one, so a loop back always finds a target.
std::size_t StructuredCode::JumpTarget(const SampleStatement& jump, const SampleRoutine& home)
{
    const unsigned roll = static_cast<unsigned>(random_.Below(100));
    std::optional<std::size_t> target;
    if (roll >= LOOP_PERCENT + FORWARD_JUMP_PERCENT)
        target = PickTopLevelStart(object_layout::CODE_AREA, lastReachable_);
    else if (roll >= LOOP_PERCENT)
        target = PickTopLevelStart(jump.offset + 1, std::min(home.Last(), lastReachable_));
    if (!target)
        target = PickTopLevelStart(home.start, std::min(jump.offset, lastReachable_));
    return *target;
}

std::optional<std::size_t> StructuredCode::PickTopLevelStart(std::size_t low, std::size_t high)
{
    const auto first = std::ranges::lower_bound(topLevelStarts_, low);
    const auto last = std::ranges::upper_bound(topLevelStarts_, high);
    if (first >= last)
        return std::nullopt;
    return first[static_cast<std::ptrdiff_t>(random_.Below(static_cast<std::size_t>(last - first)))];
}
