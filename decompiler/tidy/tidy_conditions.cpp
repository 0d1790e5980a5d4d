// The first step of the tidy pass: conditional jumps become IF blocks.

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

namespace {

// Step 1, conditional jumps. A conditional jump gets the opposite condition
// and loses its " GOTO 0xT"; the end-of-block line "T: ENDIF" goes in before
// the first line below the jump whose offset key is T, or at the end of the
// list when there is none (a backward jump, or a target outside the listed
// code). The two-byte test "IF HITBY" and an IF CONTENTS comparison right
// after it are one statement, such as IF HITBY Character5.

std::string EndifLine(std::string_view target)
{
    return std::string(target) + ": ENDIF";
}

// "IF NOT c GOTO 0xT" becomes "IF c", "IF c GOTO 0xT" becomes "IF NOT c";
// gives T.
std::string InvertJump(std::string& line)
{
    if (CharsAre(line, 7, "IF NOT"))
        ReplaceAllIgnoringCase(line, " NOT", "");
    else
        ReplaceAllIgnoringCase(line, "IF ", "IF NOT ");
    std::string target(JumpTarget(line));
    ReplaceAllIgnoringCase(line, " GOTO 0x" + target, "");
    return target;
}

void MergeHitBy(std::string& previous, std::string& line)
{
    if (CharsFrom(previous, 7) == "IF HITBY" && CharsAre(line, 7, "IF CONTENTS")) {
        ReplaceAllIgnoringCase(line, "CONTENTS", "HITBY");
        previous.clear();
    }
}

// The ENDIF lines of the jumps whose target has no line below them, in the
// order of the jumps. They go at the end of the list, where a later jump to
// a four-character target finds the first of them whose offset key is that
// target and puts its ENDIF in before it: so a count before each stands for
// those.
LineList TrailingEndifs(const std::vector<std::string>& targets)
{
    LineList appended;
    std::vector<std::uint32_t> before;
    LineIndex firstWithKey(targets);
    for (const std::string& target : targets) {
        if (const auto first = firstWithKey.Find(target)) {
            ++before[*first];
            continue;
        }
        appended.push_back(EndifLine(target));
        before.push_back(0);
        if (!firstWithKey.Find(OffsetKey(appended.back())))
            firstWithKey.Record(OffsetKey(appended.back()), appended.size() - 1);
    }
    InsertBefore(appended, before, [](std::string_view endif) { return EndifLine(OffsetKey(endif)); });
    return appended;
}

} // namespace

void InvertConditionalJumps(LineList& lines)
{
    // The jumps are rewritten first, which leaves their offset keys alone,
    // and then walked from the bottom up, so that the index holds the lines
    // below each.
    std::vector<std::pair<std::size_t, std::string>> jumps;
    std::vector<std::string> targets;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (CharsAre(lines[i], 7, "IF ") && Contains(lines[i], "GOTO")) {
            jumps.emplace_back(i, InvertJump(lines[i]));
            targets.push_back(jumps.back().second);
        }
    }
    LineIndex below(std::move(targets));
    std::vector<std::uint32_t> endifsBefore(lines.size(), 0);
    std::vector<std::string> unplaced;
    auto jump = jumps.rbegin();
    for (std::size_t i = lines.size(); i-- > 0;) {
        if (jump != jumps.rend() && jump->first == i) {
            if (const auto at = below.Find(jump->second))
                ++endifsBefore[*at];
            else
                unplaced.push_back(std::move(jump->second));
            ++jump;
        }
        below.Record(OffsetKey(lines[i]), i);
    }
    std::ranges::reverse(unplaced);
    InsertBefore(lines, endifsBefore, [](std::string_view line) { return EndifLine(OffsetKey(line)); },
                 TrailingEndifs(unplaced));
    // Merging changes no line that a search looks at, so it can wait until
    // the ENDIF lines, which stop a merge where they stand between, are in.
    for (std::size_t i = 1; i < lines.size(); ++i)
        MergeHitBy(lines[i - 1], lines[i]);
}
