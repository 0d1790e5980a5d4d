#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>

#include "decompiler/decompile.h"
#include "testing/sample_object_file.h"
#include "testing/sample_direct_output.h"
#include "decompiler/tidy/tidy_lines.h"

namespace {

// Made-up direct output of about state.range(0) lines in all, jumps on about
// half of its code lines.
LineList JumpHeavyLines(const benchmark::State& state)
{
    const auto lines = static_cast<std::size_t>(state.range(0));
    return DirectOutputSample::Make(2024, {lines * 6 / 5, false});
}

void BM_TidyLines(benchmark::State& state)
{
    const LineList direct = JumpHeavyLines(state);
    for (auto _ : state) {
        state.PauseTiming();
        LineList lines = direct;
        state.ResumeTiming();
        TidyLines(lines);
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetComplexityN(static_cast<std::int64_t>(direct.size()));
    state.counters["lines"] = static_cast<double>(direct.size());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * direct.size()));
}

// One step of the pass, state.range(0), on what the steps before it made of
// the direct output of a realistic 64 KB object file.
void BM_TidyStep(benchmark::State& state)
{
    SampleOptions options;
    options.size = 64 * 1024;
    TidyText input = TracedLines(Decompile(GenerateObjectFile(options), false, false));
    const auto step = static_cast<std::size_t>(state.range(0));
    for (std::size_t before = 0; before < step; ++before)
        TIDY_STEPS[before].rewrite(input);
    for (auto _ : state) {
        state.PauseTiming();
        TidyText text = input;
        state.ResumeTiming();
        TIDY_STEPS[step].rewrite(text);
        benchmark::DoNotOptimize(text.lines.data());
    }
    state.counters["lines"] = static_cast<double>(input.lines.size());
}

}  // namespace

BENCHMARK(BM_TidyLines)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_TidyStep)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);
