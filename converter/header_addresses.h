#pragma once

#include "common/byte_array.h"

// Moves the header's action and hits addresses that point into the code area
// of `input` to the same place in the other edition, writing into `result`
// (a copy of it). Lower addresses mean "no routine" and stay as they are, and
// so does an address whose bytes do not both lie inside the file.
void MoveHeaderAddresses(const QZByteArray& input, bool eEdition, QZByteArray& result);
