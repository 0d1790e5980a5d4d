// Steps 2 and 3 of the tidy pass: jumps name labels, and jumps over the rest
// of an IF block become ELSE.

#include "decompiler/tidy/tidy_lines.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "decompiler/tidy/insert_before.h"
#include "decompiler/tidy/line_index.h"
#include "decompiler/tidy/line_text.h"

// Step 2, labels. Each line that still holds a "GOTO" (after step 1, the
// unconditional jumps) names a label, "Label" and its target T, and the label
// line "LABEL LabelT" goes in before the first line of the list whose offset
// key is T, or at the end when there is none, unless the line just before
// that place already is that label line. So several jumps to one target give
// one label line.
//
// A label line's key reads "LABE", which no jump aims at, and it holds a
// "GOTO" only when it goes at the end, named by the author line's free text:
// the walk meets those after the other lines.
void LabelJumpTargets(LineList& lines)
{
    // The jumps, and the targets the walk asks for: those of the jumps, and
    // those of the label lines that a target holding a "GOTO" makes, which
    // the walk meets as jumps too (each target is shorter than the one
    // before). Naming a target rewrites only the jump's own line, and leaves
    // its "GOTO", so these are the lines the walk meets as jumps.
    std::vector<std::size_t> jumps;
    std::vector<std::string> targets;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!Contains(lines[i], "GOTO"))
            continue;
        jumps.push_back(i);
        std::string_view target = JumpTarget(lines[i]);
        targets.emplace_back(target);
        for (std::string label; Contains(target, "GOTO");) {
            label = "LABEL Label" + std::string(target);
            target = JumpTarget(label);
            targets.emplace_back(target);
        }
    }
    LineIndex first(std::move(targets));
    for (std::size_t i = lines.size(); i-- > 0;)
        first.Record(OffsetKey(lines[i]), i);
    // The label before a line is the one for its key: one at most.
    std::vector<std::uint32_t> labelled(lines.size(), 0);
    LineList atEnd;
    const auto nameTarget = [&](std::string& line) {
        const std::string target(JumpTarget(line));
        ReplaceAllIgnoringCase(line, "0x" + target, "Label" + target);
        std::string label = "LABEL Label" + target;
        if (const auto place = first.Find(target)) {
            if (labelled[*place] == 0 && (*place == 0 || lines[*place - 1] != label))
                labelled[*place] = 1;
        } else if ((atEnd.empty() ? lines.back() : atEnd.back()) != label) {
            atEnd.push_back(std::move(label)); // the last use of `line`, which may lie in atEnd
        }
    };
    for (const std::size_t jump : jumps)
        nameTarget(lines[jump]);
    for (std::size_t k = 0; k < atEnd.size(); ++k)
        if (Contains(atEnd[k], "GOTO"))
            nameTarget(atEnd[k]);
    InsertBefore(
        lines, labelled, [](std::string_view line) { return "LABEL Label" + std::string(OffsetKey(line)); },
        std::move(atEnd));
}

// Step 3, ELSE. An unconditional jump right before an ENDIF ends the first
// branch of an inverted IF and jumps over the rest: when its label line lies
// below it, the jump line is emptied, the ENDIF becomes ELSE (keeping its
// four offset characters) and a plain "ENDIF" goes in before the label line.
// A backward jump keeps its line, and the ENDIF after it stays an ENDIF:
// turning it into ELSE would lose the loop that the jump makes.
void MakeElseBranches(LineList& lines)
{
    // The jumps right before an ENDIF, from the top down, with the label
    // names they give.
    std::vector<std::size_t> candidates;
    std::vector<std::string> wanted;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (CharsAre(lines[i], 7, "GOTO") && CharsAre(lines[i + 1], 7, "ENDIF")) {
            candidates.push_back(i);
            wanted.emplace_back(CharsFrom(lines[i], 12));
        }
    }
    // From the bottom up to the first of them, each with its label line
    // below the ENDIF. The lines this step rewrites lie above every search
    // that could meet them.
    LineIndex labels(std::move(wanted));
    std::vector<std::pair<std::size_t, std::size_t>> jumps;
    auto candidate = candidates.rbegin();
    for (std::size_t i = lines.size(); candidate != candidates.rend() && i-- > 0;) {
        if (i == *candidate) {
            if (const auto label = labels.Find(CharsFrom(lines[i], 12)))
                jumps.emplace_back(i, *label);
            ++candidate;
        }
        if (i + 1 < lines.size() && StartsWith(lines[i + 1], "LABEL "))
            labels.Record(CharsFrom(lines[i + 1], 7), i + 1);
    }
    std::ranges::reverse(jumps);
    std::vector<std::uint32_t> endifsBefore(lines.size(), 0);
    for (const auto& [jump, label] : jumps) {
        // An ENDIF that went in before the next line is no ELSE candidate.
        if (endifsBefore[jump + 1] > 0)
            continue;
        lines[jump].clear();
        lines[jump + 1] = std::string(CharsAt(lines[jump + 1], 1, 4)) + ": ELSE";
        ++endifsBefore[label];
    }
    InsertBefore(lines, endifsBefore, [](std::string_view) { return std::string("ENDIF"); });
}
