#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "decompiler/operand_tables.h"
#include "decompiler/patterns.h"

// A code template turned into bytes: which bytes must hold which values, and
// its statement text cut into literal pieces and operand pieces, each operand
// piece knowing the byte it is written from. Templates are compiled while the
// program is built, so that the scan compares bytes and writes each line in
// one pass instead of reading hex and replacing text at every trial.

inline constexpr std::size_t MAX_PATTERN_BYTES = 13;
inline constexpr std::size_t MAX_TEXT_PIECES = 8;

// The bytes of a template, eight to a word, the first byte lowest: a window of
// the file read the same way matches when window & mask == value, word by word.
inline constexpr std::size_t PATTERN_WORDS = 2;
static_assert(MAX_PATTERN_BYTES <= 8 * PATTERN_WORDS);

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
    std::uint8_t length = 0;
    std::array<bool, MAX_PATTERN_BYTES> isLiteral{};
    std::array<std::uint8_t, MAX_PATTERN_BYTES> literal{};
    std::array<std::uint64_t, PATTERN_WORDS> mask{};  // 0xFF for each literal byte
    std::array<std::uint64_t, PATTERN_WORDS> value{}; // the literal bytes
    std::uint8_t pieceCount = 0;
    std::array<TextPiece, MAX_TEXT_PIECES> pieces{};
    std::uint8_t maxTextLength = 0; // the longest statement text the template can give
};

namespace byte_pattern_detail {

struct Slot {
    std::string_view name;
    std::uint8_t k = 0;
};

struct Prefix {
    std::string_view mark;
    PieceForm form;
};

inline constexpr std::array<Prefix, 9> PREFIXES = {{
    {"#", PieceForm::Decimal},
    {"$", PieceForm::Address},
    {"&", PieceForm::Chance},
    {"\xC2\xA3", PieceForm::Colour},
    {"*", PieceForm::DirectionLetter},
    {"^", PieceForm::EventNumber},
    {"%", PieceForm::BranchTarget},
    {"!", PieceForm::BitNumber},
    {"@", PieceForm::DirectionWord},
}};

consteval bool IsUpperHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

consteval std::uint8_t DigitValue(char c)
{
    return static_cast<std::uint8_t>(c <= '9' ? c - '0' : c - 'A' + 10);
}

consteval char FoldCase(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

consteval bool EqualFolded(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldCase(a[i]) != FoldCase(b[i]))
            return false;
    return true;
}

consteval bool ContainsFolded(std::string_view text, std::string_view needle)
{
    for (std::size_t i = 0; i + needle.size() <= text.size(); ++i)
        if (EqualFolded(text.substr(i, needle.size()), needle))
            return true;
    return false;
}

// Slot names are lower-case letters that are no hexadecimal digits ("xx",
// "yy", "zz"): a reference left in the text then cannot run into a
// neighbour to form "0x" or "fp", the marks that the pair joining looks for.
consteval bool IsSlotNameLetter(char c)
{
    return c >= 'g' && c <= 'z';
}

struct Compiler {
    BytePattern pattern;
    std::array<Slot, MAX_PATTERN_BYTES> slots{};
    std::size_t slotCount = 0;

    consteval void ReadHexTemplate(std::string_view hex)
    {
        if (hex.empty() || hex.size() % 2 != 0 || hex.size() / 2 > MAX_PATTERN_BYTES)
            throw std::logic_error("a hex template holds 1 to 13 pairs");
        pattern.length = static_cast<std::uint8_t>(hex.size() / 2);
        for (std::uint8_t k = 0; k < pattern.length; ++k) {
            const std::string_view pair = hex.substr(2u * k, 2);
            if (IsUpperHexDigit(pair[0]) && IsUpperHexDigit(pair[1])) {
                pattern.isLiteral[k] = true;
                pattern.literal[k] = static_cast<std::uint8_t>(DigitValue(pair[0]) * 16 + DigitValue(pair[1]));
                const unsigned shift = 8 * (k % 8);
                pattern.mask[k / 8] |= std::uint64_t{0xFF} << shift;
                pattern.value[k / 8] |= std::uint64_t{pattern.literal[k]} << shift;
            } else {
                if (!IsSlotNameLetter(pair[0]) || !IsSlotNameLetter(pair[1]))
                    throw std::logic_error("slot names are lower-case letters g to z");
                slots[slotCount++] = {pair, k};
            }
        }
    }

    // The first slot of that name: a later slot of the same name finds its
    // references already written out.
    consteval const Slot* FindSlot(std::string_view name) const
    {
        for (std::size_t i = 0; i < slotCount; ++i) {
            if (slots[i].name == name)
                return &slots[i];
            if (EqualFolded(slots[i].name, name))
                throw std::logic_error("a reference differs from its slot's name in case only");
        }
        return nullptr;
    }

    consteval void AddPiece(TextPiece piece)
    {
        if (pattern.pieceCount == MAX_TEXT_PIECES)
            throw std::logic_error("too many text pieces");
        pattern.pieces[pattern.pieceCount++] = piece;
    }

    consteval void AddLiteral(std::string_view text)
    {
        if (!text.empty())
            AddPiece({PieceForm::Literal, 0, 0, text});
    }

    // A reference at `pos`, or a piece of form Literal when there is none.
    consteval TextPiece ReferenceAt(std::string_view text, std::size_t pos) const
    {
        for (const Prefix& prefix : PREFIXES) {
            const std::size_t length = prefix.mark.size() + 2;
            if (text.substr(pos, prefix.mark.size()) != prefix.mark || pos + length > text.size())
                continue;
            if (const Slot* slot = FindSlot(text.substr(pos + prefix.mark.size(), 2)))
                return {prefix.form, slot->k, 0, text.substr(pos, length)};
        }
        return {};
    }

    consteval void ReadTextTemplate(std::string_view text)
    {
        std::size_t literalStart = 0;
        std::size_t pos = 0;
        while (pos < text.size()) {
            const TextPiece reference = ReferenceAt(text, pos);
            if (reference.form == PieceForm::Literal) {
                ++pos;
                continue;
            }
            AddLiteral(text.substr(literalStart, pos - literalStart));
            AddPiece(reference);
            pos += reference.text.size();
            literalStart = pos;
        }
        AddLiteral(text.substr(literalStart));
    }

    // Two references of one kind standing side by side are one two-byte
    // operand, the first naming the high byte. The joining looks only at the
    // first "0x" (or "fp") of the text, so a pair is joined only when it
    // writes the first one; the table has no other shape, and any other is
    // refused here rather than written differently.
    consteval void JoinPair(PieceForm form)
    {
        std::size_t first = MAX_TEXT_PIECES;
        std::size_t count = 0;
        for (std::size_t i = 0; i < pattern.pieceCount; ++i) {
            if (pattern.pieces[i].form != form)
                continue;
            if (count++ == 0)
                first = i;
        }
        if (count == 0)
            return;
        if (count != 2 || pattern.pieces[first + 1].form != form)
            throw std::logic_error("a two-byte operand is two references side by side, once");
        if (form == PieceForm::Address)
            for (std::size_t i = 0; i < first; ++i)
                if (pattern.pieces[i].form == PieceForm::BranchTarget)
                    throw std::logic_error("a branch target before an address would stop its joining");
        pattern.pieces[first].kLow = pattern.pieces[first + 1].k;
        pattern.pieces[first].text = {};
        for (std::size_t i = first + 1; i + 1 < pattern.pieceCount; ++i)
            pattern.pieces[i] = pattern.pieces[i + 1];
        pattern.pieces[--pattern.pieceCount] = {};
    }

    // The longest text of each piece: its literal, or the longest rendering
    // of its operand ("0x" and eight digits for an offset, "199.99%" for a
    // chance), or the reference itself where it may stay as written.
    consteval void MeasureText()
    {
        std::size_t length = 0;
        for (std::size_t i = 0; i < pattern.pieceCount; ++i) {
            const TextPiece& piece = pattern.pieces[i];
            switch (piece.form) {
            case PieceForm::Literal: length += piece.text.size(); break;
            case PieceForm::Decimal: length += 3; break;
            case PieceForm::Colour: length += 7; break;
            case PieceForm::DirectionLetter: length += 1; break;
            case PieceForm::EventNumber: length += 1; break;
            case PieceForm::BitNumber: length += piece.text.size() > 1 ? piece.text.size() : 1; break;
            case PieceForm::DirectionWord: length += piece.text.size() > 4 ? piece.text.size() : 4; break;
            case PieceForm::BranchTarget:
            case PieceForm::Address: length += 10; break;
            case PieceForm::Chance: length += 7; break;
            }
        }
        if (length > 255)
            throw std::logic_error("statement text too long");
        pattern.maxTextLength = static_cast<std::uint8_t>(length);
    }

    // Literal text must not hold what the pair joining and the direction
    // word look for, nor, right after an operand, start one of those marks.
    consteval void CheckLiterals() const
    {
        for (std::size_t i = 0; i < pattern.pieceCount; ++i) {
            const TextPiece& piece = pattern.pieces[i];
            if (piece.form != PieceForm::Literal)
                continue;
            if (ContainsFolded(piece.text, "0x") || ContainsFolded(piece.text, "fp") ||
                ContainsFolded(piece.text, CURRENT_PLACE))
                throw std::logic_error("a literal holds 0x, fp or curr");
            const char firstChar = FoldCase(piece.text.front());
            if (i > 0 && (firstChar == 'x' || firstChar == 'p'))
                throw std::logic_error("a literal after an operand starts with x or p");
        }
    }
};

} // namespace byte_pattern_detail

consteval BytePattern CompilePattern(PatternEntry entry)
{
    byte_pattern_detail::Compiler compiler;
    compiler.ReadHexTemplate(entry.hex);
    compiler.ReadTextTemplate(entry.text);
    compiler.JoinPair(PieceForm::Address);
    compiler.JoinPair(PieceForm::Chance);
    compiler.CheckLiterals();
    compiler.MeasureText();
    return compiler.pattern;
}
