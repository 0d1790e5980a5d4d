#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

#include "common/line_list.h"

// The lines of a list grouped by a key taken from each (such as a view of
// the whole text of a label line), so that a step that walks the list from top to
// bottom finds "the first line with this key" or "the first line below with
// this key" by a binary search instead of a scan.
template <class Key>
class LineIndex {
public:
    // Indexes the lines for which keyOf gives a key.
    template <class KeyOf>
    LineIndex(const LineList& lines, KeyOf keyOf)
    {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (std::optional<Key> key = keyOf(lines[i]))
                entries_.push_back({std::move(*key), i});
        std::ranges::stable_sort(entries_, {}, &Entry::key);
        unseen_.resize(entries_.size());
        for (std::size_t at = 0; at < entries_.size(); ++at)
            unseen_[at] = at;
    }

    // The first line with this key.
    std::optional<std::size_t> First(const Key& key) const
    {
        const std::size_t group = GroupOf(key);
        if (group == entries_.size())
            return std::nullopt;
        return entries_[group].index;
    }

    // The first line with this key that lies past line `after`. Lines up to
    // `after` are dropped for good, so that a walk pays for each line once: a
    // later call sees only what lies past every earlier `after`.
    std::optional<std::size_t> FirstAfter(const Key& key, std::size_t after)
    {
        const std::size_t group = GroupOf(key);
        if (group == entries_.size())
            return std::nullopt;
        std::size_t& at = unseen_[group];
        while (at < entries_.size() && entries_[at].key == key && entries_[at].index <= after)
            ++at;
        if (at == entries_.size() || entries_[at].key != key)
            return std::nullopt;
        return entries_[at].index;
    }

private:
    struct Entry {
        Key key;
        std::size_t index;
    };

    // Where the entries with this key begin, or the entry count if none has it.
    std::size_t GroupOf(const Key& key) const
    {
        const auto found = std::ranges::lower_bound(entries_, key, {}, &Entry::key);
        if (found == entries_.end() || found->key != key)
            return entries_.size();
        return static_cast<std::size_t>(found - entries_.begin());
    }

    std::vector<Entry> entries_;  // by key, then by line
    std::vector<std::size_t> unseen_;  // at a group's first entry: its first entry not yet dropped
};
