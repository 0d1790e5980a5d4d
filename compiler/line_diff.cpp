#include "compiler/line_diff.h"

#include <algorithm>
#include <cstdint>

namespace {

// Myers' search for the shortest edit of a into b: for each number of
// differences d, the furthest x reached on each diagonal k = x - y, kept
// (2d + 1 of them) for every d so that the path can be walked back. Pairs
// the lines of the path; gives false when d would pass `most`, so that the
// work stays below most * (n + m) and the memory below most squared.
bool PairMiddle(std::span<const std::string_view> a, std::span<const std::string_view> b, std::int64_t most,
                std::vector<std::size_t>& pairs, std::size_t aStart, std::size_t bStart)
{
    const auto n = static_cast<std::int64_t>(a.size()), m = static_cast<std::int64_t>(b.size());
    std::vector<std::vector<std::int64_t>> trace;
    // The furthest x on diagonal k after d differences, from trace[d].
    const auto furthest = [&trace](std::int64_t d, std::int64_t k) { return trace[std::size_t(d)][std::size_t(k + d)]; };
    const auto cameDown = [&](std::int64_t d, std::int64_t k) {
        return k == -d || (k != d && furthest(d - 1, k - 1) < furthest(d - 1, k + 1));
    };
    for (std::int64_t d = 0; d <= most; ++d) {
        trace.emplace_back(std::size_t(2 * d + 1), 0);
        for (std::int64_t k = -d; k <= d; k += 2) {
            std::int64_t x = d == 0 ? 0 : cameDown(d, k) ? furthest(d - 1, k + 1) : furthest(d - 1, k - 1) + 1;
            std::int64_t y = x - k;
            while (x < n && y < m && a[std::size_t(x)] == b[std::size_t(y)])
                ++x, ++y;
            trace.back()[std::size_t(k + d)] = x;
            if (x < n || y < m)
                continue;
            for (std::int64_t back = d; back >= 0; --back) {
                const std::int64_t diagonal = x - y;
                std::int64_t runStart = 0, previousX = 0, previousK = 0;
                if (back > 0) {
                    const bool down = cameDown(back, diagonal);
                    previousK = down ? diagonal + 1 : diagonal - 1;
                    previousX = furthest(back - 1, previousK);
                    runStart = down ? previousX : previousX + 1;
                }
                while (x > runStart) {
                    --x, --y;
                    pairs[bStart + std::size_t(y)] = aStart + std::size_t(x);
                }
                x = previousX;
                y = previousX - previousK;
            }
            return true;
        }
    }
    return false;
}

// The most differences searched, whatever the budget: it bounds the memory
// the walk back needs.
constexpr std::int64_t MOST_DIFFERENCES = 2048;

} // namespace

std::vector<std::size_t> PairLines(std::span<const std::string_view> original,
                                   std::span<const std::string_view> edited)
{
    std::vector<std::size_t> pairs(edited.size(), UNPAIRED);
    std::size_t head = 0;
    while (head < original.size() && head < edited.size() && original[head] == edited[head]) {
        pairs[head] = head;
        ++head;
    }
    std::size_t tail = 0;
    while (tail < original.size() - head && tail < edited.size() - head &&
           original[original.size() - 1 - tail] == edited[edited.size() - 1 - tail]) {
        pairs[edited.size() - 1 - tail] = original.size() - 1 - tail;
        ++tail;
    }
    const std::span<const std::string_view> a = original.subspan(head, original.size() - head - tail);
    const std::span<const std::string_view> b = edited.subspan(head, edited.size() - head - tail);
    if (a.empty() || b.empty())
        return pairs;
    const std::size_t lines = a.size() + b.size();
    PairMiddle(a, b, std::min<std::int64_t>({std::int64_t(lines), std::int64_t(DIFF_BUDGET / lines), MOST_DIFFERENCES}),
               pairs, head, head);
    return pairs;
}
