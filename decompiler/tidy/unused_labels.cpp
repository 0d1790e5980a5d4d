// Step 5, labels in use and unknown commands. A label line is emptied and
// kept only if some line still contains its name: a label whose jumps all
// became ELSE, or that nothing names, is dropped. "UNKNOWN COMMAND" lines,
// two-byte sequences that stand for no statement, are emptied too. Lines
// emptied earlier in the walk no longer count as naming a label.

#include <string_view>

#include "decompiler/tidy/line_text.h"
#include "decompiler/tidy/name_use.h"
#include "decompiler/tidy/tidy_steps.h"

void DropUnusedLabels(LineList& lines)
{
    NameUse use(lines);
    for (std::string& line : lines) {
        if (StartsWith(line, "LABEL")) {
            // The label line holds its own name: emptying it leaves the name
            // in use only where another line holds it too. A label line that
            // stays as it reads changes no count.
            const std::string name(CharsFrom(line, 7));
            std::string kept = "LABEL " + name;
            if (!use.UsedBesidesOne(name)) {
                use.Remove(line);
                line.clear();
            } else if (line != kept) {
                use.Remove(line);
                line = std::move(kept);
                use.Add(line);
            }
        }
        if (std::string_view(line) == "UNKNOWN COMMAND") {
            use.Remove(line);
            line.clear();
        }
    }
}
