#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The words that operands are written as.

struct DirectionEntry {
    std::uint8_t value;
    std::string_view word;
};

// Directions as the run-time codes them for CREATE, searched in this order.
// "curr", the current place, is left out of the statement together with the
// comma before it.
inline constexpr std::array<DirectionEntry, 13> DIRECTIONS = {{
    {0x42, "curr"},
    {0x41, "W"},
    {0x43, "E"},
    {0x62, "S"},
    {0x22, "N"},
    {0xFF, "W"},
    {0x01, "E"},
    {0xE0, "N"},
    {0x20, "S"},
    {0x63, "SE"},
    {0x23, "NE"},
    {0x61, "SW"},
    {0x21, "NW"},
}};

inline constexpr std::string_view CURRENT_PLACE = "curr";

// Directions of MOVE, indexed by the operand's low three bits: the compass
// points, then forward, right, back and left.
inline constexpr std::array<std::string_view, 8> DIRECTION_LETTERS = {
    "E", "S", "W", "N", "F", "R", "B", "L",
};

// Colours of FLASH, indexed by the operand's low three bits.
inline constexpr std::array<std::string_view, 8> COLOURS = {
    "BLACK", "RED", "GREEN", "YELLOW", "BLUE", "MAGENTA", "CYAN", "WHITE",
};
