#include "decompiler/decompile.h"

#include "common/object_layout.h"
#include "common/text_form.h"
#include "decompiler/block_headings.h"
#include "decompiler/block_scan.h"
#include "decompiler/code_block.h"
#include "decompiler/text_budget.h"
#include "decompiler/tidy/tidy_lines.h"
#include "decompiler/type_header.h"

namespace {

// Room for the header lines and a line for every four bytes or so (a typical
// statement's length), and for the tidy pass's ENDIF, label and blank lines,
// about one for every four lines, so that the list seldom grows on the way.
constexpr std::size_t HEADER_LINES_ESTIMATE = 6 * object_layout::TYPE_COUNT;
constexpr std::size_t BYTES_PER_LINE_ESTIMATE = 4;

std::size_t LinesEstimate(std::size_t fileSize, bool tidy)
{
    const std::size_t direct = HEADER_LINES_ESTIMATE + fileSize / BYTES_PER_LINE_ESTIMATE;
    return tidy ? direct + direct / 4 : direct;
}

} // namespace

LineList Decompile(const QZByteArray& buffer, bool eEdition, bool tidy)
{
    const std::uint32_t loadBase = object_layout::LoadBase(eEdition);
    LineList lines;
    lines.reserve(LinesEstimate(buffer.size(), tidy));
    lines.push_back(AuthorLine(buffer));
    std::size_t textCost = 0; // of the lines before `counted`
    std::size_t counted = 0;
    for (int t = 0; t < object_layout::TYPE_COUNT; ++t) {
        AppendTypeHeader(buffer, t, lines);
        if (const auto block = FindCodeBlock(buffer, loadBase, t)) {
            lines.emplace_back(BlockHeading(block->kind));
            textCost += TextCost(lines, counted);
            ScanCodeBlock(buffer, loadBase, *block, lines, textCost);
            counted = lines.size();
        }
    }
    if (tidy)
        TidyLines(lines);
    return lines;
}
