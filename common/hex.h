#pragma once

#include <cstdint>
#include <string>

// Upper-case hexadecimal, padded with zeros to at least `width` digits and
// never cut: a value that needs more digits gets them.
inline void AppendHex(std::string& out, std::uint32_t value, int width)
{
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    char buffer[8];
    int count = 0;
    do {
        buffer[count++] = DIGITS[value & 0xF];
        value >>= 4;
    } while (value != 0);
    for (int pad = count; pad < width; ++pad)
        out += '0';
    while (count > 0)
        out += buffer[--count];
}

inline std::string Hex(std::uint32_t value, int width)
{
    std::string out;
    AppendHex(out, value, width);
    return out;
}
