#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>

#include "bench/bench_samples.h"
#include "common/line_list.h"
#include "common/object_layout.h"
#include "compiler/compile.h"
#include "decompiler/decompile.h"

namespace {

// The text of the sample file is compiled onto the file it came from, or
// from itself alone.
void MeasureCompile(benchmark::State& state, SampleFamily family, bool tidy, bool onto)
{
    const QZByteArray file = SampleFile(state, family);
    const LineList text = Decompile(file, false, tidy);
    const std::size_t textBytes = JoinLines(text).size();
    for (auto _ : state) {
        const CompileResult result = CompileScript(text, false, onto ? &file : nullptr);
        if (!result.errors.empty())
            state.SkipWithError("the text does not compile");
        benchmark::DoNotOptimize(result.file.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * textBytes));
    state.counters["text_bytes"] = static_cast<double>(textBytes);
}

// Compiling includes decoding the file again to compare it with the text,
// where it is not the file it was compiled onto: each figure of a text
// compiled alone holds a Decompile of the same file and form.
void BM_CompileOntoRealistic(benchmark::State& state) { MeasureCompile(state, SampleFamily::Realistic, true, true); }
void BM_CompileOntoRealisticDirect(benchmark::State& state)
{
    MeasureCompile(state, SampleFamily::Realistic, false, true);
}
void BM_CompileOntoJumpHeavy(benchmark::State& state) { MeasureCompile(state, SampleFamily::JumpHeavy, true, true); }
void BM_CompileAloneRealisticDirect(benchmark::State& state)
{
    MeasureCompile(state, SampleFamily::Realistic, false, false);
}
void BM_CompileAloneJumpHeavyDirect(benchmark::State& state)
{
    MeasureCompile(state, SampleFamily::JumpHeavy, false, false);
}

} // namespace

BENCHMARK(BM_CompileOntoRealistic)->Arg(16 << 10)->Arg(64 << 10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileOntoRealisticDirect)->Arg(16 << 10)->Arg(64 << 10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileOntoJumpHeavy)->Arg(16 << 10)->Arg(64 << 10)->Unit(benchmark::kMillisecond);
// From itself alone, a text is laid out from the code area on, and no
// further than address 0xFFFF: a plain file of 42,304 bytes at the most.
constexpr int LARGEST_LOADABLE = object_layout::HIGHEST_ADDRESS + 1 - object_layout::PLAIN_LOAD_BASE;
BENCHMARK(BM_CompileAloneRealisticDirect)->Arg(16 << 10)->Arg(LARGEST_LOADABLE)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileAloneJumpHeavyDirect)->Arg(16 << 10)->Arg(LARGEST_LOADABLE)->Unit(benchmark::kMillisecond);
