#include "converter/conversion_direction.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Whether some bytes could match both templates from the same place on.
bool CanMatchTogether(const ByteTemplate& a, const ByteTemplate& b)
{
    for (std::size_t k = 0; k < std::min(a.length, b.length); ++k)
        if (!a.isSlot[k] && !b.isSlot[k] && a.literal[k] != b.literal[k])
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
