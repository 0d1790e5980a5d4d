#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "common/byte_array.h"

inline constexpr std::size_t LONGEST_TEMPLATE = 13;

// The first eight bytes of a template, or of the input, as one word, so that
// most templates that do not match are told apart in one comparison.
inline constexpr std::size_t HEAD_BYTES = sizeof(std::uint64_t);
using HeadWord = std::uint64_t;

// A conversion template read into bytes. Where the mask is 0xFF the byte must
// equal the value; where it is 0 the byte is a wildcard and the value is 0.
struct ByteTemplate {
    std::array<std::uint8_t, LONGEST_TEMPLATE> values{};
    std::array<std::uint8_t, LONGEST_TEMPLATE> masks{};
    std::size_t length = 0;
    HeadWord headValues = 0;
    HeadWord headMasks = 0;

    constexpr bool IsWildcard(std::size_t k) const { return masks[k] == 0; }

    // Whether the template lies wholly inside `bytes` from `p` (at most the
    // size) on and every literal agrees with the byte under it.
    bool MatchesAt(const QZByteArray& bytes, std::size_t p) const
    {
        if (length > bytes.size() - p)
            return false;
        if (bytes.size() - p >= HEAD_BYTES && (HeadAt(bytes, p) & headMasks) != headValues)
            return false;
        for (std::size_t k = 0; k < length; ++k)
            if ((bytes[p + k] & masks[k]) != values[k])
                return false;
        return true;
    }

    // Writes the literals from `p` on; the bytes under wildcards stay.
    void WriteAt(QZByteArray& bytes, std::size_t p) const
    {
        for (std::size_t k = 0; k < length; ++k)
            if (!IsWildcard(k))
                bytes[p + k] = values[k];
    }

    // The eight bytes from `p` on, which the caller has checked lie inside.
    static HeadWord HeadAt(const QZByteArray& bytes, std::size_t p)
    {
        HeadWord head;
        std::memcpy(&head, bytes.data() + p, HEAD_BYTES);
        return head;
    }
};

// Packs the first eight bytes in the order HeadAt loads them in.
constexpr HeadWord PackHead(const std::array<std::uint8_t, LONGEST_TEMPLATE>& bytes)
{
    std::array<std::uint8_t, HEAD_BYTES> head{};
    for (std::size_t k = 0; k < HEAD_BYTES; ++k)
        head[k] = bytes[k];
    return std::bit_cast<HeadWord>(head);
}

namespace byte_template_detail {

constexpr std::uint8_t HexDigitValue(char digit)
{
    if (digit >= '0' && digit <= '9')
        return static_cast<std::uint8_t>(digit - '0');
    if (digit >= 'A' && digit <= 'F')
        return static_cast<std::uint8_t>(digit - 'A' + 10);
    throw std::invalid_argument("a template byte is neither two upper-case hex digits nor ##");
}

} // namespace byte_template_detail

// Reads "A9##20AE19"-style text. Called in a constant expression, as the
// converter does, a malformed template stops the build.
constexpr ByteTemplate ParseTemplate(std::string_view text)
{
    if (text.empty() || text.size() % 2 != 0 || text.size() / 2 > LONGEST_TEMPLATE)
        throw std::invalid_argument("a template holds 1 to 13 bytes of two characters each");
    ByteTemplate parsed;
    parsed.length = text.size() / 2;
    for (std::size_t k = 0; k < parsed.length; ++k) {
        const std::string_view pair = text.substr(2 * k, 2);
        if (pair == "##")
            continue;
        using byte_template_detail::HexDigitValue;
        parsed.values[k] = static_cast<std::uint8_t>(16 * HexDigitValue(pair[0]) + HexDigitValue(pair[1]));
        parsed.masks[k] = 0xFF;
    }
    parsed.headValues = PackHead(parsed.values);
    parsed.headMasks = PackHead(parsed.masks);
    return parsed;
}
