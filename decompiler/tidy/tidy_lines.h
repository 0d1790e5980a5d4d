#pragma once

#include <span>

#include "common/line_list.h"

// The tidy pass: rewrites the direct output of the decompiler, by its text
// alone, into structured script text. Conditional jumps become inverted IF
// blocks closed by ENDIF at the jump's target, a jump over the rest of such a
// block becomes ELSE, the remaining jumps name LABEL lines, offsets go,
// UNKNOWN COMMAND lines and unused labels are dropped, open IFs are closed
// and the lines are indented and spaced. The list is rewritten in place, in
// time proportional to its length, into the lines that the steps done
// literally would give, for any list the decompiler writes: any author name,
// offsets of any size, blocks that overlap.
void TidyLines(LineList& lines);

// One step of the pass, rewriting the whole list.
using TidyStep = void (*)(LineList&);

// Runs the steps over the list in their order.
inline void RunTidySteps(std::span<const TidyStep> steps, LineList& lines)
{
    for (TidyStep step : steps)
        step(lines);
}
