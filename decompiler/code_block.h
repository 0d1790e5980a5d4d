#pragma once

#include <cstdint>
#include <optional>

#include "common/byte_array.h"

enum class BlockKind { Action, Hits };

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
