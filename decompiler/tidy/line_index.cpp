#include "decompiler/tidy/line_index.h"

#include <bitset>
#include <cstdint>
#include <memory_resource>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "common/hex.h"

namespace {

constexpr std::uint32_t NONE = UINT32_MAX;

// The value of a key of four upper-case hexadecimal digits, the offset key
// of every line the decompiler writes; nothing for any other key.
std::optional<std::uint32_t> OffsetValue(std::string_view key)
{
    if (key.size() != 4)
        return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : key) {
        const int digit = UpperHexDigitValue(c);
        if (digit < 0)
            return std::nullopt;
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return value;
}

} // namespace

// The walks record a key for every line, and most lines have an offset key
// that no step asks for: offset keys, by their value, are first looked up in
// a set of the values asked for, which passes over those at once; the keys
// that pass, and other keys, label names among them, go to hash maps of the
// keys asked for. The offset map's nodes, as many as the keys and all freed
// together, are taken from one growing buffer instead of one allocation each.
struct LineIndex::Lines {
    std::bitset<0x10000> offsetAskedFor;
    std::pmr::monotonic_buffer_resource offsetNodes;
    std::pmr::unordered_map<std::uint32_t, std::uint32_t> byOffset{&offsetNodes}; // the line of each, or NONE
    std::vector<std::string> otherKeys; // where byOtherKey's keys look; never resized
    std::unordered_map<std::string_view, std::uint32_t> byOtherKey; // the line of each, or NONE

    std::uint32_t* Find(std::string_view key)
    {
        if (const auto value = OffsetValue(key)) {
            if (!offsetAskedFor[*value])
                return nullptr;
            return &byOffset.find(*value)->second;
        }
        const auto found = byOtherKey.find(key);
        return found == byOtherKey.end() ? nullptr : &found->second;
    }
};

LineIndex::LineIndex(std::vector<std::string> keys) : lines_(std::make_unique<Lines>())
{
    lines_->byOffset.reserve(keys.size());
    for (std::string& key : keys) {
        if (const auto value = OffsetValue(key)) {
            lines_->offsetAskedFor.set(*value);
            lines_->byOffset.try_emplace(*value, NONE);
        } else {
            lines_->otherKeys.push_back(std::move(key));
        }
    }
    lines_->byOtherKey.reserve(lines_->otherKeys.size());
    for (const std::string& key : lines_->otherKeys)
        lines_->byOtherKey.try_emplace(key, NONE);
}

LineIndex::~LineIndex() = default;

void LineIndex::Record(std::string_view key, std::size_t line)
{
    if (line >= NONE)
        throw std::length_error("too many lines to index");
    if (std::uint32_t* recorded = lines_->Find(key))
        *recorded = static_cast<std::uint32_t>(line);
}

std::optional<std::size_t> LineIndex::Find(std::string_view key) const
{
    const std::uint32_t* recorded = lines_->Find(key);
    if (recorded == nullptr || *recorded == NONE)
        return std::nullopt;
    return *recorded;
}
