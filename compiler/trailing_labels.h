#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "compiler/placed_code.h"

// The labels after the last code of a tidied text: those of jumps to places
// where no line starts. The tidy pass makes them from the jumps in the order
// of the text:
// - a branch to no line below it puts its ENDIF at the end of the list,
//   where every jump to that place then puts its label, once, before it;
// - a jump to any other such place adds its label at the end of the list,
//   unless the label there is the same already;
// - a label is dropped where it stands once and only ELSE jumps name it.
// So the labels come in two runs: those before ENDIFs, in the order of the
// branches, then those at the end, in the order of the jumps.

// A line of a placed script: its block and its place there, which is the
// order of the decoded text.
struct LineRef {
    std::size_t block = 0;
    std::size_t line = 0;

    auto operator<=>(const LineRef&) const = default;
};

struct TrailingJumps {
    std::vector<std::uint32_t> wanted; // the text's labels after the last code, by the offsets that name them
    std::vector<LineRef> gotos;        // the text's GOTO lines, aimed at their labels
    // The ELSE jumps and the branches that make no ENDIF of the text: their
    // targets are free.
    std::vector<LineRef> spareJumps;
    std::vector<LineRef> spareBranches;
    // Line starts where every IF is closed (a block's first line, a label's
    // place, the hits routine's start), in order: an ELSE jump there makes
    // an ENDIF and a label that the text does not show.
    std::vector<std::size_t> closings;
};

// Aims the free jumps and branches so that the labels after the last code
// come out as the text has them, where they can; otherwise leaves them.
void AlignTrailingLabels(PlacedScript& placed, const TrailingJumps& jumps);
