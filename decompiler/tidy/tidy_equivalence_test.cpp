// The fast pass against the literal one on made-up direct output (many small
// lists and a few large ones) and on what the decompiler writes for generated
// object files, from fixed seeds. Each step of the fast pass is run on what
// the literal pass made of the steps before it, so a difference is pinned to
// its step.

#include "decompiler/decompile.h"
#include "testing/sample_object_file.h"
#include "testing/sample_direct_output.h"
#include "testing/tidy_test_support.h"

namespace {

void ExpectSameSteps(const LineList& direct, std::uint32_t seed)
{
    LineList expected = direct;
    for (std::size_t step = 0; step < TIDY_STEPS.size(); ++step) {
        LineList actual = expected;
        TIDY_REFERENCE_STEPS[step](expected);
        FastStep(step, actual);
        ASSERT_TRUE(SameLines(expected, actual)) << "seed " << seed << ", " << TIDY_STEP_NAMES[step];
    }
    EXPECT_TRUE(SameLines(expected, Tidied(direct, TidyLines))) << "seed " << seed;
}

TEST(TidyEquivalence, SmallSamples)
{
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        const DirectOutputSample::Shape shape{20 + seed % 7 * 40, seed % 4 == 0};
        ExpectSameSteps(DirectOutputSample::Make(seed, shape), seed);
    }
}

TEST(TidyEquivalence, LargeSamples)
{
    for (std::uint32_t seed = 1001; seed <= 1003; ++seed)
        ExpectSameSteps(DirectOutputSample::Make(seed, {3000, seed == 1003}), seed);
}

// Small files, as the literal pass is quadratic: a few hundred lines each.
TEST(TidyEquivalence, DecompiledSampleFiles)
{
    for (const SampleFamily family : {SampleFamily::Realistic, SampleFamily::JumpHeavy}) {
        SCOPED_TRACE(testing::Message() << "family " << static_cast<int>(family));
        for (std::uint32_t seed = 1; seed <= 300; ++seed) {
            SampleOptions options;
            options.seed = seed;
            options.size = 300 + seed % 8 * 300;
            options.eEdition = seed % 3 == 0;
            options.family = family;
            ExpectSameSteps(Decompile(GenerateObjectFile(options), options.eEdition, false), seed);
        }
    }
}

} // namespace
