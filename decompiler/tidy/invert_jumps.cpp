// Step 1, conditional jumps. Each conditional jump gets the opposite
// condition and loses its "GOTO 0xT"; the end-of-block line "T: ENDIF" goes
// in before the first line below the jump whose offset is T, or at the end of
// the list when there is none (a backward jump, or a target outside the
// listed code).
//
// The walk builds the new list as it goes. Only jumps above a line can place
// an ENDIF before it, so by the time the walk reaches a line, the ENDIFs in
// front of it are all known. Targets are offsets of four digits or more, so
// an ENDIF goes in before a line only when its target is that line's offset,
// and carries that offset: the ENDIFs in front of a line are copies of one
// line, a count stands for them, and a later search for another offset finds
// none of them. An ENDIF line is neither a jump nor an IF CONTENTS line, so
// the walk has nothing to do at one.

#include <list>
#include <unordered_map>

#include "decompiler/tidy/line_index.h"
#include "decompiler/tidy/line_text.h"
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
        const auto key = PackedOffsetKey(target);
        const auto first = key ? firstByOffset_.find(*key) : firstByOffset_.end();
        if (first != firstByOffset_.end()) {
            first->second = lines_.insert(first->second, EndifLine(target));
            return;
        }
        const auto added = lines_.insert(lines_.end(), EndifLine(target));
        firstByOffset_.try_emplace(*PackedOffsetKey(OffsetKey(*added)), added);
    }

    void MoveTo(LineList& out)
    {
        for (std::string& line : lines_)
            out.push_back(std::move(line));
    }

private:
    std::list<std::string> lines_;
    std::unordered_map<std::uint64_t, std::list<std::string>::iterator> firstByOffset_;
};

// Items 1 and 2: a conditional jump "IF NOT c GOTO" becomes "IF c GOTO" and
// "IF c GOTO" becomes "IF NOT c GOTO". False for every other line.
bool InvertCondition(std::string& line)
{
    if (!Contains(line, "GOTO"))
        return false;
    if (CharsAre(line, 7, "IF NOT"))
        line = ReplaceAllIgnoringCase(line, " NOT", "");
    else if (CharsAre(line, 7, "IF "))
        line = ReplaceAllIgnoringCase(line, "IF ", "IF NOT ");
    else
        return false;
    return true;
}

// Item 3: the two-byte test "IF HITBY" and the IF CONTENTS comparison right
// after it are one statement, IF HITBY and the character compared.
void MergeHitBy(std::string& previous, std::string& line)
{
    if (CharsFrom(previous, 7) == "IF HITBY" && CharsAre(line, 7, "IF CONTENTS")) {
        line = ReplaceAllIgnoringCase(line, "CONTENTS", "HITBY");
        previous.clear();
    }
}

} // namespace

void InvertConditionalJumps(LineList& lines)
{
    LineIndex<std::uint64_t> byOffset(lines, [](std::string_view line) { return PackedOffsetKey(OffsetKey(line)); });
    std::vector<std::size_t> endifsBefore(lines.size(), 0);
    TrailingEndifs trailing;

    LineList out;
    out.reserve(lines.size() + lines.size() / 4);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out.insert(out.end(), endifsBefore[i], EndifLine(OffsetKey(lines[i])));
        std::string& line = lines[i];
        if (InvertCondition(line)) {
            const std::string target(JumpTarget(line));
            line = ReplaceAllIgnoringCase(line, " GOTO 0x" + target, "");
            const auto key = PackedOffsetKey(target);
            if (const auto below = key ? byOffset.FirstAfter(*key, i) : std::nullopt)
                ++endifsBefore[*below];
            else
                trailing.Place(target);
        }
        if (!out.empty())
            MergeHitBy(out.back(), line);
        out.push_back(std::move(line));
    }
    trailing.MoveTo(out);
    lines = std::move(out);
}
