#pragma once

#include "common/byte_array.h"

// Rewrites an object file for the other edition of the run-time: from the e
// edition to the plain one when `eEdition` is true, the other way when it is
// false. The header's routine addresses and the code's absolute jumps and
// calls move by the distance between the load bases, and the code's calls
// into the run-time become the other edition's. Every other byte is kept, and
// the result is exactly as long as the input, whatever the input holds.
QZByteArray Convert(const QZByteArray& input, bool eEdition);
