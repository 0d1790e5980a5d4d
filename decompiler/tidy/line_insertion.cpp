#include "decompiler/tidy/line_insertion.h"

void InsertLines(LineList& lines, std::span<const LineInsertion> insertions)
{
    std::size_t added = 0;
    for (const LineInsertion& insertion : insertions)
        added += insertion.count;
    std::size_t read = lines.size();
    lines.resize(read + added);
    std::size_t write = lines.size();
    // Below `write` the lines not yet moved, above it the finished list; the
    // lines above the first insertion stay where they are.
    for (auto insertion = insertions.rbegin(); insertion != insertions.rend(); ++insertion) {
        while (read > insertion->before)
            lines[--write] = std::move(lines[--read]);
        for (std::size_t k = 0; k < insertion->count; ++k)
            lines[--write] = insertion->text;
    }
}
