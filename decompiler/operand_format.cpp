#include "decompiler/operand_format.h"

#include <bit>
#include <charconv>
#include <string_view>

#include "common/hex.h"
#include "decompiler/patterns.h"

namespace {

constexpr unsigned CHANCE_ONE = 32768; // the chance that always comes true

void AppendDecimal(std::string& out, unsigned value)
{
    char digits[12];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

void AppendOffset(std::string& out, std::uint32_t offset)
{
    out += "0x";
    AppendHex(out, offset, OFFSET_DIGITS);
}

// A relative branch goes from the instruction after it, which begins right
// behind the operand byte; the operand is a signed two's-complement byte.
std::uint32_t BranchTarget(std::size_t p, unsigned k, std::uint8_t v)
{
    const std::int64_t displacement = v < 0x80 ? v : v - 256;
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(p + k + 1) + displacement);
}

// v = 2^(n+1) - 1 gives n; any other byte gives 0.
unsigned EventNumber(std::uint8_t v)
{
    const unsigned next = v + 1u;
    return v != 0 && std::has_single_bit(next) ? std::countr_zero(next) - 1u : 0u;
}

// f / 32768 * 10000, rounded with ties to even, is exact in whole numbers as
// f * 625 / 2048; written as a number with up to two decimals and no
// trailing zeros.
void AppendChance(std::string& out, unsigned f)
{
    constexpr unsigned NUMERATOR = 625, DENOMINATOR = 2048; // 10000 / 32768
    static_assert(NUMERATOR * CHANCE_ONE == 10000 * DENOMINATOR);
    unsigned hundredths = f * NUMERATOR / DENOMINATOR;
    const unsigned remainder = f * NUMERATOR % DENOMINATOR;
    if (2 * remainder > DENOMINATOR || (2 * remainder == DENOMINATOR && hundredths % 2 == 1))
        ++hundredths;
    AppendDecimal(out, hundredths / 100);
    const unsigned fraction = hundredths % 100;
    if (fraction != 0) {
        out += '.';
        out += static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0)
            out += static_cast<char>('0' + fraction % 10);
    }
    out += '%';
}

void AppendBitNumber(std::string& out, std::uint8_t v, std::string_view reference)
{
    if (v == 0)
        out += '0';
    else if (std::has_single_bit(v))
        AppendDecimal(out, static_cast<unsigned>(std::countr_zero(v)));
    else
        out += reference;
}

void AppendDirectionWord(std::string& out, std::uint8_t v, std::string_view reference)
{
    for (const DirectionEntry& entry : DIRECTIONS) {
        if (entry.value != v)
            continue;
        if (entry.word == CURRENT_PLACE && !out.empty() && out.back() == ',')
            out.pop_back();
        else
            out += entry.word;
        return;
    }
    out += reference;
}

} // namespace

void AppendOperand(std::string& out, const Operand& operand, std::span<const std::uint8_t> bytes, std::size_t p,
                   std::uint32_t loadBase)
{
    const std::uint8_t v = bytes[operand.k];
    switch (operand.form) {
    case OperandForm::Decimal:
        AppendDecimal(out, v);
        return;
    case OperandForm::Colour:
        out += COLOURS[v % COLOURS.size()];
        return;
    case OperandForm::DirectionLetter:
        out += DIRECTION_LETTERS[v % DIRECTION_LETTERS.size()];
        return;
    case OperandForm::EventNumber:
        AppendDecimal(out, EventNumber(v));
        return;
    case OperandForm::BranchTarget:
        AppendOffset(out, BranchTarget(p, operand.k, v));
        return;
    case OperandForm::BitNumber:
        AppendBitNumber(out, v, operand.reference);
        return;
    case OperandForm::DirectionWord:
        AppendDirectionWord(out, v, operand.reference);
        return;
    case OperandForm::Address:
        AppendOffset(out, v * 256u + bytes[operand.kLow] - loadBase);
        return;
    case OperandForm::Chance:
        AppendChance(out, v * 256u + bytes[operand.kLow]);
        return;
    }
}
