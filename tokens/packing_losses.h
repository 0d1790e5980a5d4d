#pragma once

#include <cstddef>

#include "common/line_list.h"

// What Tokenise leaves out of a text without a word, found beside it so that
// a caller can tell the user while packing itself stays a pure conversion.
// Line numbers count from 1; 0 means none.
struct PackingLosses {
    // The first line does not begin "Author": it gives no author's name and
    // is not packed.
    bool noAuthorLine = false;
    // The second line is not the separator line: it is not packed either.
    bool noSeparatorLine = false;
    // The characters in the packed lines that a token file cannot hold
    // (bytes outside 32 to 126), which are dropped, and the first line that
    // holds one.
    std::size_t droppedCharacters = 0;
    std::size_t firstLineWithDropped = 0;

    bool operator==(const PackingLosses&) const = default;
};

PackingLosses FindPackingLosses(const LineList& lines);
