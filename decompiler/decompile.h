#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "common/byte_array.h"
#include "common/line_list.h"
#include "decompiler/templates.h"

// Decompiles an object file: the author line, then for each of the 32
// character types its header lines and, when it has code, its block's
// heading and code lines; with `tidy` set the list then goes through the
// tidy pass. `eEdition` selects the load base (0x4990 rather than 0x5AC0)
// and nothing else. Any bytes are accepted: a header byte past the end of a
// short file reads as 0, and no byte past the end is read. A text that would
// pass TEXT_BUDGET stops with TextTooLarge as soon as it does.
LineList Decompile(const QZByteArray& buffer, bool eEdition, bool tidy);

enum class BlockKind { Action, Hits };

// The direct text, with what the scan read at each of its lines, line for
// line, and the lines of each routine: what the way back keeps of a line it
// leaves as it was.
struct DirectRoutine {
    int type = 0;
    BlockKind kind = BlockKind::Action;
    std::vector<std::uint32_t> lines; // its code lines, by number from 0, in the order of the scan
};
struct DirectText {
    LineList lines;
    std::vector<ScannedCode> code;
    std::vector<DirectRoutine> routines; // in the order of the text, an empty block's included
};
DirectText DecompileDirect(const QZByteArray& buffer, bool eEdition);

// The stretch of the code area shown for one character type: from its action
// routine, or from its hits routine when it has no action routine, up to the
// next routine that begins after it. Offsets are signed: the end may lie
// below the start (an empty block), and the type's own hits offset is
// negative when it has no hits routine.
struct CodeBlock {
    BlockKind kind = BlockKind::Action;
    std::int64_t start = 0;
    std::int64_t end = 0; // inclusive
    std::int64_t ownHits = 0;

    bool operator==(const CodeBlock&) const = default;
};

// The code block of type t (0 to 31), or nothing when neither of its
// addresses lies in the code area. The end is found from the header's
// addresses as written and then cut to the last byte of the file.
std::optional<CodeBlock> FindCodeBlock(const QZByteArray& buffer, std::uint32_t loadBase, int t);

// Appends the code lines of one block, from its start while the position is
// not past its end (nor past the end of the buffer). A template that begins
// inside the block is written whole even when it reaches beyond the end. In
// an action block, "DEFINE HITS" goes before the line that begins at the
// type's own hits offset. Each line appended is added to `textCost`, the
// text's cost so far, and TextTooLarge stops the scan once it passes the
// budget. With `code`, what the scan read at each line is appended there.
void ScanCodeBlock(const QZByteArray& buffer, std::uint32_t loadBase, const CodeBlock& block, LineList& lines,
                   std::size_t& textCost, std::vector<ScannedCode>* code = nullptr);
