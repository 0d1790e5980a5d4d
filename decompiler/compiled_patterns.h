#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "decompiler/byte_pattern.h"
#include "decompiler/patterns.h"

// PATTERNS compiled into byte patterns, and an index of the templates that
// can match at a position by its first two bytes.

inline constexpr auto BYTE_PATTERNS = []() consteval {
    std::array<BytePattern, PATTERNS.size()> compiled{};
    for (std::size_t i = 0; i < PATTERNS.size(); ++i)
        compiled[i] = CompilePattern(PATTERNS[i]);
    return compiled;
}();

// The templates that can match where the file holds bytes b0, b1: those
// whose first pair accepts b0 and whose second pair, if they have one,
// accepts b1, in table order. Trying only those gives the same first match
// as trying all of them, and at most a few remain for any two bytes, where
// the first byte alone leaves dozens (every call of a run-time routine
// begins with 20). Where the buffer ends after b0, b1 reads as 0 and the
// templates that need a second byte fail the full test.
//
// Each first byte has a list for the second bytes that no template names
// and one for each second byte that one names; a table of 256 by 256 list
// numbers picks the list.
template <std::size_t ListCount, std::size_t EntryCount>
struct PrefixIndex {
    std::array<std::uint8_t, 256 * 256> listOf{};
    std::array<std::uint16_t, ListCount + 1> listStart{};
    std::array<std::uint8_t, EntryCount> order{};

    constexpr std::span<const std::uint8_t> Candidates(std::uint8_t b0, std::uint8_t b1) const
    {
        const std::size_t list = listOf[b0 * 256u + b1];
        return {order.data() + listStart[list], order.data() + listStart[list + 1]};
    }
};

namespace compiled_patterns_detail {

constexpr bool PairAccepts(const BytePattern& pattern, std::size_t k, unsigned byte)
{
    return k >= pattern.length || !pattern.isLiteral[k] || pattern.literal[k] == byte;
}

// For b0, b1: whether some template that begins with b0 needs b1 as its
// second byte; then b0, b1 have a list of their own.
inline constexpr auto NAMED_SECOND_BYTES = [] {
    std::array<std::array<bool, 256>, 256> named{};
    for (const BytePattern& pattern : BYTE_PATTERNS)
        if (pattern.length > 1 && pattern.isLiteral[1])
            for (unsigned b0 = 0; b0 < 256; ++b0)
                named[b0][pattern.literal[1]] = named[b0][pattern.literal[1]] || PairAccepts(pattern, 0, b0);
    return named;
}();

// A second byte that no template names after b0, standing for all of them.
constexpr std::optional<unsigned> UnnamedSecondByte(unsigned b0)
{
    for (unsigned b1 = 0; b1 < 256; ++b1)
        if (!NAMED_SECOND_BYTES[b0][b1])
            return b1;
    return std::nullopt;
}

struct IndexSize {
    std::size_t lists = 0;
    std::size_t entries = 0;
};

constexpr bool CanMatch(const BytePattern& pattern, unsigned b0, unsigned b1)
{
    return PairAccepts(pattern, 0, b0) && PairAccepts(pattern, 1, b1);
}

// Calls visit(b0, b1) once for each list but the empty one: the second bytes
// named after b0, then one that no template names when some template
// takes it. List 0 is the empty list, of every other pair of bytes.
template <class Visit>
constexpr void ForEachList(Visit visit)
{
    for (unsigned b0 = 0; b0 < 256; ++b0) {
        for (unsigned b1 = 0; b1 < 256; ++b1)
            if (NAMED_SECOND_BYTES[b0][b1])
                visit(b0, b1);
        const auto unnamed = UnnamedSecondByte(b0);
        if (unnamed && std::ranges::any_of(BYTE_PATTERNS, [&](const BytePattern& p) { return CanMatch(p, b0, *unnamed); }))
            visit(b0, *unnamed);
    }
}

constexpr IndexSize MeasureIndex()
{
    IndexSize size{1, 0};
    ForEachList([&size](unsigned b0, unsigned b1) {
        ++size.lists;
        for (const BytePattern& pattern : BYTE_PATTERNS)
            size.entries += CanMatch(pattern, b0, b1);
    });
    return size;
}

static_assert(PATTERNS.size() <= 256, "pattern numbers are held in bytes");
static_assert(MeasureIndex().lists <= 256, "list numbers are held in bytes");

} // namespace compiled_patterns_detail

inline constexpr auto PATTERN_INDEX = [] {
    using namespace compiled_patterns_detail;
    constexpr IndexSize SIZE = MeasureIndex();
    PrefixIndex<SIZE.lists, SIZE.entries> index{};
    std::size_t list = 1, next = 0;
    ForEachList([&](unsigned b0, unsigned b1) {
        index.listStart[list] = static_cast<std::uint16_t>(next);
        for (std::size_t i = 0; i < BYTE_PATTERNS.size(); ++i)
            if (CanMatch(BYTE_PATTERNS[i], b0, b1))
                index.order[next++] = static_cast<std::uint8_t>(i);
        const bool named = NAMED_SECOND_BYTES[b0][b1];
        for (unsigned second = 0; second < 256; ++second)
            if (second == b1 || (!named && !NAMED_SECOND_BYTES[b0][second]))
                index.listOf[b0 * 256u + second] = static_cast<std::uint8_t>(list);
        ++list;
    });
    index.listStart[list] = static_cast<std::uint16_t>(next);
    return index;
}();
