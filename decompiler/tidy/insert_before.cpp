/*
 * Grows the list once, then walks from its end down: the `atEnd` lines fill the tail first, and
 * each original line moves to its final slot with its counted copies of `made`'s line written just
 * above it.
 */
#include "decompiler/tidy/insert_before.h"

#include <cstddef>
#include <utility>

void InsertBefore(LineList& lines, const std::vector<std::uint32_t>& counts, std::string (*made)(std::string_view),
                  LineList atEnd)
{
    std::size_t added = atEnd.size();
    for (const std::uint32_t count : counts)
        added += count;
    std::size_t read = lines.size();
    lines.resize(read + added);
    std::size_t write = lines.size();
    for (auto line = atEnd.rbegin(); line != atEnd.rend(); ++line)
        lines[--write] = std::move(*line);
    while (write > read) {
        --read;
        lines[--write] = std::move(lines[read]);
        if (counts[read] > 0) {
            // Built from `lines[write]`, as the line at `read` has just been moved from, and built
            // once for all of this line's copies.
            const std::string inserted = made(lines[write]);
            for (std::uint32_t k = 0; k < counts[read]; ++k)
                lines[--write] = inserted;
        }
    }
}
