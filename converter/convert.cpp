#include "converter/convert.h"

#include <cstddef>
#include <cstdint>

#include "common/object_layout.h"
#include "converter/address_slot.h"
#include "converter/conversion_direction.h"

namespace {

AddressSlot HeaderSlot(std::size_t lowTable, std::size_t highTable, int type)
{
    const auto t = static_cast<std::size_t>(type);
    return {lowTable + t, highTable + t};
}

void MoveIfInCodeArea(const QZByteArray& input, AddressSlot slot, bool eEdition, QZByteArray& result)
{
    const std::uint32_t codeAddress = object_layout::LoadBase(eEdition) + object_layout::CODE_AREA;
    if (slot.LiesInside(input) && slot.ReadFrom(input) >= codeAddress)
        slot.WriteTo(result, AddressInOtherEdition(slot.ReadFrom(input), eEdition));
}


// Moves the header's action and hits addresses that point into the code area
// of `input` to the same place in the other edition, writing into `result`
// (a copy of it). Lower addresses mean "no routine" and stay as they are, and
// so does an address whose bytes do not both lie inside the file.
void MoveHeaderAddresses(const QZByteArray& input, bool eEdition, QZByteArray& result)
{
    using namespace object_layout;
    for (int t = 0; t < TYPE_COUNT; ++t) {
        MoveIfInCodeArea(input, HeaderSlot(ACTION_LOW, ACTION_HIGH, t), eEdition, result);
        MoveIfInCodeArea(input, HeaderSlot(HITS_LOW, HITS_HIGH, t), eEdition, result);
    }
}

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


// Rewrites the code area of `input` into `result` (a copy of it) for the
// other edition: run-time calls by the conversion table, other absolute JMP
// and JSR targets by the distance between the load bases. Every test reads
// `input`, so nothing written is looked at again.
void ConvertCodeArea(const QZByteArray& input, bool eEdition, QZByteArray& result)
{
    const ConversionDirection& direction = DirectionFrom(eEdition);
    for (std::size_t p = object_layout::CODE_AREA; p < input.size();)
        p += ConvertAt(input, p, eEdition, direction, result);
}

} // namespace

QZByteArray Convert(const QZByteArray& input, bool eEdition)
{
    QZByteArray result = input;
    MoveHeaderAddresses(input, eEdition, result);
    ConvertCodeArea(input, eEdition, result);
    return result;
}
