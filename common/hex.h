#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Upper-case hexadecimal, padded with zeros to at least `width` digits and
// never cut: a value that needs more digits gets them.
inline void AppendHex(std::string& out, std::uint32_t value, int width)
{
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    constexpr int MAX_DIGITS = 8;
    char digits[MAX_DIGITS];
    int first = MAX_DIGITS;
    do {
        digits[--first] = DIGITS[value & 0xF];
        value >>= 4;
    } while (value != 0);
    const int count = MAX_DIGITS - first;
    if (count < width)
        out.append(static_cast<std::size_t>(width - count), '0');
    out.append(digits + first, static_cast<std::size_t>(count));
}

// The value of an upper-case hexadecimal digit, or -1 for any other character.
constexpr int UpperHexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The value of upper-case hexadecimal digits, one to eight of them; nothing
// for any other text.
constexpr std::optional<std::uint32_t> ReadUpperHex(std::string_view digits)
{
    constexpr std::size_t MOST_DIGITS = 8;
    if (digits.empty() || digits.size() > MOST_DIGITS)
        return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : digits) {
        const int digit = UpperHexDigitValue(c);
        if (digit < 0)
            return std::nullopt;
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return value;
}

inline std::string Hex(std::uint32_t value, int width)
{
    std::string out;
    AppendHex(out, value, width);
    return out;
}
