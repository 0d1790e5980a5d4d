#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

#include "common/line_list.h"

// The most memory a decoded text may take, counted as the characters of its
// lines and, for each line, about what holding a line costs besides them (its
// record and its allocation). A tidied text can grow with the square of a
// block's length, and the blocks of several types may overlap on the same
// code, so no size of file keeps its text below the limit: one block of
// backward branches over the whole 16-bit range gives about 270 MB, and 31
// overlapping blocks in a file of 16,744 bytes pass 1 GiB. Such a text is
// refused instead of taking all of the machine's memory; its direct form is
// far smaller.
inline constexpr std::size_t TEXT_BUDGET = std::size_t{1} << 30;
inline constexpr std::size_t LINE_COST = 64;

// Thrown when a decoded text would pass TEXT_BUDGET.
class TextTooLarge : public std::length_error {
public:
    TextTooLarge() : std::length_error("its text is too large to decode (over 1 GiB)") {}
};

inline std::size_t LineCost(const std::string& line)
{
    return line.size() + LINE_COST;
}

// What the lines from `first` on take, as TEXT_BUDGET counts it.
inline std::size_t TextCost(const LineList& lines, std::size_t first = 0)
{
    std::size_t cost = 0;
    for (std::size_t i = first; i < lines.size(); ++i)
        cost += LineCost(lines[i]);
    return cost;
}

inline void CheckTextCost(std::size_t cost)
{
    if (cost > TEXT_BUDGET)
        throw TextTooLarge();
}
