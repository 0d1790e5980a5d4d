// Step 8, indentation and spacing. Headings, NAME lines, the author line,
// label lines and separator lines stand at the left margin and reset the
// width to two blanks. Every other line is indented by the width, which
// grows by two after a line with "IF " and shrinks by two at a line with
// "ENDIF"; an ELSE line stands two blanks further out, at the level of its
// IF. Headings and label lines get an empty line before them.

#include "decompiler/tidy/line_insertion.h"
#include "decompiler/tidy/line_text.h"
#include "decompiler/tidy/tidy_steps.h"

namespace {

constexpr int STEP = 2;

bool AtLeftMargin(const std::string& line)
{
    return line.starts_with("DEFINE") || line.starts_with("NAME") || line.starts_with("Author") ||
           line.starts_with("LABEL") || line.starts_with("-");
}

bool SpacedOff(const std::string& line)
{
    return line.starts_with("DEFINE") || line.starts_with("LABEL");
}

void Indent(std::string& line, int& width)
{
    if (Contains(line, "ENDIF"))
        width -= STEP;
    if (width > 0)
        line.insert(0, static_cast<std::size_t>(Contains(line, "ELSE") ? width - STEP : width), ' ');
    if (Contains(line, "IF "))
        width += STEP;
}

} // namespace

void IndentAndSpace(LineList& lines)
{
    std::vector<LineInsertion> spacing;
    int width = STEP;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string& line = lines[i];
        if (AtLeftMargin(line))
            width = STEP;
        else
            Indent(line, width);
        if (SpacedOff(line))
            spacing.push_back({i, 1, ""});
    }
    InsertLines(lines, spacing);
}
