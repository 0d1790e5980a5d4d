#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/byte_template.h"
#include "decompiler/patterns.h"

// A code template of PATTERNS compiled: its byte template, and its statement
// text cut into literal pieces and operand pieces, each operand piece knowing
// the byte it is written from. The table is compiled once, on first use, so
// that the scan compares bytes and writes each line in one pass instead of
// reading hex and replacing text at every trial.

inline constexpr std::size_t MAX_TEXT_PIECES = 8;

enum class PieceForm : std::uint8_t {
    Literal,         // text copied as it stands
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

struct TextPiece {
    PieceForm form = PieceForm::Literal;
    std::uint8_t k = 0;    // byte index of the operand (of the high byte of a pair)
    std::uint8_t kLow = 0; // byte index of the low byte of a pair
    // A literal's text; for an operand, the reference as the template writes
    // it, which stays in the line when the byte has no rendering ("!", "@").
    std::string_view text;
};

struct BytePattern {
    ByteTemplate bytes;
    std::uint8_t pieceCount = 0;
    std::array<TextPiece, MAX_TEXT_PIECES> pieces{};
    std::uint8_t maxTextLength = 0; // the longest statement text the template can give
};

// Compiles one row; a malformed row throws std::logic_error.
BytePattern CompilePattern(PatternEntry entry);

// PATTERNS compiled, in table order, and their byte templates indexed for
// the scan.
struct PatternTable {
    std::vector<BytePattern> patterns;
    TemplateTable templates;
};

// Compiled on the first call.
const PatternTable& CompiledPatterns();
