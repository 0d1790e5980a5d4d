#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "common/line_list.h"

// Where the lines of a list stand by offset key (the first four characters
// of a line, or the whole line when it is shorter), so that a walk from top
// to bottom finds "the first line with this key" or "the first line below
// with this key" without searching.
//
// Only the keys that a step is going to ask for are indexed: a small table
// of them, each holding the first line of a chain through the lines with
// that key. A list has a line for every few bytes of code but a jump target
// for only some of them, so the table stays small and is probed where it is
// likely in the cache. A key that was not foreseen is looked for by a search
// of the list as it is then; the steps that use the index change no line's
// key where it searches.
class OffsetIndex {
public:
    OffsetIndex(const LineList& lines, std::span<const std::string_view> wanted);

    // The first line whose key is `target`. A target of more than four
    // characters matches no line.
    std::optional<std::size_t> First(std::string_view target) const;

    // The first line whose key is `target` that lies past line `after`.
    // Lines up to `after` are dropped for good, so that a walk pays for each
    // line once: a later call sees only what lies past every earlier `after`.
    std::optional<std::size_t> FirstAfter(std::string_view target, std::size_t after);

private:
    static constexpr std::uint32_t NONE = UINT32_MAX;
    static constexpr std::uint64_t FREE = UINT64_MAX; // no packed key reads so

    struct Slot {
        std::uint64_t key = FREE;
        std::uint32_t first = NONE;
        std::uint32_t unseen = NONE; // the first line of the chain not yet dropped
    };

    std::size_t Probe(std::uint64_t key) const;
    std::optional<std::size_t> SlotOf(std::string_view target) const;
    std::optional<std::size_t> Search(std::string_view target, std::size_t from) const;

    const LineList& lines_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> next_;
    int shift_ = 0;
};
