/*
 * Times tokenising a generated script of about 16 KiB or 64 KiB and detokenising the token file
 * made from it. ScriptText starts from a fixed seed, so every run sees the same lines.
 * BM_Detokenise tokenises that script once before timing, so only Detokenise is measured.
 */
#include <benchmark/benchmark.h>

#include "testing/seeded_random.h"
#include "tokens/detokenise.h"
#include "tokens/tokenise.h"
#include "tokens/tokens.h"

namespace {

// A script of `bytes` characters or so: indented lines of keywords, names and
// numbers. It has no separator lines, since a reader stops after 32 sections.
LineList ScriptText(std::size_t bytes)
{
    SeededRandom random(7);
    auto pick = [&](int bound) { return static_cast<int>(random.Below(static_cast<std::size_t>(bound) + 1)); };
    LineList lines{"Author: Bench", std::string(40, '-')};
    std::size_t size = 0;
    while (size < bytes) {
        // Indent of 2 * pick(4) spaces, then one to four words, each a token, a separator and a
        // number.
        std::string line(2 * pick(4), ' ');
        for (int words = 1 + pick(3); words > 0; --words) {
            line += TOKENS[pick(TOKEN_COUNT - 1)];
            line += pick(1) ? " Character" : " ";
            line += std::to_string(pick(255));
        }
        // The +1 counts the line end; the loop stops at the first line that brings the total to
        // `bytes` or more, so the text runs slightly over.
        size += line.size() + 1;
        lines.push_back(std::move(line));
    }
    return lines;
}

void BM_Tokenise(benchmark::State& state)
{
    const LineList text = ScriptText(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Tokenise(text));
    // Throughput uses the requested size, not the generated text's exact length.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Tokenise)->Arg(16 << 10)->Arg(64 << 10);

void BM_Detokenise(benchmark::State& state)
{
    const QZByteArray file = Tokenise(ScriptText(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(Detokenise(file));
    // Counted in token-file bytes, which differ from the requested text size.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
}
BENCHMARK(BM_Detokenise)->Arg(16 << 10)->Arg(64 << 10);

} // namespace
