// The tidy pass runs its eight steps in order. They are defined by group, in
// that order: tidy_conditions.cpp (1), tidy_labels.cpp (2 and 3),
// tidy_cleanup.cpp (4 to 6) and tidy_layout.cpp (7 and 8).

#include "decompiler/tidy/tidy_lines.h"

#include "decompiler/text_budget.h"

// The text is weighed after every step, since steps 1, 2, 3 and 7 add lines.
void TidyLines(LineList& lines)
{
    for (const TidyStep step : TIDY_STEPS) {
        step(lines);
        CheckTextCost(TextCost(lines));
    }
}
