#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>

#include "common/byte_array.h"
#include "testing/sample_object_file.h"

// The made-up object file that a benchmark measures: state.range(0) is its
// size in bytes, and one seed serves every benchmark, so that their figures
// describe the same files.
inline QZByteArray SampleFile(const benchmark::State& state, SampleFamily family)
{
    SampleOptions options;
    options.seed = 42;
    options.size = static_cast<std::size_t>(state.range(0));
    options.family = family;
    return GenerateObjectFile(options);
}
