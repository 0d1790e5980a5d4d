// Steps 4 and 6: the offsets go, then the lines emptied on the way.

#include <algorithm>

#include "decompiler/tidy/tidy_steps.h"

// Only code lines, and the ENDIF and ELSE lines made with an offset in front,
// have ":" as their fifth character; headings, label lines and plain "ENDIF"
// lines keep their form. A code line with a five-digit offset has a digit
// there and keeps its offset.
void StripOffsets(LineList& lines)
{
    for (std::string& line : lines)
        if (line.size() > 4 && line[4] == ':')
            line.erase(0, 6);
}

void DropEmptyLines(LineList& lines)
{
    std::erase_if(lines, [](const std::string& line) { return line.empty(); });
}
