#pragma once

#include <cstddef>
#include <cstdint>

#include "common/byte_array.h"
#include "common/line_list.h"
#include "decompiler/code_block.h"

// Decodes the statement at file position p, which must lie inside the
// buffer: the first template in table order that matches gives its code
// line, and a byte that none matches gives a fallback line. Appends the line
// and returns the number of bytes it covers.
std::size_t AppendCodeLine(const QZByteArray& buffer, std::size_t p, std::uint32_t loadBase, LineList& lines);

// Appends the code lines of one block, from its start while the position is
// not past its end (nor past the end of the buffer). A template that begins
// inside the block is written whole even when it reaches beyond the end. In
// an action block, "DEFINE HITS" goes before the line that begins at the
// type's own hits offset. Each line appended is added to `textCost`, the
// text's cost so far, and TextTooLarge stops the scan once it passes the
// budget.
void ScanCodeBlock(const QZByteArray& buffer, std::uint32_t loadBase, const CodeBlock& block, LineList& lines,
                   std::size_t& textCost);
