#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>

#include "bench/bench_samples.h"
#include "common/line_list.h"
#include "decompiler/decompile.h"

namespace {

void MeasureDecompile(benchmark::State& state, SampleFamily family, bool tidy)
{
    const QZByteArray file = SampleFile(state, family);
    // The text grows faster than the file where IFs stay open for long (the
    // jump-heavy family's indentation), and the time with it.
    state.counters["text_bytes"] = static_cast<double>(JoinLines(Decompile(file, false, tidy)).size());
    std::size_t lines = 0;
    for (auto _ : state) {
        const LineList output = Decompile(file, false, tidy);
        lines = output.size();
        benchmark::DoNotOptimize(output.data());
    }
    // Throughput counts the object file's bytes, not the text's, so the rate is per byte of input
    // whatever the text grows to.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
    state.counters["lines"] = static_cast<double>(lines);
}

void BM_DecompileRealistic(benchmark::State& state) { MeasureDecompile(state, SampleFamily::Realistic, true); }
void BM_DecompileJumpHeavy(benchmark::State& state) { MeasureDecompile(state, SampleFamily::JumpHeavy, true); }
void BM_DecompileRealisticDirect(benchmark::State& state) { MeasureDecompile(state, SampleFamily::Realistic, false); }
void BM_DecompileJumpHeavyDirect(benchmark::State& state) { MeasureDecompile(state, SampleFamily::JumpHeavy, false); }

} // namespace

BENCHMARK(BM_DecompileRealistic)->Arg(16 << 10)->Arg(64 << 10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecompileJumpHeavy)->Arg(16 << 10)->Arg(64 << 10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecompileRealisticDirect)->Arg(16 << 10)->Arg(64 << 10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecompileJumpHeavyDirect)->Arg(16 << 10)->Arg(64 << 10)->Unit(benchmark::kMicrosecond);
