/*
 * Checks operand writing and reading against hand-picked statements, an independent
 * text-replacement model and an exhaustive round trip. StatementAt places template bytes at file
 * position p in an otherwise zero buffer and keeps the statement part of the code line
 * AppendCodeLine writes there, so cases can vary both p and the load base. ReplacementModel
 * rebuilds each statement by substituting references in a template row's text and then joining
 * byte pairs, and one test sweeps every slot of every template through all 256 values against it.
 * The ReadOperand tests send values through AppendOperand and back, and list texts that must be
 * refused.
 */
#include "decompiler/operand_format.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "common/hex.h"
#include "decompiler/patterns.h"
#include "decompiler/templates.h"
#include "testing/seeded_random.h"

namespace {

// Addresses are written relative to the load base in use, so the same bytes give different offsets
// under PLAIN and E.
constexpr std::uint32_t PLAIN = 0x5AC0;
constexpr std::uint32_t E = 0x4990;

// The statement text that the bytes give at position p: the line without
// its offset.
std::string StatementAt(std::size_t p, const std::vector<std::uint8_t>& bytes, std::uint32_t loadBase = PLAIN)
{
    // The p zero bytes put the statement at offset p, from which branch targets are computed.
    QZByteArray buffer(p, 0);
    buffer.insert(buffer.end(), bytes.begin(), bytes.end());
    LineList lines;
    AppendCodeLine(buffer, p, loadBase, lines);
    // The line begins with its offset and ": "; only the statement after it is compared, and at(0)
    // throws when no line was appended.
    return lines.at(0).substr(lines[0].find(": ") + 2);
}

struct OperandCase {
    std::vector<std::uint8_t> bytes;
    std::string text;
    std::size_t p = 0x100;
    std::uint32_t loadBase = PLAIN;
};

TEST(AppendOperand, WritesEachOperandInTheScriptsNotation)
{
    // In the CREATE rows the first operand byte is a direction: 0x42 writes nothing and takes back
    // its comma, while 0x00 has no entry and leaves "@yy" standing.
    const OperandCase cases[] = {
        {{0xA9, 0x0C, 0x20, 0x37, 0x1B}, "SCORE(12)"},
        {{0xA9, 0xFF, 0x4C, 0x2C, 0x1C}, "SOUND(255)"},
        {{0xA9, 0x0B, 0x20, 0xAE, 0x19}, "MOVE(N)"}, // only the low three bits count
        {{0xA9, 0x04, 0x20, 0xAE, 0x19}, "MOVE(F)"},
        {{0xA9, 0x0F, 0x20, 0xAE, 0x19}, "MOVE(L)"},
        {{0xA9, 0x09, 0x85, 0x69}, "FLASH(RED)"},
        {{0xA9, 0xFF, 0x85, 0x69}, "FLASH(WHITE)"},
        {{0xA2, 0x03, 0xA0, 0x1F, 0x20, 0x82, 0x19}, "CHANGE(Character3,Character31)"},
        {{0xA0, 0x42, 0xA9, 0x05, 0x20, 0xEB, 0x19}, "CREATE(Character5)"},
        {{0xA0, 0x63, 0xA9, 0x05, 0x20, 0xEB, 0x19}, "CREATE(Character5,SE)"},
        {{0xA0, 0xFF, 0xA9, 0x05, 0x4C, 0x54, 0x1A}, "CREATE(Character5,W)"},
        {{0xA0, 0x00, 0xA9, 0x05, 0x20, 0xEB, 0x19}, "CREATE(Character5,@yy)"}, // no such direction
        {{0xA0, 0x20, 0xA5, 0x1D, 0x20, 0xEB, 0x19}, "CREATE(CONTENTS,S)"},
        {{0xA0, 0x42, 0xA5, 0x1D, 0x20, 0xEB, 0x19}, "CREATE(CONTENTS)"},
        {{0xA5, 0x64, 0x29, 0x80, 0xD0, 0x00}, "IF UserFlag7 GOTO 0x0106"},
        {{0xA5, 0x64, 0x29, 0x00, 0xD0, 0x00}, "IF UserFlag0 GOTO 0x0106"},
        {{0xA5, 0x64, 0x29, 0x06, 0xF0, 0x00}, "IF NOT UserFlag!xx GOTO 0x0106"}, // not one bit
        {{0xA5, 0x0E, 0x29, 0x0F, 0xD0, 0x00}, "IF NOT EVENT(3) GOTO 0x0106"},
        {{0xA5, 0x0E, 0x29, 0xFF, 0xF0, 0x00}, "IF EVENT(7) GOTO 0x0106"},
        {{0xA5, 0x0E, 0x29, 0x01, 0xF0, 0x00}, "IF EVENT(0) GOTO 0x0106"},
        {{0xA5, 0x0E, 0x29, 0x04, 0xD0, 0x00}, "IF NOT EVENT(0) GOTO 0x0106"}, // no 2^(n+1) - 1
        {{0xB1, 0x58, 0x29, 0x40, 0xD0, 0x00}, "IF NOT STATE(0) GOTO 0x0106"},
        {{0xB1, 0x58, 0x49, 0x40, 0x91, 0x58}, "FLIP"},
        {{0x60}, "END"},
    };
    for (const OperandCase& c : cases)
        EXPECT_EQ(StatementAt(c.p, c.bytes, c.loadBase), c.text) << c.text;
}

// A branch goes from the byte after its operand, the operand a signed byte.
TEST(AppendOperand, WritesBranchTargetsAsFileOffsets)
{
    // Example: with p = 0x100 and the branch operand at index 3, 0xFA gives 0x104 - 6 = 0xFE. The
    // CHANCE row branches back 13 bytes to its own start, and the last row, 0xFFE0 + 4 + 0x40 =
    // 0x10024, needs a fifth digit.
    const OperandCase cases[] = {
        {{0xC9, 0x05, 0xD0, 0x05}, "IF NOT CONTENTS Character5 GOTO 0x0109"},
        {{0xC9, 0x05, 0xF0, 0xFA}, "IF CONTENTS Character5 GOTO 0x00FE"},
        {{0xC9, 0x05, 0xF0, 0x80}, "IF CONTENTS Character5 GOTO 0x0084"},
        {{0xC9, 0x05, 0xF0, 0x7F}, "IF CONTENTS Character5 GOTO 0x0183"},
        {{0x20, 0xCB, 0x18, 0xF0, 0x08}, "IF KEY GOTO 0x010D"},
        {{0xA9, 0x00, 0x85, 0x33, 0xA9, 0x40, 0x85, 0x34, 0x20, 0xE0, 0x1C, 0x90, 0xF3}, "IF CHANCE(50%) GOTO 0x0100"},
        {{0xB1, 0x58, 0x10, 0x10}, "IF NOT MOVING GOTO 0xFFE4", 0xFFD0},
        {{0xB1, 0x58, 0x10, 0x40}, "IF NOT MOVING GOTO 0x10024", 0xFFE0},
    };
    for (const OperandCase& c : cases)
        EXPECT_EQ(StatementAt(c.p, c.bytes, c.loadBase), c.text) << c.text;
}

// "$xx$yy" joins the high byte xx and the low byte yy into a run-time
// address and writes it as a file offset, wrapping below the load base.
TEST(AppendOperand, WritesJumpAddressesAsFileOffsets)
{
    // Worked: 0x5B34 - 0x5AC0 = 0x74; 0x5ABF lies one below the base and wraps to eight digits;
    // under E, 0x1234 - 0x4990 wraps to 0xFFFFC8A4. Opcodes 0x20 and 0x4C write the same GOTO.
    const OperandCase cases[] = {
        {{0x4C, 0x34, 0x5B}, "GOTO 0x0074"},
        {{0x20, 0x34, 0x5B}, "GOTO 0x0074"},
        {{0x4C, 0xC0, 0x5A}, "GOTO 0x0000"},
        {{0x4C, 0xFF, 0xFF}, "GOTO 0xA53F"},
        {{0x4C, 0xBF, 0x5A}, "GOTO 0xFFFFFFFF"},
        {{0x4C, 0x34, 0x12}, "GOTO 0xFFFFC8A4", 0x100, E},
        {{0x4C, 0x80, 0x4A}, "GOTO 0x00F0", 0x100, E},
    };
    for (const OperandCase& c : cases)
        EXPECT_EQ(StatementAt(c.p, c.bytes, c.loadBase), c.text) << c.text;
}

// "&yy&xx": yy is the high byte of a chance out of 32768, written in per
// cent with at most two decimals, halves rounded to the even hundredth.
TEST(AppendOperand, WritesChancesInPerCent)
{
    // Worked: 0x0C00 is 9.375%, a tie rounded to even 9.38; 0x0400 is 3.125%, rounded to even
    // 3.12; 0x0002 is about 0.006%, nearer 0.01% than 0%; 0x3333 rounds to exactly 40%.
    const struct {
        std::uint8_t high, low;
        const char* percent;
    } cases[] = {
        {0x40, 0x00, "50%"},   {0x10, 0x00, "12.5%"}, {0x00, 0x01, "0%"},    {0x00, 0x03, "0.01%"},
        {0x04, 0x00, "3.12%"}, {0x0C, 0x00, "9.38%"}, {0xFF, 0xFF, "200%"},  {0x80, 0x00, "100%"},
        {0x01, 0x00, "0.78%"}, {0x00, 0x00, "0%"},    {0x00, 0x02, "0.01%"}, {0x33, 0x33, "40%"},
    };
    for (const auto& c : cases) {
        // The code stores the low byte first and the high byte later, while the text names the
        // high byte first.
        const std::vector<std::uint8_t> bytes = {0xA9, c.low, 0x85, 0x33, 0xA9, c.high, 0x85,
                                                 0x34, 0x20, 0x43, 0x1D, 0xB0, 0x00};
        EXPECT_EQ(StatementAt(0x100, bytes), std::string("IF NOT CHANCE(") + c.percent + ") GOTO 0x010D")
            << c.percent;
    }
}

// The operand formatting as a sequence of text replacements: each slot in
// turn replaces its references prefix by prefix, then the first "0x" and the
// first "fp" of the text are joined with a second field four characters on.
// The templates, read once and written piece by piece, must write exactly
// what this writes.
class ReplacementModel {
public:
    // Slots come from the row's hex string, two characters per byte: a pair of upper-case hex
    // digits is a literal, anything else names the slot whose references are replaced with that
    // byte's rendering.
    static std::string Statement(const TemplateRow& entry, std::span<const std::uint8_t> bytes, std::size_t p,
                                 std::uint32_t loadBase)
    {
        std::string text(entry.text);
        for (std::size_t k = 0; k < bytes.size(); ++k) {
            const std::string_view pair = entry.hex.substr(2 * k, 2);
            if (!IsLiteral(pair))
                text = FillOperand(text, pair, bytes[k], k, p);
        }
        return JoinOperandPairs(text, loadBase);
    }

private:
    static bool IsLiteral(std::string_view pair)
    {
        const auto digit = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
        return digit(pair[0]) && digit(pair[1]);
    }

    // Folding lets ReplaceAll match references regardless of ASCII letter case.
    static char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

    // Matches are replaced left to right without overlap, and replaced text is never scanned
    // again.
    static std::string ReplaceAll(const std::string& text, std::string_view from, std::string_view to)
    {
        std::string out;
        std::size_t i = 0;
        while (i < text.size()) {
            bool match = i + from.size() <= text.size();
            for (std::size_t j = 0; match && j < from.size(); ++j)
                match = Fold(text[i + j]) == Fold(from[j]);
            if (match) {
                out += to;
                i += from.size();
            } else {
                out += text[i++];
            }
        }
        return out;
    }

    static std::string FillOperand(std::string text, std::string_view name, std::uint8_t v, std::size_t k,
                                   std::size_t p)
    {
        for (const std::string_view prefix : {"#", "$", "&", "\xC2\xA3", "*", "^", "%", "!", "@"}) {
            const std::string reference = std::string(prefix) + std::string(name);
            if (text.find(reference) == std::string::npos)
                continue;
            // A byte with two or more bits set skips "!", so its reference stays in the text, as
            // with AppendBitNumber.
            if (prefix == "!" && v != 0 && !std::has_single_bit(v))
                continue;
            if (prefix == "@") {
                // An "@" byte without a direction entry leaves its reference; any ",curr" left
                // afterwards is removed, the model's way of dropping the comma before the current
                // place.
                for (const DirectionEntry& entry : DIRECTIONS)
                    if (entry.value == v)
                        text = ReplaceAll(text, reference, entry.word);
                if (text.find(",curr") != std::string::npos)
                    text = ReplaceAll(text, ",curr", "");
                continue;
            }
            text = ReplaceAll(text, reference, Rendering(prefix, v, k, p));
        }
        return text;
    }

    static std::string Rendering(std::string_view prefix, std::uint8_t v, std::size_t k, std::size_t p)
    {
        if (prefix == "#")
            return std::to_string(v);
        // Address and chance bytes become two-digit markers, "0x" or "fp" plus hex, which
        // JoinOperandPairs later merges with their partner byte.
        if (prefix == "$")
            return "0x" + Hex(v, 2);
        if (prefix == "&")
            return "fp" + Hex(v, 2);
        if (prefix == "*")
            return std::string(DIRECTION_LETTERS[v % 8]);
        if (prefix == "%")
            return "0x" + Hex(static_cast<std::uint32_t>(p + k + 1 + v - (v >= 0x80 ? 256 : 0)), 4);
        if (prefix == "!")
            return std::to_string(v == 0 ? 0 : std::countr_zero(v));
        if (prefix == "^") {
            // The search looks for n from 0 to 7 with v = 2^(n+1) - 1: 0x0F matches at n = 3,
            // while 0x04 matches none and gives 0.
            for (int n = 0; n < 8; ++n)
                if (v == (2 << n) - 1)
                    return std::to_string(n);
            return "0";
        }
        return std::string(COLOURS[v % 8]);
    }

    static std::string JoinOperandPairs(std::string text, std::uint32_t loadBase)
    {
        std::size_t q = text.find("0x");
        // A pair appears as "0xHH0xLL", the second marker four characters after the first, and
        // only the first "0x" of the text is tried. Example: "0x5B0x34" under load base 0x5AC0
        // becomes "0x0074".
        if (q != std::string::npos && q + 6 <= text.size() && text.compare(q + 4, 2, "0x") == 0) {
            const std::uint32_t address = HexByte(text, q + 2) * 256 + HexByte(text, q + 6);
            text = ReplaceAll(text, text.substr(q, 8), "0x" + Hex(address - loadBase, 4));
        }
        q = text.find("fp");
        if (q != std::string::npos && q + 6 <= text.size() && text.compare(q + 4, 2, "fp") == 0) {
            const double f = HexByte(text, q + 2) * 256.0 + HexByte(text, q + 6);
            char percent[32];
            // nearbyint rounds halves to even in the default rounding mode, like ChanceHundredths.
            // "%.15g" drops trailing zeros and, at 15 significant digits, hides the binary error
            // of dividing by 100, so 312 / 100 prints as 3.12.
            std::snprintf(percent, sizeof percent, "%.15g%%", std::nearbyint(f / 32768 * 10000) / 100);
            text = ReplaceAll(text, text.substr(q, 8), percent);
        }
        return text;
    }

    static std::uint32_t HexByte(const std::string& text, std::size_t at)
    {
        return static_cast<std::uint32_t>(std::stoul(text.substr(at, 2), nullptr, 16));
    }
};

TEST(AppendOperand, WritesWhatReplacingTheReferencesOneByOneWrites)
{
    SeededRandom random(99);
    QZByteArray buffer(0x10100, 0);
    for (std::size_t i = 0; i < PATTERNS.size(); ++i) {
        const ByteTemplate& hex = Templates()[i].hex;
        // Each slot in turn runs through every value while the others vary.
        for (std::size_t swept = 0; swept < hex.length; ++swept) {
            if (!hex.isSlot[swept])
                continue;
            for (unsigned v = 0; v < 256; ++v) {
                // Starting at 0xF0 keeps a backward branch of up to 128 bytes above offset zero,
                // and positions past 0xFFFF give five-digit offsets.
                const std::size_t p = 0xF0 + random.Below(0x10000);
                const auto bytes = std::span(buffer).subspan(p, hex.length);
                for (std::size_t k = 0; k < hex.length; ++k)
                    bytes[k] = hex.isSlot[k] ? random.Byte() : hex.literal[k];
                bytes[swept] = static_cast<std::uint8_t>(v);
                // The load base alternates with the parity of v, so every template meets both
                // bases.
                const std::uint32_t loadBase = v % 2 == 0 ? PLAIN : E;

                std::string line;
                WriteCodeLine(line, buffer, p, Templates()[i], loadBase);
                // Templates() and PATTERNS share indexes: the prepared template writes the line,
                // while the model works from the row's raw text and hex.
                ASSERT_EQ(line.substr(line.find(": ") + 2), ReplacementModel::Statement(PATTERNS[i], bytes, p, loadBase))
                    << "template " << i + 1 << " at " << Hex(static_cast<std::uint32_t>(p), 4);
            }
        }
    }
}

// Every value an operand can hold is written, read back and written again:
// the value read gives the same text. References left standing ("!xx",
// "@yy") read back too.
TEST(ReadOperand, ReadsBackEveryRenderingOfEveryValue)
{
    const struct {
        OperandForm form;
        std::uint32_t values; // 0 to values - 1
        std::string_view reference;
    } forms[] = {
        {OperandForm::Decimal, 256, "#xx"},          {OperandForm::Colour, 256, "\xC2\xA3xx"},
        {OperandForm::DirectionLetter, 256, "*xx"},  {OperandForm::EventNumber, 256, "^xx"},
        {OperandForm::BitNumber, 256, "!xx"},        {OperandForm::DirectionWord, 256, "@yy"},
        {OperandForm::Chance, 0x10000, "&yy"},       {OperandForm::BranchTarget, 0x20000, "%zz"},
    };
    for (const auto& f : forms) {
        for (std::uint32_t value = 0; value < f.values; ++value) {
            std::string text;
            AppendOperand(text, f.form, value, f.reference);
            const std::optional<std::uint32_t> read = ReadOperand(f.form, text, f.reference);
            ASSERT_TRUE(read) << f.reference << " " << value << ": " << text;
            std::string again;
            AppendOperand(again, f.form, *read, f.reference);
            ASSERT_EQ(again, text) << f.reference << " " << value;
        }
    }
    for (const std::uint32_t offset : {0xFFFFC8A4u, 0xFFFFFFFFu, 0x00F0u})
        EXPECT_EQ(ReadOperand(OperandForm::Address, "0x" + Hex(offset, 4), "$xx"), offset);
}

TEST(ReadOperand, RefusesWhatNoValueIsWrittenAs)
{
    const struct {
        OperandForm form;
        std::string_view text;
    } cases[] = {
        {OperandForm::Decimal, "256"},       {OperandForm::Decimal, "007"},    {OperandForm::Decimal, "-1"},
        {OperandForm::Decimal, ""},          {OperandForm::Colour, "red"},     {OperandForm::DirectionLetter, "NE"},
        {OperandForm::EventNumber, "8"},     {OperandForm::BitNumber, "!yy"},  {OperandForm::DirectionWord, "UP"},
        {OperandForm::Chance, "50.0%"},      {OperandForm::Chance, "50"},      {OperandForm::Chance, "200.01%"},
        {OperandForm::Chance, "0.125%"},     {OperandForm::Address, "0x123"},  {OperandForm::Address, "0x00123"},
        {OperandForm::Address, "0x01a0"},    {OperandForm::Address, "0x"},     {OperandForm::BranchTarget, "0100"},
    };
    // Every case passes "!xx", so "!yy" matches no reference and fails. "007", "50.0%" and
    // "0x00123" read a value but write different text, and "200.01%" is clamped to 0xFFFF, which
    // writes 200%.
    for (const auto& c : cases)
        EXPECT_FALSE(ReadOperand(c.form, c.text, "!xx")) << c.text;
    // The plainest value of each text.
    EXPECT_EQ(ReadOperand(OperandForm::DirectionLetter, "N", "*xx"), 3u);
    // Worked: "2" reads as (2 << 2) - 1 = 7, "3" as 1 << 3 = 8, and "50%" as (5000 * 2048 + 312) /
    // 625 = 16384.
    EXPECT_EQ(ReadOperand(OperandForm::EventNumber, "2", "^xx"), 7u);
    EXPECT_EQ(ReadOperand(OperandForm::BitNumber, "3", "!xx"), 8u);
    EXPECT_EQ(ReadOperand(OperandForm::DirectionWord, "curr", "@yy"), 0x42u);
    EXPECT_EQ(ReadOperand(OperandForm::Chance, "50%", "&yy"), 0x4000u);
}

} // namespace
