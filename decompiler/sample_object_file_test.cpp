/*
 * These tests check GenerateObjectFile. Each file must have the requested size and decode with no
 * fallback lines. Its jumps must land on statement starts, and its types must cover every mix of
 * routines. The same seed must give the same bytes, and excluded statements must be left out.
 * ExpectCleanDecode is the shared check, run over both families, both editions and three sizes.
 */
#include "decompiler/sample_object_file.h"

#include <algorithm>
#include <set>
#include <string_view>

#include <gtest/gtest.h>

#include "common/object_layout.h"
#include "decompiler/decompile.h"

namespace {

bool IsUpperHex(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789ABCDEF") == std::string_view::npos;
}

// An offset, ": " and a byte in two hexadecimal digits.
bool IsFallbackLine(std::string_view line)
{
    // A line such as "00F0: A9" puts the colon at index 4 or later and ends exactly two characters
    // after ": ", so the size is colon + 4.
    const std::size_t colon = line.find(": ");
    return colon >= 4 && colon != std::string_view::npos && line.size() == colon + 4 &&
           IsUpperHex(line.substr(0, colon)) && IsUpperHex(line.substr(colon + 2));
}

bool IsCodeLine(const std::string& line)
{
    // Only lines whose offset has exactly four digits count here; a 64 KiB file has no offsets
    // beyond FFFF, so none are missed.
    return line.size() > 6 && line[4] == ':';
}

// Every routine decodes statement by statement, and every jump and branch
// goes to the start of a statement.
void ExpectCleanDecode(const QZByteArray& file, bool eEdition)
{
    const LineList lines = Decompile(file, eEdition, false);
    std::set<std::string> offsets;
    std::size_t codeLines = 0;
    for (const std::string& line : lines) {
        ASSERT_FALSE(IsFallbackLine(line)) << line;
        if (IsCodeLine(line)) {
            offsets.insert(line.substr(0, line.find(':')));
            ++codeLines;
        }
    }
    // This needs more than one code line per 16 bytes: a 600-byte file must give at least 38.
    EXPECT_GT(codeLines, file.size() / 16);
    for (const std::string& line : lines) {
        if (const std::size_t jump = line.find("GOTO 0x"); jump != std::string::npos) {
            // The text after "GOTO 0x" must equal an offset taken from before a colon, so the
            // target must be written with the same digits and case as that offset.
            EXPECT_TRUE(offsets.count(line.substr(jump + 7))) << line;
        }
    }
}

TEST(GenerateObjectFile, MakesFilesThatDecodeStatementByStatement)
{
    for (const SampleFamily family : {SampleFamily::Realistic, SampleFamily::JumpHeavy})
        for (const bool eEdition : {false, true})
            for (const std::size_t size : {std::size_t{600}, std::size_t{16 * 1024}, std::size_t{64 * 1024}}) {
                SampleOptions options;
                // The seed differs by size and edition, but both families share it.
                options.seed = size + eEdition;
                options.size = size;
                options.eEdition = eEdition;
                options.family = family;
                SCOPED_TRACE(testing::Message() << "family " << static_cast<int>(family) << ", e edition "
                                                << eEdition << ", size " << size);
                const QZByteArray file = GenerateObjectFile(options);
                ASSERT_EQ(file.size(), size);
                ExpectCleanDecode(file, eEdition);
            }
}

TEST(GenerateObjectFile, GivesTheSameBytesForTheSameSeed)
{
    SampleOptions options;
    options.size = 4096;
    const QZByteArray first = GenerateObjectFile(options);
    EXPECT_EQ(GenerateObjectFile(options), first);
    options.seed = 2;
    EXPECT_NE(GenerateObjectFile(options), first);
}

TEST(GenerateObjectFile, GivesTypesOfEveryKind)
{
    SampleOptions options;
    options.size = 16 * 1024;
    const QZByteArray file = GenerateObjectFile(options);
    // A header address at or above the code area's load address counts as a routine, and a lower
    // one as none.
    const std::uint32_t codeArea = object_layout::PLAIN_LOAD_BASE + object_layout::CODE_AREA;
    int actionOnly = 0, both = 0, hitsOnly = 0, none = 0;
    for (int t = 0; t < object_layout::TYPE_COUNT; ++t) {
        const bool action = object_layout::HeaderAddress(file, object_layout::ACTION_LOW, t) >= codeArea;
        const bool hits = object_layout::HeaderAddress(file, object_layout::HITS_LOW, t) >= codeArea;
        (action ? (hits ? both : actionOnly) : (hits ? hitsOnly : none))++;
    }
    EXPECT_GT(actionOnly, 0);
    EXPECT_GT(both, 0);
    EXPECT_GT(hitsOnly, 0);
    EXPECT_GT(none, 0);
}

TEST(GenerateObjectFile, PutsAJumpEveryFewBytesInJumpHeavyFiles)
{
    SampleOptions options;
    options.size = 16 * 1024;
    options.family = SampleFamily::JumpHeavy;
    const LineList lines = Decompile(GenerateObjectFile(options), false, false);
    std::set<std::string> targets;
    for (const std::string& line : lines)
        if (const std::size_t jump = line.find("GOTO 0x"); jump != std::string::npos)
            targets.insert(line.substr(jump + 7));
    // These are distinct targets: a 16 KiB file needs more than 1024.
    EXPECT_GT(targets.size(), options.size / 16);
}

TEST(GenerateObjectFile, LeavesOutExcludedStatements)
{
    SampleOptions options;
    options.size = 16 * 1024;
    const auto mentionsKey = [](const LineList& lines) {
        return std::any_of(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.find(" KEY ") != std::string::npos; });
    };
    // The default file must mention KEY first, or its absence after exclusion would prove nothing.
    EXPECT_TRUE(mentionsKey(Decompile(GenerateObjectFile(options), false, false)));
    options.excludedStatements = {"KEY"};
    const QZByteArray file = GenerateObjectFile(options);
    EXPECT_FALSE(mentionsKey(Decompile(file, false, false)));
    // Leaving a statement out must not break decoding or jump targets.
    ExpectCleanDecode(file, false);
}

} // namespace
