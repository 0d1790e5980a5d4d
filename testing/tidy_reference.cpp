/*
 * Each step rewrites the list in place, and TidyLinesReference runs them in table order. Later
 * steps depend on earlier ones: MakeElseBranches looks for the LABEL lines that LabelJumpTargets
 * writes, and the offsets that the first three steps use to find targets are removed only by
 * StripOffsets. Lines to be dropped are cleared rather than erased, so indices stay put until
 * DropEmptyLines removes them.
 */
#include "testing/tidy_reference.h"

#include <algorithm>
#include <string>

#include "common/ascii_case.h"
#include "decompiler/tidy/line_tools.h"

// Named apart from the fast steps, which have the same names.
namespace literal {

void InvertConditionalJumps(LineList& lines)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The else keeps a line that was just rid of its NOT from matching "IF " and being
        // inverted back.
        if (Contains(lines[i], "GOTO") && Statement(lines[i]).starts_with("IF NOT")) {
            ReplaceAllIgnoringCase(lines[i], " NOT", "");
            PlaceEndif(lines, i);
        } else if (Contains(lines[i], "GOTO") && Statement(lines[i]).starts_with("IF ")) {
            ReplaceAllIgnoringCase(lines[i], "IF ", "IF NOT ");
            PlaceEndif(lines, i);
        }
        // An IF HITBY line followed by IF CONTENTS becomes one HITBY test on the second line; the
        // first is cleared, not erased.
        if (i > 0 && Statement(lines[i - 1]) == "IF HITBY" && Statement(lines[i]).starts_with("IF CONTENTS")) {
            ReplaceAllIgnoringCase(lines[i], "CONTENTS", "HITBY");
            lines[i - 1].clear();
        }
    }
}

void LabelJumpTargets(LineList& lines)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!Contains(lines[i], "GOTO"))
            continue;
        const std::string target(JumpTarget(lines[i]));
        // The label goes before the first line whose offset matches the target, or at the end when
        // none does, and is not added twice when it is already directly above.
        ReplaceAllIgnoringCase(lines[i], "0x" + target, "Label" + target);
        const std::string label = "LABEL Label" + target;
        std::size_t j = 0;
        while (j < lines.size() && OffsetKey(lines[j]) != target)
            ++j;
        if (j > 0 && lines[j - 1] == label)
            continue;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(j), label);
        // For example, a GOTO at index 5 whose target is at index 2: the label goes in at 2, the
        // GOTO moves to 6, and i becomes 6, so the loop resumes at 7 without visiting the GOTO
        // again.
        if (j <= i)
            ++i;
    }
}

void MakeElseBranches(LineList& lines)
{
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        // A GOTO right before an ENDIF jumps over what follows to a label: the pair becomes an
        // ELSE with the ENDIF's offset, and a new ENDIF goes in just before that label. With no
        // such label below, the pair is left as it is.
        if (!Statement(lines[i]).starts_with("GOTO") || !Statement(lines[i + 1]).starts_with("ENDIF"))
            continue;
        const std::string label = "LABEL " + std::string(JumpLabel(lines[i]));
        // Lines i and i + 1 are about to become empty and an ELSE line,
        // neither of which can be the label line.
        std::size_t k = i + 2;
        while (k < lines.size() && lines[k] != label)
            ++k;
        if (k == lines.size())
            continue;
        lines[i].clear();
        lines[i + 1] = std::string(OffsetKey(lines[i + 1])) + ": ELSE";
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(k), "ENDIF");
    }
}

void StripOffsets(LineList& lines)
{
    // A line counts as carrying an offset when its fifth character is a colon, and only its
    // statement is kept.
    for (std::string& line : lines)
        if (line.size() > 4 && line[4] == ':')
            line = std::string(Statement(line));
}

void DropUnusedLabels(LineList& lines)
{
    for (std::string& line : lines) {
        if (line.starts_with("LABEL")) {
            const std::string name(LabelName(line));
            // The label is cleared before the search so that the search over the whole list cannot
            // find the label itself.
            line.clear();
            if (std::ranges::any_of(lines, [&](const std::string& other) { return Contains(other, name); }))
                line = "LABEL " + name;
        }
        if (line == "UNKNOWN COMMAND")
            line.clear();
    }
}

void DropEmptyLines(LineList& lines)
{
    std::erase_if(lines, [](const std::string& line) { return line.empty(); });
}

void CloseOpenIfs(LineList& lines)
{
    std::size_t open = 0;
    std::size_t i = 0;
    while (i < lines.size()) {
        // A copy, because inserting and erasing below would invalidate a reference into the list.
        const std::string line = lines[i];
        if (line == "DEFINE TYPE")
            open = 0;
        if (line.starts_with("IF "))
            ++open;
        if (line.starts_with("ENDIF")) {
            if (open == 0) {
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
                // No ++i: the next line has moved into place i.
                continue;
            }
            --open;
        }
        // At a DEFINE, LABEL or "-" line, or at the last line, one ENDIF per open IF goes in
        // before that line. For example, with two IFs open at a LABEL at index 9, ENDIFs fill 9
        // and 10, the label moves to 11, and i steps past it to 12.
        if (line.starts_with("DEFINE") || line.starts_with("LABEL") || line.starts_with("-") || i + 1 == lines.size()) {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i), open, "ENDIF");
            i += open;
            open = 0;
        }
        ++i;
    }
}

void IndentAndSpace(LineList& lines)
{
    // Top-level lines reset the width to 2 and are not indented. An ENDIF lowers the width before
    // its own line is indented, an ELSE sits 2 left of the body, and a line containing "IF "
    // raises the width for the lines after it: "IF X", "Y", "ENDIF" become "  IF X", "    Y", "
    // ENDIF".
    int width = 2;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string& line = lines[i];
        if (line.starts_with("DEFINE") || line.starts_with("NAME") || line.starts_with("Author") ||
            line.starts_with("LABEL") || line.starts_with("-")) {
            width = 2;
        } else {
            if (Contains(line, "ENDIF"))
                width -= 2;
            if (width > 0)
                line.insert(0, static_cast<std::size_t>(Contains(line, "ELSE") ? width - 2 : width), ' ');
            if (Contains(line, "IF "))
                width += 2;
        }
        if (line.starts_with("DEFINE") || line.starts_with("LABEL")) {
            // A blank line goes in before each DEFINE and LABEL, and i moves past it.
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i), "");
            ++i;
        }
    }
}

} // namespace literal

const std::array<void (*)(LineList&), 8> TIDY_REFERENCE_STEPS = {
    literal::InvertConditionalJumps, literal::LabelJumpTargets, literal::MakeElseBranches,
    literal::StripOffsets,           literal::DropUnusedLabels, literal::DropEmptyLines,
    literal::CloseOpenIfs,           literal::IndentAndSpace,
};

void TidyLinesReference(LineList& lines)
{
    for (const auto step : TIDY_REFERENCE_STEPS)
        step(lines);
}

void PlaceEndif(LineList& lines, std::size_t i)
{
    const std::string target(JumpTarget(lines[i]));
    ReplaceAllIgnoringCase(lines[i], " GOTO 0x" + target, "");
    const std::string endif = target + ": ENDIF";
    // Only lines below i are searched, so a jump to an earlier offset gets its ENDIF at the end of
    // the list.
    for (std::size_t j = i + 1; j < lines.size(); ++j) {
        if (OffsetKey(lines[j]) == target) {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(j), endif);
            return;
        }
    }
    lines.push_back(endif);
}
