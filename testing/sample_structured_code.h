#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "testing/sample_plan.h"

// Realistic code for the sample object files, laid out the way the kit's
// compiler lays out a script. An IF block is a conditional branch forward
// over the block, so blocks nest, and they nest only a few deep; an ELSE is a
// JMP at the end of the IF part over the else part; a loop is a JMP back to
// a statement start. A few "IF condition GOTO label" statements branch to a
// statement start, backward now and then. Jumps and those branches land only
// where no block is open, as labels stand in a script.
class StructuredCode {
public:
    // `allowed`: the templates that may be used. Statements are appended to
    // `statements`.
    StructuredCode(SeededRandom& random, std::span<const std::uint8_t> allowed, std::size_t lastReachable,
                   std::vector<SampleStatement>& statements);

    // Fills the routine with statements, END in its last byte. Routines are
    // planned in the order of their offsets.
    void PlanRoutine(std::size_t routineIndex, const SampleRoutine& routine);

    // Gives every jump and every "IF ... GOTO label" its target, once every
    // routine is planned (a jump may go to another routine).
    void AimJumps(std::span<const SampleRoutine> routines);

private:
    struct OpenBlock {
        std::size_t opener = 0;    // the branch, or the JMP before an else part
        std::size_t lastTarget = 0; // the furthest place where the block may end
        bool elsePart = false;
    };

    void CloseBlocks(std::size_t room);
    void CloseInnermost(std::size_t target);
    bool ElseFits(std::size_t room) const;
    void CloseWithElse();
    void PlaceStatement(std::size_t room);
    void OpenIf(std::size_t room);
    std::size_t Add(std::uint8_t pattern);
    std::size_t NearestReach() const;

    std::size_t BranchTarget(const SampleStatement& branch, const SampleRoutine& home);
    std::size_t JumpTarget(const SampleStatement& jump, const SampleRoutine& home);
    std::optional<std::size_t> PickTopLevelStart(std::size_t low, std::size_t high);

    SeededRandom& random_;
    const std::size_t lastReachable_;
    std::vector<SampleStatement>& statements_;
    std::vector<std::uint8_t> plain_;
    std::vector<std::uint8_t> branches_;
    std::vector<std::uint8_t> jumps_;
    bool hitByPairs_ = false;
    bool elseJumps_ = false;
    std::vector<std::uint8_t> fitting_;

    std::size_t routine_ = 0;
    std::size_t offset_ = 0;
    std::vector<OpenBlock> open_;
    std::vector<std::size_t> topLevelStarts_; // ascending, over all routines
    std::vector<std::size_t> aimed_;          // statements whose target AimJumps picks
};
