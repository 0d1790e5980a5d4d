#pragma once

#include <cstddef>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

// The lines two versions of a routine have in common, in order: for each
// line of `edited`, the line of `original` it is, or UNPAIRED for a line
// that is new. The pairing is a longest common subsequence where the work
// stays within DIFF_BUDGET: after the lines both begin and end with, which
// is all that most edits leave, the search of the rest costs the number of
// lines times the number of differences, and one that would pass the budget
// pairs nothing there instead. The routine then compiles as though its
// middle were written anew: the same file, only less of it kept from the
// reference.
inline constexpr std::size_t UNPAIRED = std::numeric_limits<std::size_t>::max();
inline constexpr std::size_t DIFF_BUDGET = std::size_t{1} << 24;

std::vector<std::size_t> PairLines(std::span<const std::string_view> original,
                                   std::span<const std::string_view> edited);
