// Step 5, labels in use and unknown commands. A label line is emptied and
// kept only if some line still contains its name: a label whose jumps all
// became ELSE, or that nothing names, is dropped. "UNKNOWN COMMAND" lines,
// two-byte sequences that stand for no statement, are emptied too. Lines
// emptied earlier in the walk no longer count as naming a label.

#include "decompiler/tidy/line_text.h"
#include "decompiler/tidy/name_use.h"
#include "decompiler/tidy/tidy_steps.h"

void DropUnusedLabels(LineList& lines)
{
    NameUse use(lines);
    for (std::string& line : lines) {
        if (line.starts_with("LABEL")) {
            const std::string name(CharsFrom(line, 7));
            use.Remove(line);
            line.clear();
            if (use.Used(name)) {
                line = "LABEL " + name;
                use.Add(line);
            }
        }
        if (line == "UNKNOWN COMMAND") {
            use.Remove(line);
            line.clear();
        }
    }
}
