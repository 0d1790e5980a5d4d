#pragma once

#include <string>
#include <string_view>

#include "common/line_list.h"

// The text area holds one string in which line feeds separate the lines (no
// line feed after the last). These turn a line list into that string and
// back. A list comes back as it went in, except a single empty line: an empty
// text area holds no lines.
std::string TextAreaTextOf(const LineList& lines);
LineList LinesOfTextAreaText(std::string_view text);
