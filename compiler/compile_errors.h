#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

// What a compilation finds wrong with a text: each fault with the number of
// the line it stands on, counted from 1.
struct CompileError {
    std::size_t line = 0;
    std::string reason;

    bool operator==(const CompileError&) const = default;
};

// The faults of one text, up to MOST of them: enough to mend a file in one
// go, few enough to read.
class CompileErrors {
public:
    static constexpr std::size_t MOST = 20;

    void Add(std::size_t line, std::string reason)
    {
        if (errors_.size() < MOST)
            errors_.push_back({line, std::move(reason)});
    }

    bool Any() const { return !errors_.empty(); }

    // No more is told: a search for further faults can stop.
    bool Full() const { return errors_.size() == MOST; }

    // In the order of their lines.
    std::vector<CompileError> Sorted() const
    {
        std::vector<CompileError> sorted = errors_;
        std::ranges::stable_sort(sorted, {}, &CompileError::line);
        return sorted;
    }

private:
    std::vector<CompileError> errors_;
};
