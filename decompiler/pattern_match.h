#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "common/byte_array.h"
#include "decompiler/byte_pattern.h"

// Code lines: the file offset in at least four upper-case hexadecimal
// digits, ": " and the statement text.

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
