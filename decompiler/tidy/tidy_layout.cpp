// Steps 7 and 8 of the tidy pass: open IFs are closed, and the lines are
// indented and spaced.

#include "decompiler/tidy/tidy_lines.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "decompiler/text_budget.h"
#include "decompiler/tidy/insert_before.h"
#include "decompiler/tidy/line_text.h"

// Step 7, balancing. Counts the IFs that are open; "DEFINE TYPE" starts a new
// type with none. An ENDIF closes one, or goes when none is open. Before each
// heading, label line and separator line, and before the last line of the
// list, the open IFs are closed by as many "ENDIF" lines.
void CloseOpenIfs(LineList& lines)
{
    // The lines close up over the deleted ones as the walk goes, and the
    // closing lines go in once it is done.
    std::vector<std::uint32_t> closings(lines.size(), 0);
    std::size_t open = 0;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (LineIs(line, "DEFINE TYPE"))
            open = 0;
        if (StartsWith(line, "IF "))
            ++open;
        if (StartsWith(line, "ENDIF")) {
            if (open == 0)
                continue;
            --open;
        }
        // Only the current line is ever deleted, so the last line stays last.
        if (StartsWith(line, "DEFINE") || StartsWith(line, "LABEL") || StartsWith(line, "-") || i + 1 == lines.size()) {
            closings[kept] = static_cast<std::uint32_t>(open);
            open = 0;
        }
        if (kept != i)
            lines[kept] = std::move(lines[i]);
        ++kept;
    }
    lines.resize(kept);
    closings.resize(kept);
    InsertBefore(lines, closings, [](std::string_view) { return std::string("ENDIF"); });
}

// Step 8, indentation and spacing. Headings, NAME lines, the author line,
// label lines and separator lines stand at the left margin and reset the
// width to two blanks. Every other line is indented by the width, which
// grows by two after a line with "IF " and shrinks by two at a line with
// "ENDIF"; an ELSE line stands two blanks further out, at the level of its
// IF. Headings and label lines get an empty line before them.

namespace {

constexpr int INDENT_STEP = 2;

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

// The blanks the line goes in by, with the width it leaves for the next.
std::uint32_t IndentOf(std::string_view line, int& width)
{
    const BlockWords words = FindBlockWords(line);
    if (words.endif)
        width -= INDENT_STEP;
    const int blanks = width > 0 ? (words.elseWord ? width - INDENT_STEP : width) : 0;
    if (words.ifWord)
        width += INDENT_STEP;
    return static_cast<std::uint32_t>(blanks);
}

} // namespace

// Indentation is the one step whose text can grow faster than the list: each
// line's blanks are worked out first, and a text they would take past the
// budget is refused before any is added.
void IndentAndSpace(LineList& lines)
{
    std::vector<std::uint32_t> blanks(lines.size(), 0);
    std::vector<std::uint32_t> spacing(lines.size(), 0);
    std::size_t cost = 0;
    int width = INDENT_STEP;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (StartsWith(line, "DEFINE") || StartsWith(line, "NAME") || StartsWith(line, "Author") ||
            StartsWith(line, "LABEL") || StartsWith(line, "-"))
            width = INDENT_STEP;
        else
            blanks[i] = IndentOf(line, width);
        if (StartsWith(line, "DEFINE") || StartsWith(line, "LABEL"))
            spacing[i] = 1;
        cost += LineCost(line) + blanks[i] + spacing[i] * LINE_COST;
    }
    CheckTextCost(cost);
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (blanks[i] > 0)
            lines[i].insert(0, blanks[i], ' ');
    InsertBefore(lines, spacing, [](std::string_view) { return std::string(); });
}
