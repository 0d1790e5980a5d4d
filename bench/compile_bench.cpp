#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>

#include "compiler/compile.h"
#include "decompiler/decompile.h"
#include "testing/sample_object_file.h"

namespace {

// state.range(0): the size in bytes of the object file whose text is
// compiled.
void MeasureCompile(benchmark::State& state, SampleFamily family, bool tidy)
{
    SampleOptions options;
    options.seed = 42;
    options.size = static_cast<std::size_t>(state.range(0));
    options.family = family;
    const LineList text = Decompile(GenerateObjectFile(options), false, tidy);
    std::size_t textBytes = 0;
    for (const std::string& line : text)
        textBytes += line.size() + 1;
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
