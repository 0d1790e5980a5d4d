#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/line_list.h"

// Puts in, before each line i, counts[i] copies of the line that
// made(lines[i]) gives, and `atEnd` after the last line. The list grows once
// and each line moves at most once, from the end down; the lines above the
// first insertion stay where they are. This is how the steps of the tidy
// pass that add lines put them in: counted during the walk, inserted at once.
void InsertBefore(LineList& lines, const std::vector<std::uint32_t>& counts, std::string (*made)(std::string_view),
                  LineList atEnd = {});
