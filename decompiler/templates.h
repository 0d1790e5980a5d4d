#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/byte_array.h"
#include "common/byte_template.h"
#include "common/line_list.h"
#include "decompiler/operand_format.h"
#include "decompiler/patterns.h"

// The code templates of PATTERNS, read once, and the code lines they give.

// A piece of a text template: literal text, or an operand.
using TextPiece = std::variant<std::string_view, Operand>;

// A template read: its hex template, and its text template cut into pieces,
// each operand knowing the byte it is written from, so that a code line is
// written in one walk over the pieces instead of by replacing references.
struct Template {
    ByteTemplate hex;
    std::vector<TextPiece> text;
};

// Reads one row; a row that could not be written as its text template reads
// throws std::logic_error.
Template ReadTemplate(TemplateRow row);

// PATTERNS read, in table order, on the first call.
const std::vector<Template>& Templates();

// The row of the first template, in table order, that matches at p (below
// the buffer's size), or nothing when none does (a template that would reach
// past the end of the buffer does not).
std::optional<std::size_t> MatchingTemplate(std::span<const std::uint8_t> buffer, std::size_t p);

// The statement text of template `t` written from `bytes`, its bytes as they
// stand in the file from position `p` on.
void WriteStatement(std::string& out, const Template& t, std::span<const std::uint8_t> bytes, std::size_t p,
                    std::uint32_t loadBase);

// Code lines: the file offset in at least four upper-case hexadecimal
// digits, ": " and the statement text.

// The code line of template `t`, which matches at p, written into `line`,
// which is empty: the scan builds each line where the list keeps it.
void WriteCodeLine(std::string& line, const QZByteArray& buffer, std::size_t p, const Template& t,
                   std::uint32_t loadBase);

// What the scan read at one line of the direct text: the code's offset and
// length, and the number of its template in PATTERNS; FALLBACK for a byte
// that no template matches, NOT_CODE for a line that is no code (a heading,
// a flag).
struct ScannedCode {
    static constexpr std::uint8_t FALLBACK = 0xFF;
    static constexpr std::uint8_t NOT_CODE = 0xFE;

    std::uint32_t offset = 0;
    std::uint8_t length = 0;
    std::uint8_t row = NOT_CODE;

    std::size_t End() const { return std::size_t{offset} + length; }
    bool operator==(const ScannedCode&) const = default;
};
static_assert(PATTERNS.size() < ScannedCode::NOT_CODE);

// Decodes the statement at file position p, which must lie inside the
// buffer: the first template in table order that matches gives its code
// line, and a byte that none matches gives a fallback line, its value in two
// digits (a template that would reach past the end of the buffer does not
// match). Appends the line and says what it read.
ScannedCode AppendCodeLine(const QZByteArray& buffer, std::size_t p, std::uint32_t loadBase, LineList& lines);
