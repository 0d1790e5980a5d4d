#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "common/line_list.h"

// Lines that a step puts in before line `before` of the list, or at its end
// when `before` is the line count: `count` copies of `text`.
struct LineInsertion {
    std::size_t before = 0;
    std::size_t count = 1;
    std::string text;
};

// Puts the insertions, given in list order, into the list in one walk from
// its end: the list grows once, each line moves at most once, and no second
// list is built.
void InsertLines(LineList& lines, std::span<const LineInsertion> insertions);
