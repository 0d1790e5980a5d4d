#include <gtest/gtest.h>

#include "converter/convert.h"
#include "decompiler/decompile.h"
#include "testing/sample_object_file.h"
#include "testing/test_object_file.h"

namespace {

// A script converted to the other edition decompiles, with that edition's
// load base, to the very lines of the original. The generated header
// addresses are zero or inside the code area, every address stays below
// 0x10000 in both editions (files up to 0xA540 bytes), and the code makes
// only calls that the conversion table covers: none of the other edition's,
// and no KEY test, whose call the table lacks.
TEST(ConvertDecompile, ConvertedFilesDecompileToTheSameLines)
{
    std::uint64_t seed = 1;
    for (const SampleFamily family : {SampleFamily::Realistic, SampleFamily::JumpHeavy})
        for (const bool eEdition : {false, true})
            for (const std::size_t size : {std::size_t{300}, std::size_t{3000}, std::size_t{40000}}) {
                SCOPED_TRACE(testing::Message() << "family " << static_cast<int>(family) << ", from e "
                                                << eEdition << ", size " << size);
                const QZByteArray file = GenerateObjectFile({.seed = seed++,
                                                             .size = size,
                                                             .eEdition = eEdition,
                                                             .family = family,
                                                             .excludedStatements = {"KEY"},
                                                             .excludedTemplates = OtherEditionCalls(eEdition)});
                const QZByteArray converted = Convert(file, eEdition);
                for (const bool tidy : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "tidy " << tidy);
                    ASSERT_NO_FATAL_FAILURE(
                        ExpectSameLines(Decompile(converted, !eEdition, tidy), Decompile(file, eEdition, tidy)));
                }
            }
}

} // namespace
