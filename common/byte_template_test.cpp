#include "common/byte_template.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(ReadByteTemplate, ReadsLiteralPairsAndSlots)
{
    const ByteTemplate read = ReadByteTemplate("A9xx8533A9yy853420431DB0zz");
    EXPECT_EQ(read.length, 13);
    const std::vector<std::size_t> slots = {1, 5, 12};
    for (std::size_t k = 0; k < read.length; ++k)
        EXPECT_EQ(read.isSlot[k], std::ranges::find(slots, k) != slots.end()) << k;
    EXPECT_EQ(read.literal[0], 0xA9);
    EXPECT_EQ(read.literal[9], 0x43);
    EXPECT_EQ(read.literal[11], 0xB0);
    EXPECT_EQ(read.literal[12], 0);
}

TEST(ReadByteTemplate, RefusesMalformedTemplates)
{
    const char* const malformed[] = {
        "",                           // no pair
        "A9x",                        // half a pair
        "A9##",                       // not a slot name
        "a920",                       // lower-case hex digit
        "A9xf",                       // a slot name with a hex letter
        "A9Xx",                       // upper-case slot letter
        "A9 0",                       // a space
        "A9xx8533A9yy853420431DB0zz60", // 14 pairs
    };
    for (const char* hex : malformed)
        EXPECT_THROW(ReadByteTemplate(hex), std::invalid_argument) << '"' << hex << '"';
}

TEST(Matches, NeedsEveryLiteralAndTheWholeTemplateInsideTheBytes)
{
    struct Case {
        const char* name;
        const char* hex;
        std::vector<std::uint8_t> bytes;
        std::size_t p;
        bool matches;
    };
    const std::vector<std::uint8_t> long13 = {0xA9, 1, 0x85, 0x33, 0xA9, 2, 0x85, 0x34, 0x20, 0x43, 0x1D, 0xB0, 3};
    std::vector<std::uint8_t> long13Wrong = long13;
    long13Wrong[10] = 0x1E;
    const Case cases[] = {
        {"slots take any byte", "A9xx20AE19", {0xA9, 0xFF, 0x20, 0xAE, 0x19}, 0, true},
        {"from a later position", "60", {0x00, 0x60}, 1, true},
        {"a literal differs", "A9xx20AE19", {0xA9, 0xFF, 0x20, 0xAE, 0x18}, 0, false},
        {"a literal beyond the first eight bytes", "A9xx8533A9yy853420431DB0zz", long13, 0, true},
        {"... differs", "A9xx8533A9yy853420431DB0zz", long13Wrong, 0, false},
        {"a slot cut off by the end", "C9xxD0yy", {0xC9, 0x01, 0xD0}, 0, false},
        {"a zero byte cut off by the end", "A900", {0xA9}, 0, false},
        {"at the end", "60", {0x60}, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Matches(ReadWindow(c.bytes, c.p), ReadByteTemplate(c.hex)), c.matches) << c.name;
}

TemplateTable TableOf(std::vector<std::string> hexes)
{
    std::vector<ByteTemplate> templates;
    for (const std::string& hex : hexes)
        templates.push_back(ReadByteTemplate(hex));
    return TemplateTable(std::move(templates));
}

TEST(TemplateTable, OffersTheTemplatesThatCanMatchEachFirstByteInTableOrder)
{
    const TemplateTable table = TableOf({"A9xx", "xx05", "A905", "C9"});
    const auto rows = [&table](std::uint8_t first) {
        const auto candidates = table.CandidatesFor(first);
        return std::vector<std::uint8_t>(candidates.begin(), candidates.end());
    };
    EXPECT_EQ(rows(0xA9), (std::vector<std::uint8_t>{0, 1, 2}));
    EXPECT_EQ(rows(0xC9), (std::vector<std::uint8_t>{1, 3}));
    EXPECT_EQ(rows(0x00), (std::vector<std::uint8_t>{1}));
}

TEST(TemplateTable, FindsTheFirstMatchInTableOrder)
{
    const TemplateTable table = TableOf({"A9xx20AE19", "A9xx", "xx05", "60"});
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::size_t p;
        std::optional<std::size_t> row;
    };
    const Case cases[] = {
        {{0xA9, 0x05, 0x20, 0xAE, 0x19}, 0, 0}, // the first, longer row wins
        {{0xA9, 0x05, 0x20, 0xAE}, 0, 1},       // the longer one is cut off
        {{0xA9, 0x05}, 0, 1},                   // a later row that would match too
        {{0x00, 0xC9, 0x05}, 1, 2},             // a slot as the first pair
        {{0x00, 0x60}, 1, 3},
        {{0x61, 0x05}, 0, 2},
        {{0x61, 0x06}, 0, std::nullopt},
        {{0xA9}, 0, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table.FirstMatchAt(c.bytes, c.p), c.row) << testing::PrintToString(c.bytes) << " at " << c.p;
}

} // namespace
