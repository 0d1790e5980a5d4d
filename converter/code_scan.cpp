#include "converter/code_scan.h"

#include <cstddef>
#include <cstdint>

#include "common/object_layout.h"
#include "converter/address_slot.h"
#include "converter/conversion_direction.h"

namespace {

constexpr std::uint8_t JMP = 0x4C;
constexpr std::uint8_t JSR = 0x20;

// Writes the template's literals from `p` on; the bytes under slots stay.
void WriteLiterals(const ByteTemplate& pattern, QZByteArray& bytes, std::size_t p)
{
    for (std::size_t k = 0; k < pattern.length; ++k)
        if (!pattern.isSlot[k])
            bytes[p + k] = pattern.literal[k];
}

// The table for converting from the e edition when `eEdition` is true, from
// the plain one otherwise; read on first use.
const ConversionDirection& DirectionFrom(bool eEdition)
{
    static const ConversionDirection PLAIN_TO_E = ReadConversions(false);
    static const ConversionDirection E_TO_PLAIN = ReadConversions(true);
    return eEdition ? E_TO_PLAIN : PLAIN_TO_E;
}

// Converts what starts at `p` and returns how many bytes it covered. The scan
// does not decode instructions: outside a row it steps one byte at a time and
// takes any JMP or JSR byte it lands on for an opcode. A call into the
// run-time that no row covers is moved like a jump into the script's code.
std::size_t ConvertAt(const QZByteArray& input, std::size_t p, bool eEdition, const ConversionDirection& direction,
                      QZByteArray& result)
{
    if (const auto row = direction.search.FirstMatchAt(input, p)) {
        WriteLiterals(direction.replacement[*row], result, p);
        return direction.search[*row].length;
    }
    const AddressSlot target{p + 1, p + 2};
    if ((input[p] == JMP || input[p] == JSR) && target.LiesInside(input)) {
        target.WriteTo(result, AddressInOtherEdition(target.ReadFrom(input), eEdition));
        return 3;
    }
    return 1;
}

} // namespace

void ConvertCodeArea(const QZByteArray& input, bool eEdition, QZByteArray& result)
{
    const ConversionDirection& direction = DirectionFrom(eEdition);
    for (std::size_t p = object_layout::CODE_AREA; p < input.size();)
        p += ConvertAt(input, p, eEdition, direction, result);
}
