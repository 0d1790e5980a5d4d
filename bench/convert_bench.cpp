#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>

#include "common/object_layout.h"
#include "converter/convert.h"
#include "testing/edition_pair_generator.h"

namespace {

// A whole object file of about state.range(0) bytes: statements of the
// conversion table, RTS, and JMP and JSR, as a compiled script holds them.
EditionPair ObjectFiles(const benchmark::State& state)
{
    EditionPairGenerator generator(42);
    return generator.Generate(static_cast<std::size_t>(state.range(0)) - object_layout::CODE_AREA);
}

void MeasureConvert(benchmark::State& state, bool eEdition)
{
    const EditionPair files = ObjectFiles(state);
    const QZByteArray& input = eEdition ? files.e : files.plain;
    for (auto _ : state)
        benchmark::DoNotOptimize(Convert(input, eEdition));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

void BM_ConvertPlainToE(benchmark::State& state) { MeasureConvert(state, false); }
void BM_ConvertEToPlain(benchmark::State& state) { MeasureConvert(state, true); }

} // namespace

BENCHMARK(BM_ConvertPlainToE)->Arg(16 << 10)->Arg(64 << 10);
BENCHMARK(BM_ConvertEToPlain)->Arg(16 << 10)->Arg(64 << 10);
