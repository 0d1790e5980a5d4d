#pragma once

#include <array>
#include <cstddef>

#include "decompiler/tidy/tidy_lines.h"

// The tidy pass done literally, step by step: every step walks the list line
// by line, reads its length afresh, searches it from end to end where a step
// says so and inserts into the middle of the list as it goes. That is
// quadratic on a file full of jumps, so the product runs TidyLines; this one
// is kept as the yardstick that tests and fuzz targets hold TidyLines to.

// The eight steps in their order, so that the list can be looked at between
// them.
extern const std::array<void (*)(LineList&), 8> TIDY_REFERENCE_STEPS;

void TidyLinesReference(LineList& lines);

// The handling of one conditional jump, at index i, after its condition was
// inverted: the target digits T leave the line, and "T: ENDIF" goes in
// before the first line below whose offset is T, or at the end of the list.
void PlaceEndif(LineList& lines, std::size_t i);
