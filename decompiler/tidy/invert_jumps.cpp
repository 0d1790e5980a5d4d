// Step 1, conditional jumps. Each conditional jump gets the opposite
// condition and loses its "GOTO 0xT"; the end-of-block line "T: ENDIF" goes
// in before the first line below the jump whose offset is T, or at the end of
// the list when there is none (a backward jump, or a target outside the
// listed code).
//
// The walk rewrites the lines where they stand and notes the ENDIF lines to
// put in, which go in at the end in one pass. Only jumps above a line can
// place an ENDIF before it, so by the time the walk reaches a line, the
// ENDIFs in front of it are all known. Targets are offsets of four digits or
// more, so an ENDIF goes in before a line only when its target is that
// line's offset, and carries that offset: the ENDIFs in front of a line are
// copies of one line, a count stands for them, and a later search for
// another offset finds none of them. An ENDIF line is neither a jump nor an
// IF CONTENTS line, so the walk has nothing to do at one.

#include <cstdint>
#include <list>

#include "decompiler/tidy/line_insertion.h"
#include "decompiler/tidy/line_text.h"
#include "decompiler/tidy/offset_index.h"
#include "decompiler/tidy/text_map.h"
#include "decompiler/tidy/tidy_steps.h"

namespace {

std::string EndifLine(std::string_view target)
{
    return std::string(target) + ": ENDIF";
}

// The ENDIF lines that found no target line below their jump, in list
// order. A later jump to one of their offsets finds the first of them with
// that offset, as a downward search would, and its ENDIF goes in before it.
class TrailingEndifs {
public:
    void Place(std::string_view target)
    {
        if (const auto first = firstByOffset_.find(target); first != firstByOffset_.end()) {
            first->second = lines_.insert(first->second, EndifLine(target));
            return;
        }
        const auto added = lines_.insert(lines_.end(), EndifLine(target));
        firstByOffset_.try_emplace(std::string(OffsetKey(*added)), added);
    }

    void AppendTo(std::vector<LineInsertion>& insertions, std::size_t end)
    {
        for (std::string& line : lines_)
            insertions.push_back({end, 1, std::move(line)});
    }

private:
    std::list<std::string> lines_;
    TextMap<std::list<std::string>::iterator> firstByOffset_;
};

bool IsConditionalJump(std::string_view line)
{
    return CharsAre(line, 7, "IF ") && Contains(line, "GOTO");
}

// The conditional jumps, and the targets that the walk is going to look
// for: theirs as they read before their conditions are inverted, which
// leaves the digits after "GOTO 0x" as they are. The walk rewrites a line
// only when it reaches it or the line after it, so these are the lines it
// meets as conditional jumps.
struct ConditionalJumps {
    std::vector<std::size_t> lines;
    std::vector<std::string_view> targets;

    explicit ConditionalJumps(const LineList& list)
    {
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (IsConditionalJump(list[i])) {
                lines.push_back(i);
                targets.push_back(JumpTarget(list[i]));
            }
        }
    }
};

// Items 1 and 2: a conditional jump "IF NOT c GOTO" becomes "IF c GOTO" and
// "IF c GOTO" becomes "IF NOT c GOTO".
void InvertCondition(std::string& line)
{
    if (CharsAre(line, 7, "IF NOT"))
        ReplaceAllIgnoringCase(line, " NOT", "");
    else
        ReplaceAllIgnoringCase(line, "IF ", "IF NOT ");
}

// Item 3: the two-byte test "IF HITBY" and the IF CONTENTS comparison right
// after it are one statement, IF HITBY and the character compared.
void MergeHitBy(std::string& previous, std::string& line)
{
    if (CharsFrom(previous, 7) == "IF HITBY" && CharsAre(line, 7, "IF CONTENTS")) {
        ReplaceAllIgnoringCase(line, "CONTENTS", "HITBY");
        previous.clear();
    }
}

} // namespace

void InvertConditionalJumps(LineList& lines)
{
    const ConditionalJumps jumps(lines);
    OffsetIndex byOffset(lines, jumps.targets);
    std::vector<std::uint32_t> endifsBefore(lines.size(), 0);
    std::vector<LineInsertion> endifs;
    endifs.reserve(jumps.lines.size());
    TrailingEndifs trailing;
    auto nextJump = jumps.lines.begin();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Taken before the walk can empty this line, as an IF HITBY merged
        // with the line after it.
        if (endifsBefore[i] > 0)
            endifs.push_back({i, endifsBefore[i], EndifLine(OffsetKey(lines[i]))});
        std::string& line = lines[i];
        if (nextJump != jumps.lines.end() && *nextJump == i) {
            ++nextJump;
            InvertCondition(line);
            const std::string target(JumpTarget(line));
            ReplaceAllIgnoringCase(line, " GOTO 0x" + target, "");
            if (const auto below = byOffset.FirstAfter(target, i))
                ++endifsBefore[*below];
            else
                trailing.Place(target);
        }
        // An ENDIF in front of this line stands between it and the line above.
        if (i > 0 && endifsBefore[i] == 0)
            MergeHitBy(lines[i - 1], line);
    }
    trailing.AppendTo(endifs, lines.size());
    InsertLines(lines, endifs);
}
