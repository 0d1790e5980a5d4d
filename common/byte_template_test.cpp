#include "common/byte_template.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/seeded_random.h"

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

TemplateIndex TableOf(std::vector<std::string> hexes)
{
    std::vector<ByteTemplate> templates;
    for (const std::string& hex : hexes)
        templates.push_back(ReadByteTemplate(hex));
    return TemplateIndex(std::move(templates));
}

TEST(TemplateIndex, FindsTheFirstMatchInTableOrder)
{
    const TemplateIndex table = TableOf({"A9xx20AE19", "A9xx", "xx05", "60"});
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

// The index must not change which template matches first: random bytes,
// drawn mostly from the literals so that templates match often and fail
// late, give what trying every template in table order gives. The table has
// calls told apart by their address, operands loaded before a call, a
// template that begins with a slot and one that shares its first two bytes
// with a longer one.
TEST(TemplateIndex, FindsWhatTryingEveryTemplateFinds)
{
    const std::vector<std::string> hexes = {
        "A9xx8533A9yy853420431DB0zz", "A9xx20131C", "A9xx4C131C", "A9xx8569", "A949D0xx", "20EA17",
        "20B31890xx", "20B318", "20yyxx", "xxC9", "B15849409158", "B15829BF9158", "A549", "60", "A9"};
    std::vector<ByteTemplate> templates;
    std::vector<std::uint8_t> alphabet;
    for (const std::string& hex : hexes) {
        templates.push_back(ReadByteTemplate(hex));
        for (std::size_t k = 0; k < templates.back().length; ++k)
            if (!templates.back().isSlot[k])
                alphabet.push_back(templates.back().literal[k]);
    }
    const TemplateIndex table(templates);
    SeededRandom random(777);
    std::vector<std::uint8_t> bytes(20000);
    for (std::uint8_t& byte : bytes)
        byte = random.Percent(20) ? random.Byte() : alphabet[random.Below(alphabet.size())];
    for (std::size_t p = 0; p < bytes.size(); ++p) {
        const ByteWindow window = ReadWindow(bytes, p);
        const auto expected = std::ranges::find_if(templates, [&](const ByteTemplate& t) { return Matches(window, t); });
        const std::optional<std::size_t> first =
            expected == templates.end() ? std::nullopt : std::optional<std::size_t>(expected - templates.begin());
        ASSERT_EQ(table.FirstMatchAt(bytes, p), first) << "at " << p;
    }
}

} // namespace
