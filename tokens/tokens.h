#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The keyword bytes of a token file. Byte 128 + i stands for TOKENS[i]. The
// order is part of the format, and the tokeniser tries the entries in this
// order: "ENDIF" comes before "END", so the first entry that fits at a place
// is also the longest.
inline constexpr std::uint8_t FIRST_KEYWORD_BYTE = 128;
inline constexpr std::size_t TOKEN_COUNT = 44;

inline constexpr std::array<std::string_view, TOKEN_COUNT> TOKENS = {
    "NAME",    "HITBY",    "LOOK(",  "DEFINE",  "CREATE(", "IF",      "MOVING",  "ELSE",   "ENDIF",
    "GOTO",    "NOT",      "KILLGORVIN", "CHANGE(", "END",  "SCORE(",  "SOUND(",  "FLIP",   "EFFECT(",
    "FLASH(",  "CHANCE(",  "KEY",    "One",     "Two",     "Four",    "TYPE",    "ACTION", "HITS",
    "MOVE(",   "STATE(",   "LABEL",  "EVENT(",  "CONTENTS", "Animate", "RED",    "GREEN",  "YELLOW",
    "BLUE",    "MAGENTA",  "CYAN",   "WHITE",   "WESTOF",  "SOUTHOF", "EASTOF",  "NORTHOF",
};

// The byte classes of a token file's body.
namespace token_bytes {
inline constexpr std::uint8_t LINE_END = 13;
inline constexpr std::uint8_t SPACE_BASE = 200;       // 200 + n: n leading spaces
inline constexpr int MAX_SPACES_PER_BYTE = 53;        // 253
inline constexpr std::uint8_t SECTION_END = 254;
inline constexpr int MAX_SECTIONS = 32;               // a reader stops after the 32nd
inline constexpr int ENDING_SECTIONS = 16;            // pairs (13, 254) closing every file

inline constexpr bool IsKeyword(std::uint8_t byte)
{
    return byte >= FIRST_KEYWORD_BYTE && byte < FIRST_KEYWORD_BYTE + TOKEN_COUNT;
}
inline constexpr bool IsSpaceByte(std::uint8_t byte)
{
    return byte >= SPACE_BASE && byte <= SPACE_BASE + MAX_SPACES_PER_BYTE;
}
} // namespace token_bytes
