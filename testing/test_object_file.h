#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "common/byte_array.h"
#include "common/line_list.h"
#include "common/object_layout.h"
#include "common/text_form.h"

// Object files for the decompiler's tests, built field by field.
class TestObjectFile {
public:
    explicit TestObjectFile(std::size_t size) : bytes_(size, 0) {}

    TestObjectFile& Author(std::string_view field)
    {
        // The characters go in raw from offset 0 and no terminator is added, so a name shorter
        // than the field is followed by whatever the field already holds.
        return Code(0, field);
    }

    TestObjectFile& Action(int t, std::uint32_t address)
    {
        return Address(object_layout::ACTION_LOW, t, address);
    }

    TestObjectFile& Hits(int t, std::uint32_t address)
    {
        return Address(object_layout::HITS_LOW, t, address);
    }

    TestObjectFile& Flags(int t, std::uint8_t first, std::uint8_t second, std::uint8_t user)
    {
        // Each of the three flag bytes of type t sits in its own table, at that table's base plus
        // t.
        bytes_.at(object_layout::FIRST_FLAGS + t) = first;
        bytes_.at(object_layout::SECOND_FLAGS + t) = second;
        bytes_.at(object_layout::USER_FLAGS + t) = user;
        return *this;
    }

    TestObjectFile& Code(std::size_t offset, std::initializer_list<std::uint8_t> code)
    {
        for (const std::uint8_t byte : code)
            bytes_.at(offset++) = byte;
        return *this;
    }

    TestObjectFile& Code(std::size_t offset, std::string_view code)
    {
        for (const char byte : code)
            bytes_.at(offset++) = static_cast<std::uint8_t>(byte);
        return *this;
    }

    // Cuts the file, header included, to its first `size` bytes.
    TestObjectFile& CutTo(std::size_t size)
    {
        // Setters called after this can reach only the first `size` bytes.
        bytes_.resize(size);
        return *this;
    }

    const QZByteArray& Bytes() const { return bytes_; }

private:
    TestObjectFile& Address(std::size_t lowTable, int t, std::uint32_t address)
    {
        // For example, address 0x1234 for t = 3 puts 0x34 at lowTable + 3 and 0x12 at lowTable +
        // 0x23; the casts drop any bits above the sixteenth.
        bytes_.at(lowTable + t) = static_cast<std::uint8_t>(address & 0xFF);
        bytes_.at(lowTable + 0x20 + t) = static_cast<std::uint8_t>(address >> 8);
        return *this;
    }

    QZByteArray bytes_;
};

// The three lines that every type gets from the header.
inline LineList TypeLines(int t)
{
    return {SEPARATOR_LINE, "NAME Character" + std::to_string(t), "DEFINE TYPE"};
}

inline void AppendLines(LineList& lines, const LineList& more)
{
    lines.insert(lines.end(), more.begin(), more.end());
}

// Compares two line lists line by line, naming the first lines that differ.
inline void ExpectSameLines(const LineList& actual, const LineList& expected)
{
    // The shared prefix is checked first so that a failure names the first differing line;
    // ASSERT_EQ returns at once, so the size check runs only when the prefix matches.
    const std::size_t common = std::min(actual.size(), expected.size());
    for (std::size_t i = 0; i < common; ++i)
        ASSERT_EQ(actual[i], expected[i]) << "line " << i;
    // Here one list is longer, and the message shows the first line it has beyond the other.
    ASSERT_EQ(actual.size(), expected.size()) << "first extra line: "
                                              << (actual.size() > common ? actual[common] : expected[common]);
}
