#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "common/byte_template.h"
#include "converter/conversions.h"

inline constexpr std::size_t CONVERSION_COUNT = CONVERSIONS.size();

// A replacement must cover exactly the bytes it matched and keep the bytes
// under its slots.
constexpr bool HaveSameShape(const ByteTemplate& plain, const ByteTemplate& e)
{
    return plain.length == e.length && plain.isSlot == e.isSlot;
}

// A malformed row, or one whose forms differ in shape, stops the build.
static_assert(std::ranges::all_of(CONVERSIONS, [](const ConversionRow& row) {
    return HaveSameShape(ReadByteTemplate(row.plain), ReadByteTemplate(row.e));
}));

// The table read for converting from one edition: the templates to look for
// in the input, and those to write in their place.
struct ConversionDirection {
    TemplateIndex search;
    std::vector<ByteTemplate> replacement;
};

inline ConversionDirection ReadConversions(bool fromEEdition)
{
    std::vector<ByteTemplate> search, replacement;
    for (const ConversionRow& row : CONVERSIONS) {
        search.push_back(ReadByteTemplate(fromEEdition ? row.e : row.plain));
        replacement.push_back(ReadByteTemplate(fromEEdition ? row.plain : row.e));
    }
    return {TemplateIndex(std::move(search)), std::move(replacement)};
}
