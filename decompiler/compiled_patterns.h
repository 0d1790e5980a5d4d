#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "decompiler/byte_pattern.h"
#include "decompiler/patterns.h"

// PATTERNS compiled into byte patterns, and for each first byte the
// templates whose first pair accepts it, in table order. Trying only those
// at a position gives the same first match as trying all of them.

inline constexpr auto BYTE_PATTERNS = []() consteval {
    std::array<BytePattern, PATTERNS.size()> compiled{};
    for (std::size_t i = 0; i < PATTERNS.size(); ++i)
        compiled[i] = CompilePattern(PATTERNS[i]);
    return compiled;
}();

// Index by first byte: the candidates for byte b are
// order[start[b]] .. order[start[b + 1] - 1].
template <std::size_t CandidateCount>
struct FirstByteIndex {
    std::array<std::uint16_t, 257> start{};
    std::array<std::uint8_t, CandidateCount> order{};

    constexpr std::span<const std::uint8_t> Candidates(std::uint8_t first) const
    {
        return {order.data() + start[first], order.data() + start[first + 1u]};
    }
};

namespace compiled_patterns_detail {

constexpr bool FirstPairAccepts(const BytePattern& pattern, unsigned byte)
{
    return !pattern.isLiteral[0] || pattern.literal[0] == byte;
}

// A template whose first pair is a slot is a candidate for every byte.
constexpr std::size_t CountCandidates()
{
    std::size_t count = 0;
    for (const BytePattern& pattern : BYTE_PATTERNS)
        count += pattern.isLiteral[0] ? 1 : 256;
    return count;
}

static_assert(PATTERNS.size() <= 256, "pattern numbers are held in bytes");

} // namespace compiled_patterns_detail

inline constexpr auto PATTERN_INDEX = [] {
    using namespace compiled_patterns_detail;
    FirstByteIndex<CountCandidates()> index{};
    std::size_t next = 0;
    for (unsigned byte = 0; byte < 256; ++byte) {
        index.start[byte] = static_cast<std::uint16_t>(next);
        for (std::size_t i = 0; i < BYTE_PATTERNS.size(); ++i)
            if (FirstPairAccepts(BYTE_PATTERNS[i], byte))
                index.order[next++] = static_cast<std::uint8_t>(i);
    }
    index.start[256] = static_cast<std::uint16_t>(next);
    return index;
}();
