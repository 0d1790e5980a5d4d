#pragma once

#include <cstddef>
#include <cstdint>

#include "common/byte_array.h"
#include "common/object_layout.h"

// Where the two bytes of a 16-bit address lie: side by side after a JMP or
// JSR opcode, in two tables 0x20 apart in the header.
struct AddressSlot {
    std::size_t low;
    std::size_t high;

    bool LiesInside(const QZByteArray& bytes) const { return low < bytes.size() && high < bytes.size(); }

    std::uint32_t ReadFrom(const QZByteArray& bytes) const { return bytes[low] + 256u * bytes[high]; }

    void WriteTo(QZByteArray& bytes, std::uint32_t address) const
    {
        bytes[low] = static_cast<std::uint8_t>(address);
        bytes[high] = static_cast<std::uint8_t>(address >> 8);
    }
};

// The same place in a file of the other edition: the e edition loads
// EDITION_DISTANCE lower than the plain one. Kept modulo 0x10000.
constexpr std::uint32_t AddressInOtherEdition(std::uint32_t address, bool eEdition)
{
    const std::uint32_t moved = eEdition ? address + object_layout::EDITION_DISTANCE
                                         : address - object_layout::EDITION_DISTANCE;
    return moved & 0xFFFF;
}
