#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <memory>
#include <string_view>
#include <vector>

// Lines by key: an offset key (the first four characters of a line) or a
// label name. The keys that a step is going to ask for are named up front,
// and only they are kept: a list has a line for every few bytes of code but
// a jump target for only some of them.
// Recorded during a walk from the bottom of the list up, a key holds the
// nearest line below the walk that has it; after the whole walk, the first
// line of the list that has it.
class LineIndex {
public:
    // The keys asked for, in any order and each as often as it comes.
    explicit LineIndex(std::vector<std::string> keys);
    ~LineIndex();

    // Notes that `line` has `key`; a key nobody asked for is passed over.
    void Record(std::string_view key, std::size_t line);

    // The line recorded last for `key`, one of the keys asked for.
    std::optional<std::size_t> Find(std::string_view key) const;

private:
    // The tables from each key to its line, kept out of this header so that
    // only its own file compiles them.
    struct Lines;

    std::unique_ptr<Lines> lines_;
};
