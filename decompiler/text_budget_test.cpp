#include "decompiler/text_budget.h"

#include <gtest/gtest.h>

#include "decompiler/block_scan.h"
#include "decompiler/decompile.h"
#include "decompiler/tidy/tidy_lines.h"
#include "common/object_layout.h"
#include "testing/sample_object_file.h"
#include "testing/test_object_file.h"

namespace {

std::size_t JoinedSize(const LineList& lines)
{
    std::size_t size = 0;
    for (const std::string& line : lines)
        size += line.size() + 1;
    return size;
}

// The files of the 16-bit address range that give the most text, a block of
// nothing but backward branches, decode whole and exact within the budget.
TEST(TextBudget, TheLargestTextsOfValidFilesDecodeWhole)
{
    const LineList plain = Decompile(BackwardBranchFile(false, SixteenBitFileSize(false)), false, true);
    EXPECT_EQ(JoinedSize(plain), 221'500'794u);
    const LineList e = Decompile(BackwardBranchFile(true, SixteenBitFileSize(true)), true, true);
    EXPECT_GT(JoinedSize(e), 250'000'000u);
    EXPECT_LT(TextCost(e), TEXT_BUDGET / 3);
}

// Past the address range the tidied text grows with the square of the file:
// it is refused, while the direct text of the same file still decodes.
TEST(TextBudget, ATextThatWouldPassItIsRefused)
{
    const QZByteArray file = BackwardBranchFile(false, 100'000);
    EXPECT_THROW(Decompile(file, false, true), TextTooLarge);
    EXPECT_LT(TextCost(Decompile(file, false, false)), TEXT_BUDGET / 100);
}

// Within the address range too, when the blocks of several types overlap:
// 31 hits routines over one run of 4,126 branches, each back into the middle
// of the one before, where no line begins, so that every block nests all of
// them: 31 times one block's text, in a file of 16,744 bytes.
TEST(TextBudget, OverlappingBlocksOfASmallFileCanPassIt)
{
    constexpr std::size_t SIZE = 16'744;
    TestObjectFile file(SIZE);
    for (int t = 1; t < object_layout::TYPE_COUNT; ++t)
        file.Hits(t, object_layout::E_LOAD_BASE + object_layout::CODE_AREA);
    for (std::size_t at = object_layout::CODE_AREA; at < SIZE; at += 4)
        file.Code(at, {0xC9, 0x05, 0xD0, 0xFD});
    EXPECT_THROW(Decompile(file.Bytes(), true, true), TextTooLarge);
    EXPECT_LT(TextCost(Decompile(file.Bytes(), true, false)), TEXT_BUDGET / 50);
}

// The scan stops at the first line that takes the text past the budget.
TEST(TextBudget, TheScanStopsOnceTheTextPassesIt)
{
    const QZByteArray file = BackwardBranchFile(false, 4'000);
    const CodeBlock block{BlockKind::Action, 0xF0, 3'999, -1};
    LineList lines;
    std::size_t cost = TEXT_BUDGET - LINE_COST;
    EXPECT_THROW(ScanCodeBlock(file, 0x5AC0, block, lines, cost), TextTooLarge);
    EXPECT_EQ(lines.size(), 1u);

    lines.clear();
    cost = 0;
    ScanCodeBlock(file, 0x5AC0, block, lines, cost);
    EXPECT_EQ(lines.size(), (4'000u - 0xF0) / 4);
}

// Indentation, the step that can grow the text faster than the list, is
// weighed before any blank is added.
TEST(TextBudget, IndentationThatWouldPassItAddsNothing)
{
    LineList lines(40'000, "IF X"); // each nested in the one before
    const LineList before = lines;
    EXPECT_THROW(IndentAndSpace(lines), TextTooLarge);
    EXPECT_EQ(lines, before);
}

} // namespace
