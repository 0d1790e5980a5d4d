#pragma once

#include <string>
#include <string_view>
#include <vector>

// An ordered list of 8-bit text lines. Each line is a string of bytes and
// never passes through a locale.
using LineList = std::vector<std::string>;

// Splits text into lines at LF. A final LF starts no further line, and a CR
// right before an LF is dropped, so files written on either kind of system
// read the same.
LineList SplitLines(std::string_view text);

// Every line followed by one LF, the last included.
std::string JoinLines(const LineList& lines);
