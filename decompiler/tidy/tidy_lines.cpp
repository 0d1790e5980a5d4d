// The tidy pass runs its eight steps in order. They are defined by group, in
// that order: tidy_conditions.cpp (1), tidy_labels.cpp (2 and 3),
// tidy_cleanup.cpp (4 to 6) and tidy_layout.cpp (7 and 8).

#include "decompiler/tidy/tidy_lines.h"

#include "decompiler/text_budget.h"

namespace {

// The steps that add lines or lengthen them. Steps 4 to 6 only shorten the
// text, and step 8 weighs what it adds before it adds it.
bool Lengthens(TidyStep step)
{
    return step == InvertConditionalJumps || step == LabelJumpTargets || step == MakeElseBranches ||
           step == CloseOpenIfs;
}

} // namespace

// The text is weighed after each step that can lengthen it.
void TidyLines(LineList& lines)
{
    for (const TidyStep step : TIDY_STEPS) {
        step(lines);
        if (Lengthens(step))
            CheckTextCost(TextCost(lines));
    }
}
