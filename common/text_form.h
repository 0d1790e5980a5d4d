#pragma once

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "common/byte_array.h"

// The text form shared by token files and decompiled object files: an author
// line, then sections divided by separator lines of 40 hyphen-minus
// characters.

inline constexpr std::string_view AUTHOR_PREFIX = "Author: ";
inline constexpr std::size_t SEPARATOR_LENGTH = 40;
inline const std::string SEPARATOR_LINE(SEPARATOR_LENGTH, '-');

// Both file kinds open with a 16-byte author field: the name runs up to the
// first carriage return or the end of the field.
inline constexpr std::size_t AUTHOR_FIELD_SIZE = 16;
inline constexpr std::uint8_t CARRIAGE_RETURN = 13;

// Whether a line, of 8-bit text or of the window's UTF-16, is a separator line.
inline constexpr auto IsSeparatorLine = [](const auto& line) {
    return std::size(line) == SEPARATOR_LENGTH && std::ranges::all_of(line, [](auto c) { return c == '-'; });
};

inline bool IsPrintableAscii(std::uint8_t byte)
{
    return byte >= 32 && byte <= 126;
}

// "Author: " and the printable bytes of the author field, read up to the
// first carriage return, byte 15 or the end of the data, whichever comes
// first. Other bytes are dropped and their neighbours close up.
inline std::string AuthorLine(const QZByteArray& data)
{
    std::string line(AUTHOR_PREFIX);
    for (std::size_t i = 0; i < AUTHOR_FIELD_SIZE && i < data.size() && data[i] != CARRIAGE_RETURN; ++i)
        if (IsPrintableAscii(data[i]))
            line += static_cast<char>(data[i]);
    return line;
}
