#pragma once

#include <cstddef>
#include <cstdint>

#include "common/byte_array.h"

// An object file: a 240-byte header describing the 32 character types, then
// the 6502 code of their routines. Each header table holds one byte per type
// (type t at the table's offset + t); a 16-bit address keeps its low and high
// bytes in two tables 0x20 apart.
namespace object_layout {

inline constexpr int TYPE_COUNT = 32;

inline constexpr std::size_t ACTION_LOW = 0x10;
inline constexpr std::size_t ACTION_HIGH = 0x30;
inline constexpr std::size_t HITS_LOW = 0x50;
inline constexpr std::size_t HITS_HIGH = 0x70;
inline constexpr std::size_t FIRST_FLAGS = 0x90;
inline constexpr std::size_t SECOND_FLAGS = 0xB0;
inline constexpr std::size_t USER_FLAGS = 0xD0;
inline constexpr std::size_t CODE_AREA = 0xF0;

// Byte f of a file lies at run-time address load base + f.
inline constexpr std::uint32_t PLAIN_LOAD_BASE = 0x5AC0;
inline constexpr std::uint32_t E_LOAD_BASE = 0x4990;
inline constexpr std::uint32_t EDITION_DISTANCE = PLAIN_LOAD_BASE - E_LOAD_BASE;
// The header's 16-bit addresses reach no further.
inline constexpr std::uint32_t HIGHEST_ADDRESS = 0xFFFF;

inline constexpr std::uint32_t LoadBase(bool eEdition)
{
    return eEdition ? E_LOAD_BASE : PLAIN_LOAD_BASE;
}

// A header byte past the end of a short file reads as 0.
inline std::uint8_t HeaderByte(const QZByteArray& file, std::size_t offset)
{
    return offset < file.size() ? file[offset] : 0;
}

// The address whose low byte is at `lowTable` + t and high byte 0x20 further.
inline std::uint32_t HeaderAddress(const QZByteArray& file, std::size_t lowTable, int t)
{
    std::size_t low = lowTable + static_cast<std::size_t>(t);
    return HeaderByte(file, low) + 256u * HeaderByte(file, low + 0x20);
}

} // namespace object_layout
