/*
 * Keeps the line last recorded under each key a step names up front, and puts many lines into a
 * TidyText in one pass. A four-character key that ReadUpperHex reads is kept by its value and
 * screened by the askedOffsets_ bitset; any other key is kept by its text. InsertBefore moves
 * lines and their origins together, from the bottom up.
 */
#include "decompiler/tidy/line_tools.h"

#include <stdexcept>
#include <utility>

#include "common/hex.h"

namespace {

// The value of a key of four upper-case hexadecimal digits, the offset key
// of every line the decompiler writes; nothing for any other key.
std::optional<std::uint32_t> OffsetValue(std::string_view key)
{
    return key.size() == OFFSET_KEY_LENGTH ? ReadUpperHex(key) : std::nullopt;
}

} // namespace

LineIndex::LineIndex(const std::vector<std::string>& keys)
{
    for (const std::string& key : keys) {
        if (const auto offset = OffsetValue(key)) {
            // Four hex digits read at most 0xFFFF, inside the bitset's 0x10000 bits. try_emplace
            // keeps a key asked twice only once, with no line yet.
            askedOffsets_.set(*offset);
            byOffset_.try_emplace(*offset, NONE);
        }
        else
            byOtherKey_.try_emplace(key, NONE);
    }
}

void LineIndex::Record(std::string_view key, std::size_t line)
{
    // NONE marks a key with no line, so a line number must stay below it to survive the cast to
    // uint32_t.
    if (line >= NONE)
        throw std::length_error("too many lines to index");
    const auto value = static_cast<std::uint32_t>(line);
    if (const auto offset = OffsetValue(key)) {
        if (!askedOffsets_[*offset])
            return;
        if (const auto found = byOffset_.find(*offset); found != byOffset_.end())
            found->second = value;
    } else if (const auto found = byOtherKey_.find(std::string(key)); found != byOtherKey_.end()) {
        found->second = value;
    }
}

std::optional<std::size_t> LineIndex::Find(std::string_view key) const
{
    std::uint32_t line = NONE;
    if (const auto offset = OffsetValue(key)) {
        if (const auto found = byOffset_.find(*offset); found != byOffset_.end())
            line = found->second;
    } else if (const auto found = byOtherKey_.find(std::string(key)); found != byOtherKey_.end()) {
        line = found->second;
    }
    return line == NONE ? std::nullopt : std::optional<std::size_t>(line);
}

void InsertBefore(TidyText& text, const std::vector<std::uint32_t>& counts, std::string (*made)(std::string_view),
                  LineList atEnd)
{
    LineList& lines = text.lines;
    std::vector<std::uint32_t>& origins = text.origins;
    std::size_t added = atEnd.size();
    for (const std::uint32_t count : counts)
        added += count;
    std::size_t read = lines.size();
    // Both vectors grow once. counts is read at each old line from the bottom up to the first one
    // with a count.
    lines.resize(read + added);
    origins.resize(read + added);
    std::size_t write = lines.size();
    for (auto line = atEnd.rbegin(); line != atEnd.rend(); ++line) {
        lines[--write] = std::move(*line);
        origins[write] = AT_END;
    }
    // When write meets read, every insertion is placed and the lines above stay put. For a, b, c
    // with counts 2, 0, 1 and one line at the end, c moves from 2 to 5 with its copy at 4, b moves
    // to 3, and a moves to 2 with copies at 1 and 0.
    while (write > read) {
        --read;
        lines[--write] = std::move(lines[read]);
        origins[write] = origins[read];
        if (counts[read] > 0) {
            // made sees the line after its move, once per line, and every copy is of that one
            // result.
            const std::string inserted = made(lines[write]);
            for (std::uint32_t k = 0; k < counts[read]; ++k) {
                lines[--write] = inserted;
                origins[write] = origins[read];
            }
        }
    }
}
