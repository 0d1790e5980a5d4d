#include "decompiler/tidy/offset_index.h"

#include <bit>
#include <cstring>
#include <stdexcept>

#include "decompiler/tidy/line_text.h"

namespace {

// A key of up to four characters and its length in one number: keys of
// different lengths never meet. Nearly every key has all four characters,
// which are taken in one load.
std::uint64_t PackedKey(std::string_view key)
{
    if (key.size() == OFFSET_KEY_LENGTH) {
        std::uint32_t chars = 0;
        std::memcpy(&chars, key.data(), OFFSET_KEY_LENGTH);
        return std::uint64_t{OFFSET_KEY_LENGTH} << 32 | chars;
    }
    std::uint64_t packed = key.size();
    for (char c : key)
        packed = packed << 8 | static_cast<unsigned char>(c);
    return packed;
}

} // namespace

OffsetIndex::OffsetIndex(const LineList& lines, std::span<const std::string_view> wanted) : lines_(lines)
{
    if (lines.size() >= NONE)
        throw std::length_error("too many lines to index");
    // At most two thirds of the slots are taken, so that a probe ends soon.
    const std::size_t slotCount = std::bit_ceil(wanted.size() + wanted.size() / 2 + 2);
    slots_.resize(slotCount);
    shift_ = 64 - std::countr_zero(slotCount);
    for (std::string_view target : wanted) {
        if (target.size() > OFFSET_KEY_LENGTH)
            continue;
        const std::uint64_t key = PackedKey(target);
        slots_[Probe(key)].key = key;
    }
    next_.resize(lines.size());
    for (std::size_t i = lines.size(); i-- > 0;) {
        Slot& slot = slots_[Probe(PackedKey(OffsetKey(lines[i])))];
        if (slot.key == FREE)
            continue;
        next_[i] = slot.first;
        slot.first = slot.unseen = static_cast<std::uint32_t>(i);
    }
}

std::optional<std::size_t> OffsetIndex::First(std::string_view target) const
{
    const auto slot = SlotOf(target);
    if (!slot)
        return Search(target, 0);
    if (slots_[*slot].first == NONE)
        return std::nullopt;
    return slots_[*slot].first;
}

std::optional<std::size_t> OffsetIndex::FirstAfter(std::string_view target, std::size_t after)
{
    const auto slot = SlotOf(target);
    if (!slot)
        return Search(target, after + 1);
    std::uint32_t& unseen = slots_[*slot].unseen;
    while (unseen != NONE && unseen <= after)
        unseen = next_[unseen];
    if (unseen == NONE)
        return std::nullopt;
    return unseen;
}

// The slot that holds `key`, or the free slot where it goes: Fibonacci
// hashing, then the next slots in turn.
std::size_t OffsetIndex::Probe(std::uint64_t key) const
{
    std::size_t at = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
    while (slots_[at].key != FREE && slots_[at].key != key)
        at = (at + 1) & (slots_.size() - 1);
    return at;
}

// The slot of a foreseen key.
std::optional<std::size_t> OffsetIndex::SlotOf(std::string_view target) const
{
    if (target.size() > OFFSET_KEY_LENGTH)
        return std::nullopt;
    const std::size_t at = Probe(PackedKey(target));
    if (slots_[at].key == FREE)
        return std::nullopt;
    return at;
}

std::optional<std::size_t> OffsetIndex::Search(std::string_view target, std::size_t from) const
{
    if (target.size() > OFFSET_KEY_LENGTH)
        return std::nullopt;
    for (std::size_t i = from; i < lines_.size(); ++i)
        if (OffsetKey(lines_[i]) == target)
            return i;
    return std::nullopt;
}
