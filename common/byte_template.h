#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "common/hex.h"

// Hex byte templates, the notation of the code tables (the decompiler's
// statements and the converter's edition differences).
//
// A template is read two characters to a byte, pair k standing for the byte
// at the position + k. Two upper-case hexadecimal digits are a literal byte,
// which must be there. A pair of lower-case letters g to z ("xx", "yy", "zz")
// is a slot, which takes any byte and names it. Slot names hold no
// hexadecimal digit, so a name left standing in the decompiler's text cannot
// run into a neighbour to form "0x" or "fp".

// The most pairs a template holds.
inline constexpr std::size_t TEMPLATE_BYTES = 13;

// Templates and the file are compared eight bytes to a word, the first byte
// lowest: a window of the file matches where window & mask == value, word by
// word.
inline constexpr std::size_t TEMPLATE_WORDS = 2;
static_assert(TEMPLATE_BYTES <= 8 * TEMPLATE_WORDS);

struct ByteTemplate {
    std::uint8_t length = 0;
    std::array<bool, TEMPLATE_BYTES> isSlot{};
    std::array<std::uint8_t, TEMPLATE_BYTES> literal{}; // 0 under a slot
    std::array<std::uint64_t, TEMPLATE_WORDS> mask{};  // 0xFF for each literal byte
    std::array<std::uint64_t, TEMPLATE_WORDS> value{}; // the literal bytes

    // Whether pair k takes any byte: it is a slot, or the template is shorter.
    constexpr bool TakesAny(std::size_t k) const { return k >= length || isSlot[k]; }

    // Whether pair k takes `byte`.
    constexpr bool Accepts(std::size_t k, std::uint8_t byte) const { return TakesAny(k) || literal[k] == byte; }

    // Equal templates match the same bytes, whatever their slots are named.
    constexpr bool operator==(const ByteTemplate&) const = default;
};

namespace byte_template_detail {

constexpr bool IsSlotLetter(char c)
{
    return c >= 'g' && c <= 'z';
}

} // namespace byte_template_detail

// Reads a template; a malformed one throws, which stops the build where the
// reading is part of a constant expression.
constexpr ByteTemplate ReadByteTemplate(std::string_view hex)
{
    using namespace byte_template_detail;
    if (hex.empty() || hex.size() % 2 != 0 || hex.size() / 2 > TEMPLATE_BYTES)
        throw std::invalid_argument("a byte template holds 1 to 13 pairs");
    ByteTemplate parsed;
    parsed.length = static_cast<std::uint8_t>(hex.size() / 2);
    for (std::size_t k = 0; k < parsed.length; ++k) {
        const char high = hex[2 * k], low = hex[2 * k + 1];
        if (IsSlotLetter(high) && IsSlotLetter(low)) {
            parsed.isSlot[k] = true;
            continue;
        }
        if (UpperHexDigitValue(high) < 0 || UpperHexDigitValue(low) < 0)
            throw std::invalid_argument("a template pair is two upper-case hex digits or two letters g to z");
        parsed.literal[k] = static_cast<std::uint8_t>(UpperHexDigitValue(high) * 16 + UpperHexDigitValue(low));
        const unsigned shift = 8 * (k % 8);
        parsed.mask[k / 8] |= std::uint64_t{0xFF} << shift;
        parsed.value[k / 8] |= std::uint64_t{parsed.literal[k]} << shift;
    }
    return parsed;
}

// The bytes from position p on, as many as a template can cover, read once
// for all the templates tried there. Bytes past the end are not read: they
// stand as 0 and are not counted as available.
struct ByteWindow {
    std::array<std::uint64_t, TEMPLATE_WORDS> words{};
    std::size_t available = 0;

    // The byte at position p + k (k below 8 * TEMPLATE_WORDS).
    std::uint8_t Byte(std::size_t k) const { return static_cast<std::uint8_t>(words[k / 8] >> (8 * (k % 8))); }
};

inline ByteWindow ReadWindow(std::span<const std::uint8_t> bytes, std::size_t p)
{
    constexpr std::size_t WINDOW_BYTES = 8 * TEMPLATE_WORDS;
    ByteWindow window;
    window.available = p < bytes.size() ? std::min(bytes.size() - p, WINDOW_BYTES) : 0;
    std::array<std::uint8_t, WINDOW_BYTES> copy{};
    std::copy_n(bytes.data() + (window.available > 0 ? p : 0), window.available, copy.data());
    // Word by word, the last byte first, which the compiler turns into one
    // load per word where it can.
    for (std::size_t w = 0; w < TEMPLATE_WORDS; ++w) {
        std::uint64_t word = 0;
        for (std::size_t k = 8; k-- > 0;)
            word = word << 8 | copy[8 * w + k];
        window.words[w] = word;
    }
    return window;
}

// Whether the template matches the window: it lies wholly inside the bytes
// and every literal pair equals its byte. Anything that holds a template's
// mask, value and length can be matched.
template <class Literals>
bool Matches(const ByteWindow& window, const Literals& pattern)
{
    return (window.words[0] & pattern.mask[0]) == pattern.value[0] &&
           (window.words[1] & pattern.mask[1]) == pattern.value[1] && pattern.length <= window.available;
}

// Templates tried in table order, each position trying only those that can
// begin with its byte: the list of each first byte is made once, by a walk
// over the table, and gives the same first match as trying them all.
class TemplateIndex {
public:
    explicit TemplateIndex(std::vector<ByteTemplate> templates) : templates_(std::move(templates))
    {
        if (templates_.size() > 256)
            throw std::invalid_argument("template numbers are held in bytes");
        for (std::size_t row = 0; row < templates_.size(); ++row)
            for (unsigned first = 0; first < 256; ++first)
                if (templates_[row].Accepts(0, static_cast<std::uint8_t>(first)))
                    byFirstByte_[first].push_back({templates_[row].mask, templates_[row].value,
                                                   templates_[row].length, static_cast<std::uint8_t>(row)});
    }

    const ByteTemplate& operator[](std::size_t row) const { return templates_[row]; }

    // The first template, in table order, that matches at p (below the size).
    std::optional<std::size_t> FirstMatchAt(std::span<const std::uint8_t> bytes, std::size_t p) const
    {
        const std::vector<Listed>& listed = byFirstByte_[bytes[p]];
        if (listed.empty())
            return std::nullopt;
        const ByteWindow window = ReadWindow(bytes, p);
        for (const Listed& entry : listed)
            if (Matches(window, entry))
                return entry.row;
        return std::nullopt;
    }

private:
    // What a match of a template compares, with its row, kept in each list
    // the template belongs to, so that a list is tried in one short walk
    // through memory.
    struct Listed {
        std::array<std::uint64_t, TEMPLATE_WORDS> mask;
        std::array<std::uint64_t, TEMPLATE_WORDS> value;
        std::uint8_t length;
        std::uint8_t row;
    };

    std::vector<ByteTemplate> templates_;
    std::array<std::vector<Listed>, 256> byFirstByte_;
};
