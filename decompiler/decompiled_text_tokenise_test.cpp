#include <algorithm>
#include <cstddef>
#include <string_view>

#include <gtest/gtest.h>

#include "common/object_layout.h"
#include "common/text_form.h"
#include "decompiler/decompile.h"
#include "testing/sample_object_file.h"
#include "testing/seeded_random.h"
#include "testing/test_object_file.h"
#include "tokens/detokenise.h"
#include "tokens/tokenise.h"

namespace {

// Packing decompiled text and expanding it again gives the same lines, then
// the empty sections of the token file's ending, as many as the expander's
// limit of 32 sections leaves room for.
LineList ExpectedExpansion(const LineList& lines)
{
    const auto separators = std::count_if(lines.begin() + 2, lines.end(), IsSeparatorLine);
    LineList expected = lines;
    for (std::ptrdiff_t i = 0; i < std::min<std::ptrdiff_t>(16, 32 - separators); ++i) {
        expected.emplace_back();
        expected.push_back(SEPARATOR_LINE);
    }
    return expected;
}

void ExpectLinesComeBack(const QZByteArray& file)
{
    for (const bool eEdition : {false, true})
        for (const bool tidy : {false, true}) {
            SCOPED_TRACE(testing::Message() << "e edition " << eEdition << ", tidy " << tidy);
            const LineList lines = Decompile(file, eEdition, tidy);
            ASSERT_NO_FATAL_FAILURE(ExpectSameLines(Detokenise(Tokenise(lines)), ExpectedExpansion(lines)));
        }
}

TEST(DecompiledTextTokenise, GeneratedFilesComeBackLineForLine)
{
    std::uint64_t seed = 1;
    for (const SampleFamily family : {SampleFamily::Realistic, SampleFamily::JumpHeavy})
        for (const bool eEdition : {false, true})
            for (const std::size_t size : {std::size_t{300}, std::size_t{3000}, std::size_t{40000}}) {
                SCOPED_TRACE(testing::Message() << "family " << static_cast<int>(family) << ", generated for e "
                                                << eEdition << ", size " << size);
                SampleOptions options;
                options.seed = seed++;
                options.size = size;
                options.eEdition = eEdition;
                options.family = family;
                ExpectLinesComeBack(GenerateObjectFile(options));
            }
}

// The author field holds up to 16 characters; the packer keeps a
// one-character name too.
TEST(DecompiledTextTokenise, AuthorNamesComeBack)
{
    for (const std::string_view field : {"\r", "X\r", " A B\r", "ABCDEFGHIJKLMNOP", "Au\tthor: \x80\x7F!\r"}) {
        SCOPED_TRACE(field);
        ExpectLinesComeBack(TestObjectFile(object_layout::CODE_AREA).Author(field).Bytes());
    }
}

// The one exception: the tidy pass labels a "GOTO 0x" wherever it stands,
// the author line included, and "Label" is three characters longer than
// "0x". A name of 14 or more characters holding one then no longer fits the
// 16-byte author field, and packing cuts it.
TEST(DecompiledTextTokenise, AuthorNameLengthenedByTheTidyPassIsCut)
{
    const QZByteArray file = TestObjectFile(object_layout::CODE_AREA).Author("GOTO 0x00F0ABCDE").Bytes();
    const LineList lines = Decompile(file, false, true);
    ASSERT_EQ(lines.front(), "Author: GOTO Label00F0ABCDE");
    LineList expected = ExpectedExpansion(lines);
    expected.front() = "Author: GOTO Label00F0AB";
    ExpectSameLines(Detokenise(Tokenise(lines)), expected);
}

// Random bytes, with about half the routine addresses pointing into the file
// so that blocks of random code, overlapping ones among them, are decoded.
QZByteArray RandomObjectFile(SeededRandom& random, std::size_t size, std::uint32_t loadBase)
{
    using namespace object_layout;
    QZByteArray file(size);
    for (std::uint8_t& byte : file)
        byte = random.Byte();
    if (size <= CODE_AREA)
        return file;
    for (std::size_t slot = 0; slot < 2 * TYPE_COUNT; ++slot) {
        if (random.Percent(50))
            continue;
        const std::size_t low = (slot < TYPE_COUNT ? ACTION_LOW : HITS_LOW) + slot % TYPE_COUNT;
        const std::uint32_t address = loadBase + CODE_AREA + random.Below(size - CODE_AREA);
        file[low] = static_cast<std::uint8_t>(address);
        file[low + 0x20] = static_cast<std::uint8_t>(address >> 8);
    }
    return file;
}

TEST(DecompiledTextTokenise, RandomBytesComeBackLineForLine)
{
    SeededRandom random(20261217);
    for (int trial = 0; trial < 60; ++trial) {
        const std::size_t size = random.Below(1500);
        const std::uint32_t loadBase = object_layout::LoadBase(trial % 2 == 1);
        SCOPED_TRACE(testing::Message() << "trial " << trial << ", size " << size);
        ExpectLinesComeBack(RandomObjectFile(random, size, loadBase));
    }
}

} // namespace
