#pragma once

#include <string_view>

#include "common/byte_array.h"
#include "common/line_list.h"

// Packs lines in the text form into a token file: the author field from the
// first line, then every line from the third on with its leading spaces and
// its keywords packed into single bytes, then sixteen pairs (13, 254). What
// cannot be packed (control characters, bytes from 128 up) is dropped. An
// empty list packs as a single empty first line.
QZByteArray Tokenise(const LineList& lines);

// Whether a first line gives Tokenise the author's name: it begins "Author".
bool BeginsAuthorLine(std::string_view firstLine);
