#include "converter/conversion_direction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

std::vector<std::uint8_t> RowsOf(const CandidateRows& candidates)
{
    return {candidates.begin(), candidates.end()};
}

TEST(IndexByFirstByte, ListsTheRowsThatCanMatchAtEachByteInTableOrder)
{
    const std::array templates = {ParseTemplate("A9##"), ParseTemplate("##05"), ParseTemplate("A905"),
                                  ParseTemplate("C9")};
    const FirstByteIndex index = IndexByFirstByte(templates);
    EXPECT_EQ(RowsOf(index[0xA9]), (std::vector<std::uint8_t>{0, 1, 2}));
    EXPECT_EQ(RowsOf(index[0xC9]), (std::vector<std::uint8_t>{1, 3}));
    EXPECT_EQ(RowsOf(index[0x00]), (std::vector<std::uint8_t>{1}));
}

// Whether some bytes could match both templates from the same place on.
bool CanMatchTogether(const ByteTemplate& a, const ByteTemplate& b)
{
    for (std::size_t k = 0; k < std::min(a.length, b.length); ++k)
        if (!a.IsWildcard(k) && !b.IsWildcard(k) && a.values[k] != b.values[k])
            return false;
    return true;
}

// The converter takes the first row that matches. Were an earlier row able
// to match where a later row's statement begins, whatever its operands and
// whatever follows, that statement could be cut up or mistaken. The table
// has no such pair, which the generated-file tests rely on.
TEST(ConversionTable, NoRowCanMatchWhereALaterRowsStatementBegins)
{
    for (bool fromEEdition : {false, true}) {
        const ConversionDirection direction = ReadConversions(fromEEdition);
        for (std::size_t later = 0; later < CONVERSION_COUNT; ++later)
            for (std::size_t earlier = 0; earlier < later; ++earlier)
                EXPECT_FALSE(CanMatchTogether(direction.search[earlier], direction.search[later]))
                    << "rows " << earlier + 1 << " and " << later + 1 << (fromEEdition ? ", e" : ", plain");
    }
}

} // namespace
