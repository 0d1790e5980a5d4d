#include "decompiler/tidy/line_index.h"

#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace {

constexpr std::uint32_t NONE = UINT32_MAX;

} // namespace

struct LineIndex::Lines {
    std::vector<std::string> keys; // where the map's keys look; never resized
    std::unordered_map<std::string_view, std::uint32_t> byKey; // the line of each key, or NONE
};

LineIndex::LineIndex(std::vector<std::string> keys) : lines_(std::make_unique<Lines>())
{
    lines_->keys = std::move(keys);
    lines_->byKey.reserve(lines_->keys.size());
    for (const std::string& key : lines_->keys)
        lines_->byKey.emplace(key, NONE);
}

LineIndex::~LineIndex() = default;

void LineIndex::Record(std::string_view key, std::size_t line)
{
    if (line >= NONE)
        throw std::length_error("too many lines to index");
    if (const auto found = lines_->byKey.find(key); found != lines_->byKey.end())
        found->second = static_cast<std::uint32_t>(line);
}

std::optional<std::size_t> LineIndex::Find(std::string_view key) const
{
    const auto found = lines_->byKey.find(key);
    if (found == lines_->byKey.end() || found->second == NONE)
        return std::nullopt;
    return found->second;
}
