#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// What a stretch of a script line is, for its colour.
enum class ScriptColour : std::uint8_t {
    Keyword,  // a word of the keyword table: MOVE, KILLGORVIN, NOT, RED ...
    Flow,     // IF, ELSE, ENDIF, GOTO
    Heading,  // a section heading: NAME Character0, DEFINE TYPE, DEFINE ACTION ...
    Label,    // a LABEL line, and a label name wherever it stands
    Number,   // a code line's offset, a jump's "0x" target, a decimal number
    Frame,    // the author line and the separator lines
};

struct ColourRange {
    std::size_t start = 0;
    std::size_t length = 0;
    ScriptColour colour = ScriptColour::Keyword;
    bool operator==(const ColourRange&) const = default;
};

// The stretches of a line to colour, from left to right; what lies between
// them keeps the text area's own colour. `firstLine` tells the author line,
// which is always the first, from a text line that begins the same way.
std::vector<ColourRange> ColourRangesOf(std::u16string_view line, bool firstLine);
