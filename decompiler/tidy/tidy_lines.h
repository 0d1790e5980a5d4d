#pragma once

#include <array>
#include <cstdint>
#include <vector>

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

// A text in the pass: its lines and, unseen, where each came from in the
// direct text: the number (from 0) of the direct line it is, for a line the
// pass rewrites; of the direct line it goes in before, for a line it makes
// (an ENDIF, a LABEL, a blank line), AT_END after the last; and for an ELSE,
// its jump's, whose bytes it stands for. So the origins never decrease down
// the list, and the way back pairs the tidied lines with the code they came
// from without reading them.
inline constexpr std::uint32_t AT_END = UINT32_MAX;
struct TidyText {
    LineList lines;
    std::vector<std::uint32_t> origins;
};

// The direct lines, each its own origin.
TidyText TracedLines(LineList direct);

// The first seven steps, which give the tidied text its statements and
// structure; the eighth only lays it out (indentation and blank lines),
// which a reader of the statements passes over anyway.
void TidyStructure(TidyText& text);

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
void InvertConditionalJumps(TidyText& text);
// The remaining jumps name labels, and LABEL lines go in at their targets.
void LabelJumpTargets(TidyText& text);
// A forward jump just before an ENDIF turns that ENDIF into ELSE.
void MakeElseBranches(TidyText& text);
// Code lines lose their offsets.
void StripOffsets(TidyText& text);
// Labels that no line names, and UNKNOWN COMMAND lines, are emptied.
void DropUnusedLabels(TidyText& text);
// Empty lines go.
void DropEmptyLines(TidyText& text);
// IFs still open are closed before the next heading, label or separator.
void CloseOpenIfs(TidyText& text);
// Lines are indented by nesting, headings and labels spaced off.
void IndentAndSpace(TidyText& text);

struct TidyStep {
    void (*rewrite)(TidyText&);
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
