#pragma once

#include <array>

#include "common/line_list.h"

// The tidy pass: rewrites the direct output of the decompiler, by its text
// alone, into structured script text. Conditional jumps become inverted IF
// blocks closed by ENDIF at the jump's target, a jump over the rest of such a
// block becomes ELSE, the remaining jumps name LABEL lines, offsets go,
// UNKNOWN COMMAND lines and unused labels are dropped, open IFs are closed
// and the lines are indented and spaced. The list is rewritten in place, in
// time proportional to its length. A text that would pass TEXT_BUDGET
// (decompiler/text_budget.h) stops it with TextTooLarge.
void TidyLines(LineList& lines);

// The steps of the pass, in order. Each walks the list from top to bottom
// and gives the lines that the step done literally, line by line with
// searches of the whole list, gives (TidyLinesReference in the tests). The
// first two count on the lines being the decompiler's: jump targets are
// offsets, rewriting a jump leaves its offset in front alone, and only the
// author line, the first, holds free text. The others take lines of any
// shape. A step that inserts lines counts them before each line while it
// walks and puts them all in at the end; a step that searches the list walks
// it once from the bottom up first, keeping for each key the nearest line
// below, so that every search of the literal pass becomes one look-up.

// Conditional jumps get the opposite condition and an ENDIF at their target.
void InvertConditionalJumps(LineList& lines);
// The remaining jumps name labels, and LABEL lines go in at their targets.
void LabelJumpTargets(LineList& lines);
// A forward jump just before an ENDIF turns that ENDIF into ELSE.
void MakeElseBranches(LineList& lines);
// Code lines lose their offsets.
void StripOffsets(LineList& lines);
// Labels that no line names, and UNKNOWN COMMAND lines, are emptied.
void DropUnusedLabels(LineList& lines);
// Empty lines go.
void DropEmptyLines(LineList& lines);
// IFs still open are closed before the next heading, label or separator.
void CloseOpenIfs(LineList& lines);
// Lines are indented by nesting, headings and labels spaced off.
void IndentAndSpace(LineList& lines);

struct TidyStep {
    void (*rewrite)(LineList&);
    // Whether it adds lines or lengthens them, so that the text is weighed
    // after it. Indentation, which can grow the text faster than the list,
    // weighs what it adds before it adds it.
    bool lengthens;
};

inline constexpr std::array<TidyStep, 8> TIDY_STEPS = {{
    {InvertConditionalJumps, true},
    {LabelJumpTargets, true},
    {MakeElseBranches, true},
    {StripOffsets, false},
    {DropUnusedLabels, false},
    {DropEmptyLines, false},
    {CloseOpenIfs, true},
    {IndentAndSpace, false},
}};
