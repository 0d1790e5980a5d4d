#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/byte_array.h"

// Object files made up for tests and benchmarks: a full header and code built
// from the template table, so that every routine decodes statement by
// statement. The same options always give the same bytes.

enum class SampleFamily {
    // Types with and without routines, some with hits routines, some with
    // hits routines only; random statements with sensible operands, relative
    // branches forward and back inside their routine, jumps and calls to
    // statement starts, every routine ending in END.
    Realistic,
    // The same layout with a jump or conditional branch every few bytes, to
    // targets all over the file.
    JumpHeavy,
};

struct SampleOptions {
    std::uint64_t seed = 1;
    // The file's length. Routines share the code area, and all of them begin
    // within the reach of a 16-bit address: in a file larger than that, the
    // last routine takes the rest.
    std::size_t size = 16 * 1024;
    bool eEdition = false;
    SampleFamily family = SampleFamily::Realistic;
    // No statement whose text template contains one of these is generated,
    // except END, which closes every routine.
    std::vector<std::string> excludedStatements;
};

QZByteArray GenerateObjectFile(const SampleOptions& options);
