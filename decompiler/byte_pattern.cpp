#include "decompiler/byte_pattern.h"

#include <stdexcept>
#include <utility>

#include "decompiler/operand_tables.h"
#include "decompiler/patterns.h"

namespace {

struct Slot {
    std::string_view name;
    std::uint8_t k = 0;
};

struct Prefix {
    std::string_view mark;
    PieceForm form;
};

constexpr std::array<Prefix, 9> PREFIXES = {{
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

char FoldCase(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualFolded(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldCase(a[i]) != FoldCase(b[i]))
            return false;
    return true;
}

bool ContainsFolded(std::string_view text, std::string_view needle)
{
    for (std::size_t i = 0; i + needle.size() <= text.size(); ++i)
        if (EqualFolded(text.substr(i, needle.size()), needle))
            return true;
    return false;
}

struct Compiler {
    BytePattern pattern;
    std::array<Slot, TEMPLATE_BYTES> slots{};
    std::size_t slotCount = 0;

    void ReadHexTemplate(std::string_view hex)
    {
        pattern.bytes = ReadByteTemplate(hex);
        for (std::uint8_t k = 0; k < pattern.bytes.length; ++k)
            if (pattern.bytes.isSlot[k])
                slots[slotCount++] = {hex.substr(2u * k, 2), k};
    }

    // The first slot of that name: a later slot of the same name finds its
    // references already written out.
    const Slot* FindSlot(std::string_view name) const
    {
        for (std::size_t i = 0; i < slotCount; ++i) {
            if (slots[i].name == name)
                return &slots[i];
            if (EqualFolded(slots[i].name, name))
                throw std::logic_error("a reference differs from its slot's name in case only");
        }
        return nullptr;
    }

    void AddPiece(TextPiece piece)
    {
        if (pattern.pieceCount == MAX_TEXT_PIECES)
            throw std::logic_error("too many text pieces");
        pattern.pieces[pattern.pieceCount++] = piece;
    }

    void AddLiteral(std::string_view text)
    {
        if (!text.empty())
            AddPiece({PieceForm::Literal, 0, 0, text});
    }

    // A reference at `pos`, or a piece of form Literal when there is none.
    TextPiece ReferenceAt(std::string_view text, std::size_t pos) const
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

    void ReadTextTemplate(std::string_view text)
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
    void JoinPair(PieceForm form)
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
    void MeasureText()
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
    void CheckLiterals() const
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

} // namespace

BytePattern CompilePattern(PatternEntry entry)
{
    Compiler compiler;
    compiler.ReadHexTemplate(entry.hex);
    compiler.ReadTextTemplate(entry.text);
    compiler.JoinPair(PieceForm::Address);
    compiler.JoinPair(PieceForm::Chance);
    compiler.CheckLiterals();
    compiler.MeasureText();
    return compiler.pattern;
}

const PatternTable& CompiledPatterns()
{
    static const PatternTable TABLE = [] {
        std::vector<BytePattern> patterns;
        std::vector<ByteTemplate> templates;
        for (const PatternEntry& entry : PATTERNS) {
            patterns.push_back(CompilePattern(entry));
            templates.push_back(patterns.back().bytes);
        }
        return PatternTable{std::move(patterns), TemplateTable(std::move(templates))};
    }();
    return TABLE;
}
