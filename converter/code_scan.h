#pragma once

#include "common/byte_array.h"

// Rewrites the code area of `input` into `result` (a copy of it) for the
// other edition: run-time calls by the conversion table, other absolute JMP
// and JSR targets by the distance between the load bases. Every test reads
// `input`, so nothing written is looked at again.
void ConvertCodeArea(const QZByteArray& input, bool eEdition, QZByteArray& result);
