#pragma once

#include "common/byte_array.h"
#include "common/line_list.h"

// Decompiles an object file: the author line, then for each of the 32
// character types its header lines and, when it has code, its block's
// heading and code lines; with `tidy` set the list then goes through the
// tidy pass. `eEdition` selects the load base (0x4990 rather than 0x5AC0)
// and nothing else. Any bytes are accepted: a header byte past the end of a
// short file reads as 0, and no byte past the end is read. A text that would
// pass TEXT_BUDGET (text_budget.h) stops with TextTooLarge as soon as it does.
LineList Decompile(const QZByteArray& buffer, bool eEdition, bool tidy);
