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
// can match at a position by its first byte and one more.

inline constexpr auto BYTE_PATTERNS = []() consteval {
    std::array<BytePattern, PATTERNS.size()> compiled{};
    for (std::size_t i = 0; i < PATTERNS.size(); ++i)
        compiled[i] = CompilePattern(PATTERNS[i]);
    return compiled;
}();

// The templates that can match where the file holds byte b0 and, at a key
// position chosen for b0, byte v: those whose first pair accepts b0 and
// whose pair at the key position, if they have one, accepts v, in table
// order. Trying only those gives the same first match as trying all of
// them. The key position is where the templates that begin with b0 differ
// most: the routine's address after 20 (a call), the routine after A9 xx
// (a statement that loads its operand first). The first byte alone leaves
// dozens of templates, the pair a few. Where the buffer ends before the key
// position, v reads as 0, and the templates that need that byte fail the
// full test.
//
// Each first byte has a list for the key bytes that no template names and
// one for each key byte that one names; a table of 256 by 256 list numbers
// picks the list.
template <std::size_t ListCount, std::size_t EntryCount>
struct PrefixIndex {
    std::array<std::uint8_t, 256> keyAt{};
    std::array<std::uint8_t, 256 * 256> listOf{};
    std::array<std::uint16_t, ListCount + 1> listStart{};
    std::array<std::uint8_t, EntryCount> order{};

    constexpr std::span<const std::uint8_t> Candidates(std::uint8_t b0, std::uint8_t key) const
    {
        const std::size_t list = listOf[b0 * 256u + key];
        return {order.data() + listStart[list], order.data() + listStart[list + 1]};
    }
};

namespace compiled_patterns_detail {

constexpr bool PairAccepts(const BytePattern& pattern, std::size_t k, unsigned byte)
{
    return k >= pattern.length || !pattern.isLiteral[k] || pattern.literal[k] == byte;
}

// How many templates beginning with b0 a key byte at position k leaves at
// most: those that take any byte there, and the most that name one value.
constexpr std::size_t WorstListAt(unsigned b0, std::size_t k)
{
    std::array<std::size_t, 256> naming{};
    std::size_t takingAny = 0, worst = 0;
    for (const BytePattern& pattern : BYTE_PATTERNS) {
        if (!PairAccepts(pattern, 0, b0))
            continue;
        if (k < pattern.length && pattern.isLiteral[k])
            worst = std::max(worst, ++naming[pattern.literal[k]]);
        else
            ++takingAny;
    }
    return takingAny + worst;
}

inline constexpr auto KEY_AT = [] {
    std::array<std::uint8_t, 256> keyAt{};
    for (unsigned b0 = 0; b0 < 256; ++b0) {
        std::size_t best = 1;
        std::size_t bestWorst = WorstListAt(b0, best);
        for (std::size_t k = 2; k < MAX_PATTERN_BYTES && bestWorst > 1; ++k) {
            if (const std::size_t worst = WorstListAt(b0, k); worst < bestWorst) {
                best = k;
                bestWorst = worst;
            }
        }
        keyAt[b0] = static_cast<std::uint8_t>(best);
    }
    return keyAt;
}();

// For b0, v: whether some template that begins with b0 needs v as its key
// byte; then b0, v have a list of their own.
inline constexpr auto NAMED_KEYS = [] {
    std::array<std::array<bool, 256>, 256> named{};
    for (const BytePattern& pattern : BYTE_PATTERNS)
        for (unsigned b0 = 0; b0 < 256; ++b0)
            if (const std::size_t k = KEY_AT[b0]; PairAccepts(pattern, 0, b0) && k < pattern.length && pattern.isLiteral[k])
                named[b0][pattern.literal[k]] = true;
    return named;
}();

// A key byte that no template names after b0, standing for all of them.
constexpr std::optional<unsigned> UnnamedKey(unsigned b0)
{
    for (unsigned v = 0; v < 256; ++v)
        if (!NAMED_KEYS[b0][v])
            return v;
    return std::nullopt;
}

struct IndexSize {
    std::size_t lists = 0;
    std::size_t entries = 0;
};

constexpr bool CanMatch(const BytePattern& pattern, unsigned b0, unsigned key)
{
    return PairAccepts(pattern, 0, b0) && PairAccepts(pattern, KEY_AT[b0], key);
}

// Calls visit(b0, v) once for each list but the empty one: the key bytes
// named after b0, then one that no template names when some template takes
// it. List 0 is the empty list, of every other pair.
template <class Visit>
constexpr void ForEachList(Visit visit)
{
    for (unsigned b0 = 0; b0 < 256; ++b0) {
        for (unsigned v = 0; v < 256; ++v)
            if (NAMED_KEYS[b0][v])
                visit(b0, v);
        const auto unnamed = UnnamedKey(b0);
        if (unnamed && std::ranges::any_of(BYTE_PATTERNS, [&](const BytePattern& p) { return CanMatch(p, b0, *unnamed); }))
            visit(b0, *unnamed);
    }
}

constexpr IndexSize MeasureIndex()
{
    IndexSize size{1, 0};
    ForEachList([&size](unsigned b0, unsigned v) {
        ++size.lists;
        for (const BytePattern& pattern : BYTE_PATTERNS)
            size.entries += CanMatch(pattern, b0, v);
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
    index.keyAt = KEY_AT;
    std::size_t list = 1, next = 0;
    ForEachList([&](unsigned b0, unsigned v) {
        index.listStart[list] = static_cast<std::uint16_t>(next);
        for (std::size_t i = 0; i < BYTE_PATTERNS.size(); ++i)
            if (CanMatch(BYTE_PATTERNS[i], b0, v))
                index.order[next++] = static_cast<std::uint8_t>(i);
        const bool named = NAMED_KEYS[b0][v];
        for (unsigned key = 0; key < 256; ++key)
            if (key == v || (!named && !NAMED_KEYS[b0][key]))
                index.listOf[b0 * 256u + key] = static_cast<std::uint8_t>(list);
        ++list;
    });
    index.listStart[list] = static_cast<std::uint16_t>(next);
    return index;
}();
