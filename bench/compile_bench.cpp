#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>

#include "bench/bench_samples.h"
#include "common/line_list.h"
#include "compiler/compile.h"
#include "decompiler/decompile.h"

namespace {

// The text of the sample file is compiled.
void MeasureCompile(benchmark::State& state, SampleFamily family, bool tidy)
{
    const LineList text = Decompile(SampleFile(state, family), false, tidy);
    const std::size_t textBytes = JoinLines(text).size();
    for (auto _ : state) {
        const CompileResult result = CompileScript(text, false);
        if (!result.errors.empty())
            state.SkipWithError("the text does not compile");
        benchmark::DoNotOptimize(result.file.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * textBytes));
    state.counters["text_bytes"] = static_cast<double>(textBytes);
}

// Compiling includes decoding the file again to compare it with the text:
// each figure holds a Decompile of the same file and form.
void BM_CompileRealistic(benchmark::State& state) { MeasureCompile(state, SampleFamily::Realistic, true); }
void BM_CompileRealisticDirect(benchmark::State& state) { MeasureCompile(state, SampleFamily::Realistic, false); }
void BM_CompileJumpHeavy(benchmark::State& state) { MeasureCompile(state, SampleFamily::JumpHeavy, true); }
void BM_CompileJumpHeavyDirect(benchmark::State& state) { MeasureCompile(state, SampleFamily::JumpHeavy, false); }

} // namespace

BENCHMARK(BM_CompileRealistic)->Arg(16 << 10)->Arg(64 << 10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileRealisticDirect)->Arg(16 << 10)->Arg(64 << 10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileJumpHeavy)->Arg(16 << 10)->Arg(64 << 10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileJumpHeavyDirect)->Arg(16 << 10)->Arg(64 << 10)->Unit(benchmark::kMillisecond);
