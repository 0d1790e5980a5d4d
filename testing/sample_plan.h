#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "decompiler/decompile.h"
#include "decompiler/patterns.h"
#include "decompiler/templates.h"
#include "testing/seeded_random.h"

// The plan of a sample object file's code, before any byte is written: its
// routines, and the statements (templates of the table) that fill them.

struct SampleRoutine {
    int type = 0;
    BlockKind kind = BlockKind::Action;
    std::size_t start = 0;
    std::size_t length = 0;

    // Where the routine's closing END goes.
    std::size_t Last() const { return start + length - 1; }
};

// The number of bytes the template covers.
inline std::size_t PatternLength(std::uint8_t pattern)
{
    return Templates()[pattern].hex.length;
}

// Whether the template's text holds an operand of that form.
inline bool HasOperand(std::uint8_t pattern, OperandForm form)
{
    return std::ranges::any_of(Templates()[pattern].text, [form](const TextPiece& piece) {
        const auto* operand = std::get_if<Operand>(&piece);
        return operand != nullptr && operand->form == form;
    });
}

struct SampleStatement {
    std::uint8_t pattern = 0;
    std::size_t offset = 0;
    std::size_t routine = 0;
    // Where its branch or jump goes when the plan fixed it; otherwise a
    // target is drawn as its bytes are written.
    std::optional<std::size_t> target;

    std::size_t End() const { return offset + PatternLength(pattern); }
};

// The number of the template with this hex form.
consteval std::uint8_t PatternNumber(std::string_view hex)
{
    for (std::size_t i = 0; i < PATTERNS.size(); ++i)
        if (PATTERNS[i].hex == hex)
            return static_cast<std::uint8_t>(i);
    throw std::logic_error("no template has this hex form");
}

// A relative branch goes up to this far back or forward from the end of its
// statement.
inline constexpr std::size_t BRANCH_REACH_BACK = 128;
inline constexpr std::size_t BRANCH_REACH_FORWARD = 127;

inline constexpr std::uint8_t END_PATTERN = PatternNumber("60");

// A template of the pool no longer than `room` bytes, or END when none fits.
// `fitting` is scratch space, kept by the caller to spare an allocation.
inline std::uint8_t PickFitting(SeededRandom& random, std::span<const std::uint8_t> pool, std::size_t room,
                                std::vector<std::uint8_t>& fitting)
{
    fitting.clear();
    for (const std::uint8_t pattern : pool)
        if (PatternLength(pattern) <= room)
            fitting.push_back(pattern);
    return fitting.empty() ? END_PATTERN : fitting[random.Below(fitting.size())];
}
