/*
 * Rewrites each type's action and hits addresses into the other edition's form. It reads from the
 * input and writes into the result copy, so no read ever sees an address that was already moved.
 */
#include "converter/header_addresses.h"

#include <cstddef>
#include <cstdint>

#include "common/object_layout.h"
#include "converter/address_slot.h"

namespace {

AddressSlot HeaderSlot(std::size_t lowTable, std::size_t highTable, int type)
{
    const auto t = static_cast<std::size_t>(type);
    return {lowTable + t, highTable + t};
}

void MoveIfInCodeArea(const QZByteArray& input, AddressSlot slot, bool eEdition, QZByteArray& result)
{
    // This is the edition's first code address; anything lower, zero included, means no routine
    // and is left as it is.
    const std::uint32_t codeAddress = object_layout::LoadBase(eEdition) + object_layout::CODE_AREA;
    if (slot.LiesInside(input) && slot.ReadFrom(input) >= codeAddress)
        slot.WriteTo(result, AddressInOtherEdition(slot.ReadFrom(input), eEdition));
}

} // namespace

void MoveHeaderAddresses(const QZByteArray& input, bool eEdition, QZByteArray& result)
{
    using namespace object_layout;
    for (int t = 0; t < TYPE_COUNT; ++t) {
        MoveIfInCodeArea(input, HeaderSlot(ACTION_LOW, ACTION_HIGH, t), eEdition, result);
        MoveIfInCodeArea(input, HeaderSlot(HITS_LOW, HITS_HIGH, t), eEdition, result);
    }
}
