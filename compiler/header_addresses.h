#pragma once

#include <cstdint>

#include "common/byte_array.h"
#include "compiler/compile_errors.h"
#include "compiler/placed_code.h"

// Writes the action and hits addresses of the 32 types into the file's
// header so that the decompiler finds each placed block: its kind, its start
// and an end within its last line (the scan writes a line that runs past the
// end whole), and an empty block for a block without lines.
//
// The placed blocks fix the start of each block and the hits address of an
// action block with an inner DEFINE HITS. The rest is free: the hits address
// of any other action block (which must not be a line start of its own
// block, or the scan would show a DEFINE HITS there), the action address of
// a type without an action block (0, or below the code area), the start of
// an empty block. The end of a block is bounded by the next later type's
// non-zero action address and cut by the first other type, in type order,
// whose hits address lies inside; a free hits address can make that cut
// where a block must end, or, set to a block's start, keep a later type's
// hits routine from cutting it.
void WriteHeaderAddresses(QZByteArray& file, const PlacedScript& placed, std::uint32_t loadBase,
                          CompileErrors& errors);
