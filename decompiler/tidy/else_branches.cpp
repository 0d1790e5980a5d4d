// Step 3, ELSE. An unconditional jump right before an ENDIF ends the first
// branch of an inverted IF and jumps over the rest: when its label line lies
// below it, the jump line is emptied, the ENDIF becomes ELSE (keeping its
// four offset characters) and a plain "ENDIF" goes in before the label line.
// A backward jump keeps its line, and the ENDIF after it stays an ENDIF:
// turning it into ELSE would lose the loop that the jump makes.
//
// Where each label line stands is known up front: this step inserts none,
// and the one line below the walk that it rewrites, the line after the
// jump, lies behind every later search. The ENDIF lines to insert are
// counted per line and go in once the walk is done.

#include <cstdint>
#include <string_view>

#include "decompiler/tidy/line_index.h"
#include "decompiler/tidy/line_insertion.h"
#include "decompiler/tidy/line_text.h"
#include "decompiler/tidy/tidy_steps.h"

void MakeElseBranches(LineList& lines)
{
    // Views into the label lines, which this step never rewrites.
    LineIndex<std::string_view> labelLines(lines, [](const std::string& line) {
        return StartsWith(line, "LABEL ") ? std::optional<std::string_view>(line) : std::nullopt;
    });
    std::vector<std::uint32_t> endifsBefore(lines.size(), 0);

    // The line after a jump is an inserted "ENDIF" when a label line stands
    // there; that one has no offset and is no ELSE candidate.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (!CharsAre(lines[i], 7, "GOTO") || endifsBefore[i + 1] > 0 || !CharsAre(lines[i + 1], 7, "ENDIF"))
            continue;
        const std::string label = "LABEL " + std::string(CharsFrom(lines[i], 12));
        // Lines i and i + 1 are about to become empty and an ELSE line,
        // neither of which can be the label line.
        const auto found = labelLines.FirstAfter(label, i + 1);
        if (!found)
            continue;
        lines[i].clear();
        lines[i + 1] = std::string(CharsAt(lines[i + 1], 1, 4)) + ": ELSE";
        ++endifsBefore[*found];
    }

    std::vector<LineInsertion> endifs;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (endifsBefore[i] > 0)
            endifs.push_back({i, endifsBefore[i], "ENDIF"});
    InsertLines(lines, endifs);
}
