#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>

#include "common/byte_array.h"
#include "converter/byte_template.h"
#include "converter/conversions.h"

inline constexpr std::size_t CONVERSION_COUNT = CONVERSIONS.size();

// The rows that can match where the input holds one particular byte, in table
// order: those whose search template begins with that byte or a wildcard.
struct CandidateRows {
    std::array<std::uint8_t, CONVERSION_COUNT> rows{};
    std::size_t count = 0;

    constexpr const std::uint8_t* begin() const { return rows.data(); }
    constexpr const std::uint8_t* end() const { return rows.data() + count; }
};

using FirstByteIndex = std::array<CandidateRows, 256>;

constexpr FirstByteIndex IndexByFirstByte(std::span<const ByteTemplate> templates)
{
    if (templates.size() > CONVERSION_COUNT)
        throw std::invalid_argument("more templates than the index holds");
    FirstByteIndex index{};
    for (std::size_t row = 0; row < templates.size(); ++row)
        for (unsigned byte = 0; byte < index.size(); ++byte)
            if ((byte & templates[row].masks[0]) == templates[row].values[0]) {
                CandidateRows& candidates = index[byte];
                candidates.rows[candidates.count++] = static_cast<std::uint8_t>(row);
            }
    return index;
}

// The table read for converting from one edition: the templates to look for
// in the input, those to write in their place, and the first-byte index, so
// that the scan only tries rows that can match.
struct ConversionDirection {
    std::array<ByteTemplate, CONVERSION_COUNT> search{};
    std::array<ByteTemplate, CONVERSION_COUNT> replacement{};
    FirstByteIndex candidates{};

    // The first row, in table order, whose search template matches at `p`
    // (below the input's size).
    std::optional<std::size_t> FirstMatchAt(const QZByteArray& input, std::size_t p) const
    {
        for (std::uint8_t row : candidates[input[p]])
            if (search[row].MatchesAt(input, p))
                return row;
        return std::nullopt;
    }
};

// A replacement must cover exactly the bytes it matched and keep the same
// operand bytes; a row that breaks this stops the build.
constexpr void RequireSameShape(const ByteTemplate& plain, const ByteTemplate& e)
{
    if (plain.length != e.length)
        throw std::invalid_argument("the two templates of a row differ in length");
    for (std::size_t k = 0; k < plain.length; ++k)
        if (plain.IsWildcard(k) != e.IsWildcard(k))
            throw std::invalid_argument("the two templates of a row have wildcards in different places");
}

constexpr ConversionDirection ReadConversions(bool fromEEdition)
{
    ConversionDirection direction;
    for (std::size_t row = 0; row < CONVERSION_COUNT; ++row) {
        const ByteTemplate plain = ParseTemplate(CONVERSIONS[row].plain);
        const ByteTemplate e = ParseTemplate(CONVERSIONS[row].e);
        RequireSameShape(plain, e);
        direction.search[row] = fromEEdition ? e : plain;
        direction.replacement[row] = fromEEdition ? plain : e;
    }
    direction.candidates = IndexByFirstByte(direction.search);
    return direction;
}
