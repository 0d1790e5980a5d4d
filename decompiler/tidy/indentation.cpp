// Step 8, indentation and spacing. Headings, NAME lines, the author line,
// label lines and separator lines stand at the left margin and reset the
// width to two blanks. Every other line is indented by the width, which
// grows by two after a line with "IF " and shrinks by two at a line with
// "ENDIF"; an ELSE line stands two blanks further out, at the level of its
// IF. Headings and label lines get an empty line before them.

#include <string_view>

#include "decompiler/tidy/line_insertion.h"
#include "decompiler/tidy/line_text.h"
#include "decompiler/tidy/tidy_steps.h"

namespace {

constexpr int STEP = 2;

bool AtLeftMargin(const std::string& line)
{
    return StartsWith(line, "DEFINE") || StartsWith(line, "NAME") || StartsWith(line, "Author") ||
           StartsWith(line, "LABEL") || StartsWith(line, "-");
}

bool SpacedOff(const std::string& line)
{
    return StartsWith(line, "DEFINE") || StartsWith(line, "LABEL");
}

// Which of the words that set the indentation a line contains, anywhere.
struct BlockWords {
    bool endif = false;    // "ENDIF": one level less from this line on
    bool elseWord = false; // "ELSE": this line one level out
    bool ifWord = false;   // "IF ": one level more after this line
};

// One pass over the line, where a search per word would read it three times.
BlockWords FindBlockWords(std::string_view line)
{
    BlockWords words;
    for (std::size_t at = 0; at < line.size(); ++at) {
        const std::string_view rest = line.substr(at);
        if (line[at] == 'E') {
            words.endif = words.endif || StartsWith(rest, "ENDIF");
            words.elseWord = words.elseWord || StartsWith(rest, "ELSE");
        } else if (line[at] == 'I') {
            words.ifWord = words.ifWord || StartsWith(rest, "IF ");
        }
    }
    return words;
}

void Indent(std::string& line, int& width)
{
    const BlockWords words = FindBlockWords(line);
    if (words.endif)
        width -= STEP;
    if (width > 0)
        line.insert(0, static_cast<std::size_t>(words.elseWord ? width - STEP : width), ' ');
    if (words.ifWord)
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
