#pragma once

#include <array>

#include "decompiler/tidy/tidy_lines.h"

// The eight steps of the tidy pass, in the order TidyLines runs them. Each
// walks the list once from top to bottom and builds the new list as it goes;
// they are declared here so that tests can look at the list between steps.
//
// Each gives the lines that the step done literally gives (TidyLinesReference).
// Steps 1 and 2 count on the lines being the decompiler's: jump targets are
// offsets, and only the author line, the first, holds free text. The other
// steps take lines of any shape.

// 1. Conditional jumps get the opposite condition and an ENDIF at their target.
void InvertConditionalJumps(LineList& lines);
// 2. The remaining jumps name labels, and LABEL lines go in at their targets.
void LabelJumpTargets(LineList& lines);
// 3. A forward jump just before an ENDIF turns that ENDIF into ELSE.
void MakeElseBranches(LineList& lines);
// 4. Code lines lose their offsets.
void StripOffsets(LineList& lines);
// 5. Labels that no line names, and UNKNOWN COMMAND lines, are emptied.
void DropUnusedLabels(LineList& lines);
// 6. Empty lines go.
void DropEmptyLines(LineList& lines);
// 7. IFs still open are closed before the next heading, label or separator.
void CloseOpenIfs(LineList& lines);
// 8. Lines are indented by nesting, headings and labels spaced off.
void IndentAndSpace(LineList& lines);

extern const std::array<TidyStep, 8> TIDY_STEPS;
