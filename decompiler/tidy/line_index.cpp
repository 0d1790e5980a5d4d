#include "decompiler/tidy/line_index.h"

void LineIndex::Add(std::string_view key, std::size_t index)
{
    auto found = byKey_.find(key);
    if (found == byKey_.end())
        found = byKey_.emplace(std::string(key), Indexes{}).first;
    found->second.ascending.push_back(index);
}

std::optional<std::size_t> LineIndex::First(std::string_view key) const
{
    const auto found = byKey_.find(key);
    if (found == byKey_.end())
        return std::nullopt;
    return found->second.ascending.front();
}

std::optional<std::size_t> LineIndex::FirstAfter(std::string_view key, std::size_t after)
{
    const auto found = byKey_.find(key);
    if (found == byKey_.end())
        return std::nullopt;
    Indexes& indexes = found->second;
    while (indexes.next < indexes.ascending.size() && indexes.ascending[indexes.next] <= after)
        ++indexes.next;
    if (indexes.next == indexes.ascending.size())
        return std::nullopt;
    return indexes.ascending[indexes.next];
}
