#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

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

// One operand written alone, as FillOperands writes it: `value` is the
// captured byte, for a "$" pair the file offset it names, for a "%" branch
// the file offset it goes to, and for an "&" pair the chance out of 32768.
// `reference` is the operand as the template writes it, which "!" and "@"
// leave standing for a byte they have no word for. A direction that names
// the current place takes the comma before it off `out`.
void AppendOperand(std::string& out, PieceForm form, std::uint32_t value, std::string_view reference);

// The inverse of AppendOperand: a value that it writes as exactly `text`
// (written after no comma), or nothing when none does. Several values can
// give one text ("MOVE(N)" from 3, 11, 19 ...); the one given back is the
// plainest: the low three bits alone, 2^(n+1) - 1 for an event number, one
// bit for a flag number, 3 and 0 for a "!" and an "@" reference left
// standing, the chance nearest to the per cent written.
std::optional<std::uint32_t> ReadOperand(PieceForm form, std::string_view text, std::string_view reference);
