#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// How messages show a name or a line they quote: whatever its bytes, the
// message stays one readable line.

// The text with its control characters, backslashes, double quotes and
// bytes that are no part of a UTF-8 character written as escapes ("\n",
// "\t", "\\", "\"", "\x1B"); valid UTF-8 characters stand as they are.
std::string Escaped(std::string_view text);

// The text escaped, in double quotes, as messages name a file.
std::string Quoted(std::string_view text);

// A line of a text quoted: cut after QUOTED_LINE_LENGTH characters, "…"
// marking the cut, so that a fault on a long line still reads at a glance.
inline constexpr std::size_t QUOTED_LINE_LENGTH = 60;
std::string QuotedLine(std::string_view line);
