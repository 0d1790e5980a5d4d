#pragma once

#include "common/byte_array.h"
#include "common/line_list.h"

// Appends the lines that the header gives for type t (0 to 31): a separator
// line, "NAME Character" and t, "DEFINE TYPE", then for each bit n from 0 to
// 7 the first flag byte's name, the second flag byte's name and "UserFlag" n,
// each when its bit is set, so the three bytes' lines interleave by bit.
void AppendTypeHeader(const QZByteArray& buffer, int t, LineList& lines);
