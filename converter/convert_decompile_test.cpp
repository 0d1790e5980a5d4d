#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/byte_template.h"
#include "converter/conversions.h"
#include "converter/convert.h"
#include "decompiler/decompile.h"
#include "decompiler/patterns.h"
#include "testing/sample_object_file.h"
#include "testing/test_object_file.h"

namespace {

// The decompiler's templates that hold a run-time call of the other edition.
// The decompiler reads them in a file of either edition, but the converter
// only knows the calls of the file's own edition: the other edition's would
// be moved like a jump into the file's code.
std::vector<std::string> OtherEditionCalls(bool eEdition)
{
    std::vector<std::string> calls;
    for (const TemplateRow& pattern : PATTERNS) {
        const ByteTemplate template_ = ReadByteTemplate(pattern.hex);
        const auto isOtherEditionForm = [&](const ConversionRow& row) {
            return row.plain != row.e && template_ == ReadByteTemplate(eEdition ? row.plain : row.e);
        };
        if (std::ranges::any_of(CONVERSIONS, isOtherEditionForm))
            calls.emplace_back(pattern.hex);
    }
    return calls;
}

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
