/*
 * Checks FindCodeBlock against object files built with TestObjectFile, whose Action and Hits calls
 * write a type's header addresses. The table test fixes each rule that sets a block's start and
 * end. The other two tests change the load base and cut the header short, so that missing bytes
 * read as zero.
 */
#include "decompiler/code_block.h"

#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include "testing/test_object_file.h"

namespace {

constexpr std::uint32_t PLAIN = 0x5AC0;
constexpr std::uint32_t E = 0x4990;
// The ownHits of a type whose hits address is 0: 0 minus 0x5AC0, that is -0x5AC0.
constexpr std::int64_t NO_HITS = -static_cast<std::int64_t>(PLAIN);

// An expected action block; without a third argument the type has no hits routine.
CodeBlock Action(std::int64_t start, std::int64_t end, std::int64_t ownHits = NO_HITS)
{
    return {BlockKind::Action, start, end, ownHits};
}

// A hits-only block starts at the type's own hits offset, so ownHits equals start.
CodeBlock Hits(std::int64_t start, std::int64_t end)
{
    return {BlockKind::Hits, start, end, start};
}

// One table row: header writes addresses into a fresh file, and block is what type t should get,
// or nothing.
struct BlockCase {
    const char* name;
    std::function<void(TestObjectFile&)> header;
    int t;
    std::optional<CodeBlock> block;
};

TEST(FindCodeBlock, CutsTheCodeAreaByTheHeaderAddresses)
{
    // Type 1's action at 0x110 ends type 0's block at 0x10F, past type 0's own hits at 0x108.
    const auto example = [](TestObjectFile& f) {
        f.Action(0, PLAIN + 0xF0).Hits(0, PLAIN + 0x108).Action(1, PLAIN + 0x110);
    };
    const BlockCase cases[] = {
        {"action block running through its own hits routine", example, 0, Action(0xF0, 0x10F, 0x108)},
        {"the last block runs to the end of the file", example, 1, Action(0x110, 0x17F)},
        {"no addresses, no block", example, 2, std::nullopt},
        {"hits routine only",
         [](TestObjectFile& f) { f.Hits(4, PLAIN + 0x120); }, 4, Hits(0x120, 0x17F)},
        {"action address below the code area, hits routine valid",
         [](TestObjectFile& f) { f.Action(4, PLAIN + 0xEF).Hits(4, PLAIN + 0x120); }, 4, Hits(0x120, 0x17F)},
        {"a later non-zero action address below the code area still ends the block",
         [](TestObjectFile& f) { f.Action(0, PLAIN + 0xF0).Action(1, 0x0001); }, 0, Action(0xF0, 0x0001 - static_cast<std::int64_t>(PLAIN) - 1)},
        {"the first later non-zero action address counts, not the nearest",
         [](TestObjectFile& f) { f.Action(0, PLAIN + 0xF0).Action(2, PLAIN + 0x140).Action(3, PLAIN + 0x120); },
         0, Action(0xF0, 0x13F)},
        {"another type's hits routine ends the block",
         [](TestObjectFile& f) { f.Action(0, PLAIN + 0xF0).Hits(5, PLAIN + 0x120); }, 0, Action(0xF0, 0x11F)},
        {"so does type 31's",
         [](TestObjectFile& f) { f.Action(0, PLAIN + 0xF0).Hits(31, PLAIN + 0x130); }, 0, Action(0xF0, 0x12F)},
        {"a hits-only type's routine ends the block before it",
         [](TestObjectFile& f) { f.Action(0, PLAIN + 0xF0).Hits(1, PLAIN + 0x100).Action(2, PLAIN + 0x110); },
         0, Action(0xF0, 0xFF)},
        {"only the first type in type order whose hits routine lies inside counts",
         [](TestObjectFile& f) { f.Action(5, PLAIN + 0x100).Hits(1, PLAIN + 0x150).Hits(2, PLAIN + 0x120); },
         5, Action(0x100, 0x14F)},
        {"a hits routine at the block's start is no bound and stops the search",
         [](TestObjectFile& f) { f.Action(3, PLAIN + 0x100).Hits(0, PLAIN + 0x100).Hits(1, PLAIN + 0x120); },
         3, Action(0x100, 0x17F)},
        {"nor is one at the block's end",
         [](TestObjectFile& f) { f.Action(0, PLAIN + 0xF0).Action(1, PLAIN + 0x110).Hits(2, PLAIN + 0x10F); },
         0, Action(0xF0, 0x10F)},
        {"an end past the file is cut to its last byte",
         [](TestObjectFile& f) { f.Action(0, PLAIN + 0x100).Action(1, PLAIN + 0x300); }, 0, Action(0x100, 0x17F)},
        {"a start past the file gives an empty block",
         [](TestObjectFile& f) { f.Action(0, PLAIN + 0x200); }, 0, Action(0x200, 0x17F)},
        // Ends bounded by the addresses as written: type 1's hits routine
        // past the end of the file is found first and hides type 2's.
        {"the cut comes after both bounds",
         [](TestObjectFile& f) {
             // Type 1's action gives the end 0x2FF. Type 1's hits at 0x200 lies inside and cuts it
             // to 0x1FF before type 2's is looked at. The last byte, 0x17F, then wins.
             f.Action(0, PLAIN + 0xF0).Action(1, PLAIN + 0x300).Hits(1, PLAIN + 0x200).Hits(2, PLAIN + 0x120);
         },
         0, Action(0xF0, 0x17F)},
    };
    for (const BlockCase& c : cases) {
        // A fresh file per row, so one row's header writes never reach the next; open blocks end
        // at its last byte, 0x17F.
        TestObjectFile file(0x180);
        c.header(file);
        EXPECT_EQ(FindCodeBlock(file.Bytes(), PLAIN, c.t), c.block) << c.name;
    }
}

TEST(FindCodeBlock, MeasuresAddressesFromTheEditionsLoadBase)
{
    TestObjectFile file(0x180);
    file.Action(0, E + 0xF0).Hits(0, E + 0x100).Action(1, PLAIN + 0xF0);
    EXPECT_EQ(FindCodeBlock(file.Bytes(), E, 0), (CodeBlock{BlockKind::Action, 0xF0, 0x17F, 0x100}));
    // Under the plain base, E + 0xF0 and E + 0x100 lie below 0x5AC0 and so below the code area.
    EXPECT_EQ(FindCodeBlock(file.Bytes(), PLAIN, 0), std::nullopt);
    // Start is 0x5AC0 + 0xF0 - 0x4990 = 0x1220, past the file, so the block is empty; with no hits
    // address ownHits is -0x4990.
    EXPECT_EQ(FindCodeBlock(file.Bytes(), E, 1), Action(0x1220, 0x17F, -static_cast<std::int64_t>(E)));
}

TEST(FindCodeBlock, ReadsMissingHeaderBytesAsZero)
{
    TestObjectFile file(0xF0);
    file.Action(0, PLAIN + 0xF0).Action(1, PLAIN + 0x100).Hits(2, PLAIN + 0xF8);
    // The high bytes of type 0's hits address and all of type 2's are gone.
    file.CutTo(0x60);
    // Type 1's action would end the block at 0xFF, but the cut file's last byte, 0x5F, is lower.
    // The hits address keeps only its low byte, so its offset is negative.
    EXPECT_EQ(FindCodeBlock(file.Bytes(), PLAIN, 0), Action(0xF0, 0x5F));
    // Both of type 2's addresses read as 0, below the code area.
    EXPECT_EQ(FindCodeBlock(file.Bytes(), PLAIN, 2), std::nullopt);
    // An empty buffer reads every header byte as 0.
    EXPECT_EQ(FindCodeBlock({}, PLAIN, 0), std::nullopt);
}

} // namespace
