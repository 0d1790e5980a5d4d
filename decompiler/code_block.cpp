#include "decompiler/code_block.h"

#include <algorithm>

#include "common/object_layout.h"

namespace {

using namespace object_layout;

std::int64_t FileOffset(std::uint32_t address, std::uint32_t loadBase)
{
    return static_cast<std::int64_t>(address) - loadBase;
}

// The block runs up to the first later type with a non-zero action address,
// whatever that address is (one below the code area counts too), or else to
// the end of the file.
std::int64_t EndBeforeNextAction(const QZByteArray& buffer, std::uint32_t loadBase, int t)
{
    for (int u = t + 1; u < TYPE_COUNT; ++u)
        if (const std::uint32_t address = HeaderAddress(buffer, ACTION_LOW, u); address != 0)
            return FileOffset(address, loadBase) - 1;
    return static_cast<std::int64_t>(buffer.size()) - 1;
}

// The first other type whose hits routine begins inside the block ends it
// just before that routine; only the first such type, in type order, counts.
std::int64_t EndBeforeOtherHits(const QZByteArray& buffer, std::uint32_t loadBase, int t, std::int64_t start,
                                std::int64_t end)
{
    for (int u = 0; u < TYPE_COUNT; ++u) {
        if (u == t)
            continue;
        const std::int64_t hits = FileOffset(HeaderAddress(buffer, HITS_LOW, u), loadBase);
        if (hits >= start && hits <= end)
            return hits > start && hits < end ? hits - 1 : end;
    }
    return end;
}

} // namespace

std::optional<CodeBlock> FindCodeBlock(const QZByteArray& buffer, std::uint32_t loadBase, int t)
{
    const std::uint32_t codeArea = loadBase + CODE_AREA;
    const std::uint32_t action = HeaderAddress(buffer, ACTION_LOW, t);
    const std::uint32_t hits = HeaderAddress(buffer, HITS_LOW, t);

    CodeBlock block;
    block.ownHits = FileOffset(hits, loadBase);
    if (action >= codeArea) {
        block.kind = BlockKind::Action;
        block.start = FileOffset(action, loadBase);
    } else if (hits >= codeArea) {
        block.kind = BlockKind::Hits;
        block.start = block.ownHits;
    } else {
        return std::nullopt;
    }
    block.end = EndBeforeNextAction(buffer, loadBase, t);
    block.end = EndBeforeOtherHits(buffer, loadBase, t, block.start, block.end);
    block.end = std::min(block.end, static_cast<std::int64_t>(buffer.size()) - 1);
    return block;
}
