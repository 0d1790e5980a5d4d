/*
 * Converts operand values between the bytes a code template captures, their written form in the
 * script text, and back. OperandValue turns the captured bytes at a file position into a value: a
 * byte, a branch's file offset, an address relative to the load base, or a 16-bit chance.
 * AppendOperand writes that value in its form's notation. ReadOperand inverts it by parsing with a
 * reader for each form, then keeping the result only when AppendOperand writes the identical text.
 * OperandRange describes in words what each reader accepts, and since readers and writers share
 * the same limits and tables, a change on one side must keep the round trip exact.
 */
#include "decompiler/operand_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <string_view>
#include <system_error>

#include "common/hex.h"
#include "decompiler/patterns.h"

namespace {

constexpr unsigned CHANCE_ONE = 32768; // the chance that always comes true
// The largest values the text writes: a byte, an event or bit number, and
// a chance in whole per cent (two bytes of 32768ths reach just short of it).
constexpr std::uint32_t LARGEST_BYTE = 255;
constexpr std::uint32_t LARGEST_BIT = 7;
// 0xFFFF gives 65535 * 625 / 2048 = 19999.7 hundredths, which rounds to 20000, so 200% is the
// largest text written.
constexpr std::uint32_t LARGEST_PERCENT = 200;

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
    // Example: p = 0x100 with the operand at k = 3 and v = 0xFA gives 0x104 - 6 = 0xFE; v = 0x80
    // reaches back 128 to 0x84.
    const std::int64_t displacement = v < 0x80 ? v : v - 256;
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(p + k + 1) + displacement);
}

// v = 2^(n+1) - 1 gives n; any other byte gives 0.
unsigned EventNumber(std::uint8_t v)
{
    // next is an unsigned int, so 0xFF gives 256 and event 7 instead of wrapping to 0; the v != 0
    // test keeps 0, whose next is 1, from giving 0 - 1.
    const unsigned next = v + 1u;
    return v != 0 && std::has_single_bit(next) ? std::countr_zero(next) - 1u : 0u;
}

// f / 32768 * 10000, rounded with ties to even, is exact in whole numbers as
// f * 625 / 2048.
unsigned ChanceHundredths(unsigned f)
{
    constexpr unsigned NUMERATOR = 625, DENOMINATOR = 2048; // 10000 / 32768
    static_assert(NUMERATOR * CHANCE_ONE == 10000 * DENOMINATOR);
    // Example: f = 0x0C00 gives 1920000 / 2048 = 937 remainder 1024, an exact half beside odd 937,
    // so 938 (9.38%); f = 0x0400 gives 312 remainder 1024 and stays at even 312 (3.12%). Even f =
    // 0xFFFF keeps f * 625 below 2^26.
    unsigned hundredths = f * NUMERATOR / DENOMINATOR;
    const unsigned remainder = f * NUMERATOR % DENOMINATOR;
    if (2 * remainder > DENOMINATOR || (2 * remainder == DENOMINATOR && hundredths % 2 == 1))
        ++hundredths;
    return hundredths;
}

// The chance as a number with up to two decimals and no trailing zeros.
void AppendChance(std::string& out, unsigned f)
{
    const unsigned hundredths = ChanceHundredths(f);
    AppendDecimal(out, hundredths / 100);
    const unsigned fraction = hundredths % 100;
    // 1250 hundredths write "12.5%", 1 writes "0.01%" and 2000 writes "20%": the tenths digit
    // stands whenever there is a fraction, the hundredths digit only when it is not zero.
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
    // The byte 1 also writes 0, like 0 itself; a byte with two or more bits set keeps the
    // reference, such as "!xx".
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
        // The current-place word is dropped only after a comma, which is taken back so the text
        // closes straight after the previous operand; with no comma before it, as in ReadOperand's
        // empty string, the word itself is written.
        if (entry.word == CURRENT_PLACE && !out.empty() && out.back() == ',')
            out.pop_back();
        else
            out += entry.word;
        return;
    }
    out += reference;
}

// The inverses read a value from the text as written, or give nothing;
// ReadOperand then writes that value again and keeps it only when it gives
// the same text, which refuses every other spelling ("007", "0x123",
// "50.0%").

std::optional<std::uint32_t> ReadDecimal(std::string_view text, std::uint32_t largest)
{
    std::uint32_t value = 0;
    // from_chars refuses a sign or empty text, and the end check refuses trailing characters, so
    // "-1" and "12a" give nothing.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value > largest)
        return std::nullopt;
    return value;
}

template <std::size_t N>
std::optional<std::uint32_t> ReadWord(const std::array<std::string_view, N>& words, std::string_view text)
{
    for (std::size_t i = 0; i < N; ++i)
        if (words[i] == text)
            return static_cast<std::uint32_t>(i);
    return std::nullopt;
}

std::optional<std::uint32_t> ReadEventNumber(std::string_view text)
{
    const auto n = ReadDecimal(text, LARGEST_BIT);
    return n ? std::optional<std::uint32_t>((2u << *n) - 1) : std::nullopt;
}

std::optional<std::uint32_t> ReadBitNumber(std::string_view text, std::string_view reference)
{
    // 3 has two bits set, so AppendBitNumber writes the reference back for it. "0" reads as 1,
    // which writes "0" just as 0 does.
    constexpr std::uint32_t NOT_ONE_BIT = 3;
    if (text == reference)
        return NOT_ONE_BIT;
    const auto n = ReadDecimal(text, LARGEST_BIT);
    return n ? std::optional<std::uint32_t>(1u << *n) : std::nullopt;
}

std::optional<std::uint32_t> ReadDirectionWord(std::string_view text, std::string_view reference)
{
    // 0 passes ReadOperand's check only while DIRECTIONS has no entry for it, so that the
    // reference is written again.
    constexpr std::uint32_t NO_DIRECTION = 0x00;
    if (text == reference)
        return NO_DIRECTION;
    for (const DirectionEntry& entry : DIRECTIONS)
        if (entry.word == text)
            return entry.value;
    return std::nullopt;
}

// "0x" and upper-case hexadecimal digits.
std::optional<std::uint32_t> ReadOffset(std::string_view text)
{
    if (!text.starts_with("0x"))
        return std::nullopt;
    return ReadUpperHex(text.substr(2));
}

// The chance nearest to the per cent written: hundredths * 32768 / 10000,
// rounded. It writes the same hundredths, since each step of the chance adds
// less than a third of one.
std::optional<std::uint32_t> ReadChance(std::string_view text)
{
    if (!text.ends_with('%'))
        return std::nullopt;
    text.remove_suffix(1);
    const std::size_t point = text.find('.');
    // With no point, substr(0, npos) is the whole text. The whole part is checked only after the
    // fraction, but a failure on either side gives nothing.
    const auto whole = ReadDecimal(text.substr(0, point), LARGEST_PERCENT);
    std::uint32_t fraction = 0;
    if (point != std::string_view::npos) {
        const std::string_view digits = text.substr(point + 1);
        const auto read = ReadDecimal(digits, 99);
        if (!read || digits.size() > 2)
            return std::nullopt;
        fraction = digits.size() == 1 ? *read * 10 : *read;
    }
    if (!whole)
        return std::nullopt;
    constexpr std::uint32_t NUMERATOR = 2048, DENOMINATOR = 625; // 32768 / 10000
    const std::uint32_t hundredths = *whole * 100 + fraction;
    // Example: "12.5%" is 1250 hundredths, and (1250 * 2048 + 312) / 625 = 4096 = 0x1000. "200%"
    // gives 65536 and is clamped to 0xFFFF, which writes 200% again.
    return std::min<std::uint32_t>((hundredths * NUMERATOR + DENOMINATOR / 2) / DENOMINATOR, 0xFFFF);
}

std::optional<std::uint32_t> ReadValue(OperandForm form, std::string_view text, std::string_view reference)
{
    switch (form) {
    case OperandForm::Decimal: return ReadDecimal(text, LARGEST_BYTE);
    case OperandForm::Colour: return ReadWord(COLOURS, text);
    case OperandForm::DirectionLetter: return ReadWord(DIRECTION_LETTERS, text);
    case OperandForm::EventNumber: return ReadEventNumber(text);
    case OperandForm::BitNumber: return ReadBitNumber(text, reference);
    case OperandForm::DirectionWord: return ReadDirectionWord(text, reference);
    case OperandForm::BranchTarget:
    case OperandForm::Address: return ReadOffset(text);
    case OperandForm::Chance: return ReadChance(text);
    }
    return std::nullopt;
}

// "one of" and the words, each once, in their order.
template <std::size_t N>
std::string OneOf(const std::array<std::string_view, N>& words)
{
    std::string text = "one of";
    // A word is appended only when no earlier index holds it, so a repeated word shows once, at
    // its first place.
    for (std::size_t i = 0; i < N; ++i)
        if (std::find(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(i), words[i]) ==
            words.begin() + static_cast<std::ptrdiff_t>(i))
            text.append(i == 0 ? " " : ", ").append(words[i]);
    return text;
}

std::string Decimals(std::uint32_t largest)
{
    return "a number from 0 to " + std::to_string(largest);
}

} // namespace

std::string OperandRange(OperandForm form)
{
    switch (form) {
    case OperandForm::Decimal: return Decimals(LARGEST_BYTE);
    case OperandForm::Colour: return OneOf(COLOURS);
    case OperandForm::DirectionLetter: return OneOf(DIRECTION_LETTERS);
    case OperandForm::EventNumber:
    case OperandForm::BitNumber: return Decimals(LARGEST_BIT);
    case OperandForm::DirectionWord: {
        std::array<std::string_view, DIRECTIONS.size() - 1> words;
        std::ranges::transform(DIRECTIONS.begin() + 1, DIRECTIONS.end(), words.begin(), &DirectionEntry::word);
        return OneOf(words) + ", or none (and no comma before it) for the place itself";
    }
    case OperandForm::BranchTarget:
    case OperandForm::Address: return "a file offset, \"0x\" and four or more upper-case hexadecimal digits";
    case OperandForm::Chance:
        return "a chance in per cent from 0% to " + std::to_string(LARGEST_PERCENT) +
               "%, with at most two decimals, such as 12.5%";
    }
    return {};
}

void AppendOperand(std::string& out, OperandForm form, std::uint32_t value, std::string_view reference)
{
    // Only a chance keeps 16 bits and only an offset all 32. The other forms use the low byte,
    // colours and letters only its index modulo the table, so 0x0B writes the letter that 0x03
    // does.
    const auto v = static_cast<std::uint8_t>(value);
    switch (form) {
    case OperandForm::Decimal: AppendDecimal(out, v); return;
    case OperandForm::Colour: out += COLOURS[v % COLOURS.size()]; return;
    case OperandForm::DirectionLetter: out += DIRECTION_LETTERS[v % DIRECTION_LETTERS.size()]; return;
    case OperandForm::EventNumber: AppendDecimal(out, EventNumber(v)); return;
    case OperandForm::BranchTarget:
    case OperandForm::Address: AppendOffset(out, value); return;
    case OperandForm::BitNumber: AppendBitNumber(out, v, reference); return;
    case OperandForm::DirectionWord: AppendDirectionWord(out, v, reference); return;
    case OperandForm::Chance: AppendChance(out, value & 0xFFFF); return;
    }
}

std::optional<std::uint32_t> ReadOperand(OperandForm form, std::string_view text, std::string_view reference)
{
    const std::optional<std::uint32_t> value = ReadValue(form, text, reference);
    if (!value)
        return std::nullopt;
    std::string written;
    // For "!" and "@" forms the reference must be the one the text was written with, since text
    // equal to it reads as 3 or 0.
    AppendOperand(written, form, *value, reference);
    return written == text ? value : std::nullopt;
}

std::uint32_t OperandValue(const Operand& operand, std::span<const std::uint8_t> bytes, std::size_t p,
                           std::uint32_t loadBase)
{
    // k and, for a pair, kLow index `bytes` counting from the template's first byte.
    const std::uint8_t v = bytes[operand.k];
    switch (operand.form) {
    case OperandForm::BranchTarget: return BranchTarget(p, operand.k, v);
    // Example: hi 0x5B and lo 0x34 with load base 0x5AC0 give 0x74; hi 0x5A and lo 0xBF lie one
    // below the base and wrap to 0xFFFFFFFF.
    case OperandForm::Address: return v * 256u + bytes[operand.kLow] - loadBase;
    // No load base here: hi 0x40 and lo 0x00 give 16384, written as 50%.
    case OperandForm::Chance: return v * 256u + bytes[operand.kLow];
    default: return v;
    }
}
