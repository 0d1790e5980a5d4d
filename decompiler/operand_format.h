#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "decompiler/byte_pattern.h"

// File offsets, at the head of code lines and as jump targets, are written
// in upper-case hexadecimal of at least this many digits.
inline constexpr int OFFSET_DIGITS = 4;

// Writes the statement text of a matched template: its literal text, and each
// operand in the script's notation from the byte it captured. `bytes` are the
// template's bytes as they stand in the file from position `p` on.
//
// This is the filling of every slot and the joining of the two-byte operands
// in one walk over the compiled text: a "$" pair gives "0x" and the file
// offset of the run-time address (hi * 256 + lo - load base, modulo 2^32, so
// an address below the load base gives eight digits beginning FFFF), and an
// "&" pair the chance hi * 256 + lo out of 32768 in per cent, rounded to
// hundredths with ties to even. A "!" or "@" operand without a rendering stays
// as the template writes it, and a direction that names the current place
// vanishes with the comma before it.
void FillOperands(std::string& out, const BytePattern& pattern, std::span<const std::uint8_t> bytes,
                  std::size_t p, std::uint32_t loadBase);
