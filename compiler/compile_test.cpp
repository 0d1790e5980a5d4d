#include "compiler/compile.h"

#include <gtest/gtest.h>

#include "decompiler/decompile.h"
#include "testing/sample_object_file.h"
#include "testing/test_object_file.h"

namespace {

struct RoundTripCase {
    SampleFamily family;
    bool eEdition;
    bool tidy;
};

TEST(CompileScript, DecodingTheCompiledTextGivesTheTextBack)
{
    for (const SampleFamily family : {SampleFamily::Realistic, SampleFamily::JumpHeavy})
        for (const bool eEdition : {false, true})
            for (const bool tidy : {false, true})
                for (const std::size_t size : {300u, 2000u, 16384u})
                    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
                        SampleOptions options;
                        options.seed = seed;
                        options.size = size;
                        options.eEdition = eEdition;
                        options.family = family;
                        const LineList text = Decompile(GenerateObjectFile(options), eEdition, tidy);
                        const CompileResult result = CompileScript(text, eEdition);
                        ASSERT_TRUE(result.errors.empty())
                            << (family == SampleFamily::Realistic ? "realistic" : "jump-heavy") << " e=" << eEdition
                            << " tidy=" << tidy << " size=" << size << " seed=" << seed << ": line "
                            << result.errors[0].line << ": " << result.errors[0].reason << "\n  "
                            << text[result.errors[0].line - 1];
                        ExpectSameLines(Decompile(result.file, eEdition, tidy), text);
                    }
}

} // namespace
