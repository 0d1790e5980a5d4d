#pragma once

#include "common/byte_array.h"
#include "common/line_list.h"

// Expands a token file into its text form: the author line, a separator line,
// then one line per line end and one separator line per section end. Bytes
// without a meaning are skipped; text after the last line end is dropped;
// reading stops after the 32nd section end.
LineList Detokenise(const QZByteArray& data);
