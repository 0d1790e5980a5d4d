#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>

#include "converter/convert.h"
#include "testing/edition_pair_generator.h"

namespace {

// Names the first differing offset instead of printing two whole files.
testing::AssertionResult SameBytes(const QZByteArray& actual, const QZByteArray& expected)
{
    const auto difference = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    if (difference.first == actual.end() && difference.second == expected.end())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "lengths " << actual.size() << " and " << expected.size()
                                       << ", first difference at offset "
                                       << static_cast<std::size_t>(difference.first - actual.begin());
}

// The same script compiled for each edition: converting either file gives
// the other, so converting there and back gives the first file again.
TEST(ConvertGeneratedFiles, ConvertsEachEditionIntoTheOtherAndBack)
{
    EditionPairGenerator generator(20240611);
    for (std::size_t codeBytes = 0; codeBytes < 2000; codeBytes += 7) {
        SCOPED_TRACE(codeBytes);
        const EditionPair files = generator.Generate(codeBytes);
        const QZByteArray e = Convert(files.plain, false);
        ASSERT_TRUE(SameBytes(e, files.e));
        ASSERT_TRUE(SameBytes(Convert(e, true), files.plain));
    }
}

} // namespace
