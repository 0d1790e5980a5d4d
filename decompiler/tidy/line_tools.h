#pragma once

#include <algorithm>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/line_list.h"
#include "decompiler/tidy/tidy_lines.h"

// What the tidy pass works on lines with: their parts, an index of lines by
// key and the insertion of many lines at once.

// The parts of the lines the pass reads, counted from 0. A code line is its
// file offset, normally four upper-case hexadecimal digits, ": " and its
// statement ("0100: IF KEY GOTO 0x010D"); a label line is "LABEL " and the
// label's name. A part that begins past the end of a line is empty.

inline constexpr std::size_t OFFSET_KEY_LENGTH = 4;
inline constexpr std::size_t STATEMENT_START = 6;  // after "0100: "
inline constexpr std::size_t LABEL_NAME_START = 6; // after "LABEL "
inline constexpr std::string_view JUMP = "GOTO ";
inline constexpr std::string_view TARGET_MARK = "GOTO 0x"; // before the target of a direct line's jump

inline std::string_view From(std::string_view line, std::size_t start)
{
    return line.substr(std::min(start, line.size()));
}

inline bool Contains(std::string_view line, std::string_view text)
{
    return line.find(text) != std::string_view::npos;
}

// What a jump target is compared with: the first four characters of a line,
// or the whole line when it is shorter. A target of any other length than
// four therefore only matches a line that is exactly that target.
inline std::string_view OffsetKey(std::string_view line)
{
    return line.substr(0, OFFSET_KEY_LENGTH);
}

// Whether the line has an offset in front: ":" after four characters, as
// only code lines and the ENDIF and ELSE lines made in their place have. A
// code line with a five-digit offset has a digit there.
inline bool HasOffset(std::string_view line)
{
    return line.size() > OFFSET_KEY_LENGTH && line[OFFSET_KEY_LENGTH] == ':';
}

// A code line's statement, after its offset and ": ".
inline std::string_view Statement(std::string_view line)
{
    return From(line, STATEMENT_START);
}

// The label that the jump of a code line names ("0105: GOTO Label0100").
inline std::string_view JumpLabel(std::string_view line)
{
    return From(Statement(line), JUMP.size());
}

// The name of a label line.
inline std::string_view LabelName(std::string_view line)
{
    return From(line, LABEL_NAME_START);
}

// The target text of a jump: what follows "GOTO 0x" after the line's first
// "GOTO", normally four hexadecimal digits. Empty when the line holds no
// "GOTO".
inline std::string_view JumpTarget(std::string_view line)
{
    const std::size_t go = line.find("GOTO");
    return go == std::string_view::npos ? std::string_view() : From(line, go + TARGET_MARK.size());
}

// Lines by key: an offset key or any other text, such as a label name. The
// keys that a step is going to ask for are named up front, and only they are
// kept: a list has a line for every few bytes of code but a jump target for
// only some of them. A walk from the bottom of the list up records each line
// under its key, so that a key holds the nearest line below the walk that
// has it, and after the whole walk the first line of the list that has it.
class LineIndex {
public:
    // The keys asked for, in any order and each as often as it comes.
    explicit LineIndex(const std::vector<std::string>& keys);

    // Notes that `line` has `key`; a key nobody asked for is passed over.
    void Record(std::string_view key, std::size_t line);

    // The line recorded last for `key`, one of the keys asked for.
    std::optional<std::size_t> Find(std::string_view key) const;

private:
    static constexpr std::uint32_t NONE = UINT32_MAX;

    // Four upper-case hexadecimal digits, the key of nearly every line, by
    // their value, which is quicker to read than to hash; every other key by
    // its text. The line of each, or NONE. Most lines have an offset key that
    // nobody asked for: a set of the values asked for passes over those
    // without a look-up.
    std::bitset<0x10000> askedOffsets_;
    std::unordered_map<std::uint32_t, std::uint32_t> byOffset_;
    std::unordered_map<std::string, std::uint32_t> byOtherKey_;
};

// Puts in, before each line i, counts[i] copies of the line that
// made(lines[i]) gives, each taking line i's origin, and `atEnd` after the
// last line, at AT_END. The list grows once and each line moves at most
// once, from the end down; the lines above the first insertion stay where
// they are. The steps that add lines count them during their walk and put
// them in this way, all at once.
void InsertBefore(TidyText& text, const std::vector<std::uint32_t>& counts, std::string (*made)(std::string_view),
                  LineList atEnd = {});
