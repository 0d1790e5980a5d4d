#include "decompiler/tidy/tidy_lines.h"

#include "decompiler/tidy/tidy_steps.h"

const std::array<TidyStep, 8> TIDY_STEPS = {
    InvertConditionalJumps, LabelJumpTargets, MakeElseBranches, StripOffsets,
    DropUnusedLabels,       DropEmptyLines,   CloseOpenIfs,     IndentAndSpace,
};

void TidyLines(LineList& lines)
{
    RunTidySteps(TIDY_STEPS, lines);
}
