#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "common/byte_array.h"
#include "decompiler/byte_pattern.h"

// Code lines: the file offset in at least four upper-case hexadecimal
// digits, ": " and the statement text.

// The bytes of the buffer from position p on, as many as a template can
// cover, read once for all the templates tried there. Bytes past the end of
// the buffer are not read: they stand as 0 and are not counted as available.
struct ByteWindow {
    std::array<std::uint64_t, PATTERN_WORDS> words{};
    std::size_t available = 0;

    // The byte at position p + k (k below 8 * PATTERN_WORDS).
    std::uint8_t Byte(std::size_t k) const { return static_cast<std::uint8_t>(words[k / 8] >> (8 * (k % 8))); }
};

ByteWindow ReadWindow(const QZByteArray& buffer, std::size_t p);

// Whether the template matches the window: it lies wholly inside the buffer
// and every literal pair equals its byte.
inline bool WindowMatches(const ByteWindow& window, const BytePattern& pattern)
{
    return pattern.length <= window.available && (window.words[0] & pattern.mask[0]) == pattern.value[0] &&
           (window.words[1] & pattern.mask[1]) == pattern.value[1];
}

// The code line of a template that matches at p, written into `line`, which
// is empty: the scan builds each line where the list keeps it.
void WriteTemplateLine(std::string& line, const QZByteArray& buffer, std::size_t p, const BytePattern& pattern,
                       std::uint32_t loadBase);

// The code line of the template at p, or nothing when it does not match
// (a template that would reach past the end of the buffer does not).
std::optional<std::string> MatchTemplate(const QZByteArray& buffer, std::size_t p, const BytePattern& pattern,
                                         std::uint32_t loadBase);

// The line for a byte that no template matches: its value in two digits.
std::string FallbackLine(std::size_t p, std::uint8_t byte);
