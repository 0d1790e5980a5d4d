// Step 7, balancing. Counts the IFs that are open; "DEFINE TYPE" starts a
// new type with none. An ENDIF closes one, or goes when none is open. Before
// each heading, label line and separator line, and before the last line of
// the list, the open IFs are closed by as many "ENDIF" lines. The walk closes
// up the list over the deleted lines as it goes; the closing lines go in
// once it is done.

#include <string_view>

#include "decompiler/tidy/line_insertion.h"
#include "decompiler/tidy/line_text.h"
#include "decompiler/tidy/tidy_steps.h"

namespace {

bool ClosesBlocks(const std::string& line)
{
    return StartsWith(line, "DEFINE") || StartsWith(line, "LABEL") || StartsWith(line, "-");
}

} // namespace

void CloseOpenIfs(LineList& lines)
{
    std::vector<LineInsertion> closings;
    std::size_t open = 0;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (std::string_view(line) == "DEFINE TYPE")
            open = 0;
        if (StartsWith(line, "IF "))
            ++open;
        if (StartsWith(line, "ENDIF")) {
            if (open == 0)
                continue;
            --open;
        }
        // Deleting a line never makes an earlier one the last: only the
        // current line is ever deleted.
        if (ClosesBlocks(line) || i + 1 == lines.size()) {
            if (open > 0)
                closings.push_back({kept, open, "ENDIF"});
            open = 0;
        }
        if (kept != i)
            lines[kept] = std::move(lines[i]);
        ++kept;
    }
    lines.resize(kept);
    InsertLines(lines, closings);
}
