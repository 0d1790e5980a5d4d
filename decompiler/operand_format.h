#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Operands written in the script's notation from the bytes a template
// captured.

// File offsets, at the head of code lines and as jump targets, are written
// in upper-case hexadecimal of at least this many digits.
inline constexpr int OFFSET_DIGITS = 4;

// How an operand is written; the prefix of its reference in a text template
// stands after each.
enum class OperandForm : std::uint8_t {
    Decimal,         // "#": the byte in decimal
    Colour,          // "£": the colour named by the low three bits
    DirectionLetter, // "*": the direction letter of the low three bits
    EventNumber,     // "^": n where the byte is 2^(n+1) - 1, otherwise 0
    BranchTarget,    // "%": the file offset that a relative branch goes to
    BitNumber,       // "!": the number of the byte's one set bit (0 for none)
    DirectionWord,   // "@": the word of the direction table for the byte
    Address,         // "$hi$lo": a run-time address, written as a file offset
    Chance,          // "&hi&lo": a chance out of 32768, written in per cent
};

// One operand of a text template. An address or a chance is two references
// side by side in the text, the first naming the high byte.
struct Operand {
    OperandForm form = OperandForm::Decimal;
    std::uint8_t k = 0;    // the byte index of its slot (of the high byte of a pair)
    std::uint8_t kLow = 0; // the byte index of the low byte of a pair
    // The reference as the template writes it, which stays in the text when
    // the byte has no rendering ("!", "@").
    std::string_view reference;
};

// The value an operand is written from, given `bytes`, the template's bytes
// as they stand in the file from position `p` on: the captured byte; for a
// branch, the file offset it goes to; for an address, hi * 256 + lo minus the
// load base, modulo 2^32 (one below the load base gives eight digits
// beginning FFFF); for a chance, hi * 256 + lo out of 32768.
std::uint32_t OperandValue(const Operand& operand, std::span<const std::uint8_t> bytes, std::size_t p,
                           std::uint32_t loadBase);

// Appends an operand of that form written from its value: a chance in per
// cent, rounded to hundredths with ties to even, a branch target or an
// address as "0x" and a file offset. `reference` is the operand as the
// template writes it, which "!" and "@" leave standing for a byte they have
// no word for. A direction that names the current place writes nothing and
// takes back the comma before it.
void AppendOperand(std::string& out, OperandForm form, std::uint32_t value, std::string_view reference);

// The operand written from `bytes` as above.
inline void AppendOperand(std::string& out, const Operand& operand, std::span<const std::uint8_t> bytes,
                          std::size_t p, std::uint32_t loadBase)
{
    AppendOperand(out, operand.form, OperandValue(operand, bytes, p, loadBase), operand.reference);
}

// The inverse of AppendOperand: a value that it writes as exactly `text`
// (written after no comma), or nothing when none does. Several values can
// give one text ("MOVE(N)" from 3, 11, 19 ...); the one given back is the
// plainest: the low three bits alone, 2^(n+1) - 1 for an event number, one
// bit for a flag number, 3 and 0 for a "!" and an "@" reference left
// standing, the chance nearest to the per cent written.
std::optional<std::uint32_t> ReadOperand(OperandForm form, std::string_view text, std::string_view reference);

// What ReadOperand takes for that form, in words: "a number from 0 to 255",
// "one of E, S, W, N, F, R, B, L".
std::string OperandRange(OperandForm form);
