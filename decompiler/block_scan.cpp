/*
 * Turns object code into text lines. AppendCodeLine decodes one statement through the compiled
 * template table, and ScanCodeBlock walks a block with it, inserting the hits heading and counting
 * text cost.
 */
#include "decompiler/block_scan.h"

#include <algorithm>

#include "decompiler/block_headings.h"
#include "decompiler/byte_pattern.h"
#include "decompiler/pattern_match.h"
#include "decompiler/text_budget.h"

std::size_t AppendCodeLine(const QZByteArray& buffer, std::size_t p, std::uint32_t loadBase, LineList& lines)
{
    const PatternTable& table = CompiledPatterns();
    // FirstMatchAt gives the first matching row in table order, and that row also indexes the
    // compiled pattern.
    if (const auto row = table.templates.FirstMatchAt(buffer, p)) {
        const BytePattern& pattern = table.patterns[*row];
        WriteTemplateLine(lines.emplace_back(), buffer, p, pattern, loadBase);
        return pattern.bytes.length;
    }
    lines.push_back(FallbackLine(p, buffer[p]));
    return 1;
}

void ScanCodeBlock(const QZByteArray& buffer, std::uint32_t loadBase, const CodeBlock& block, LineList& lines,
                   std::size_t& textCost)
{
    // Signed bounds are clipped to the buffer: an end past the file stops at its last byte, and a
    // negative start begins at offset 0.
    const std::int64_t last = std::min(block.end, static_cast<std::int64_t>(buffer.size()) - 1);
    std::int64_t p = std::max<std::int64_t>(block.start, 0);
    while (p <= last) {
        if (block.kind == BlockKind::Action && p == block.ownHits)
            textCost += LineCost(lines.emplace_back(HITS_HEADING));
        p += static_cast<std::int64_t>(AppendCodeLine(buffer, static_cast<std::size_t>(p), loadBase, lines));
        textCost += LineCost(lines.back());
        CheckTextCost(textCost);
    }
}
