#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Hashes std::string keys and std::string_view probes alike, so that a map
// keyed by text can be searched with a view into a line.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

template <class Value>
using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

// The indexes of the lines of a list, grouped by a key taken from each line
// (such as its offset), so that a step that walks the list from top to
// bottom finds "the first line below with this key" by a look-up instead of
// a scan.
class LineIndex {
public:
    // Indexes are added in increasing order.
    void Add(std::string_view key, std::size_t index);

    // The first index added with this key.
    std::optional<std::size_t> First(std::string_view key) const;

    // The first index added with this key that lies past `after`. Indexes up
    // to `after` are dropped for good, so that a walk pays for each index
    // once: a later call sees only what lies past every earlier `after`.
    std::optional<std::size_t> FirstAfter(std::string_view key, std::size_t after);

private:
    struct Indexes {
        std::vector<std::size_t> ascending;
        std::size_t next = 0;
    };
    TextMap<Indexes> byKey_;
};
