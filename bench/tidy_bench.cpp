#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>

#include "decompiler/tidy/sample_direct_output.h"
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

}  // namespace

BENCHMARK(BM_TidyLines)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
