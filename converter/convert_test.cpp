/*
 * Tests Convert, which rewrites an object file compiled for one edition into the other edition's
 * form; the flag is true when the input is the e edition. Code cases put bytes after an all-zero
 * header and compare only the code. Header cases fill the header with opcode bytes and known
 * addresses and compare whole files. Together they check that call and jump targets move between
 * editions, that nothing is read past the file's end, that low header addresses stay, and that
 * length and non-address header bytes never change.
 */
#include "converter/convert.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/object_layout.h"
#include "testing/seeded_random.h"

namespace {

using object_layout::CODE_AREA;

// An object file whose header is all zero and whose code area holds `code`.
QZByteArray FileWithCode(const QZByteArray& code)
{
    // A zero header leaves every action and hits address at zero, below the code area, so the
    // header comes back unchanged and only the code bytes matter.
    QZByteArray file(CODE_AREA);
    file.insert(file.end(), code.begin(), code.end());
    return file;
}

QZByteArray CodeOf(const QZByteArray& file)
{
    return QZByteArray(file.begin() + CODE_AREA, file.end());
}

// Code as each edition compiles it. Every case ends the file.
struct EditionForms {
    std::string what;
    QZByteArray plain;
    QZByteArray e;
};

TEST(Convert, TurnsCodeIntoTheOtherEditionsFormAndBack)
{
    // Rows with a recognised statement shape get that statement's own address in the other
    // edition. Any other JSR or JMP target moves by the plain-to-e difference of 0x1130, modulo
    // 0x10000: 0x189B becomes 0x076B, and 0x1000 wraps to 0xFED0. A 0x20 or 0x4C that is an
    // operand, a compare value or a branch offset is not a call and stays.
    const EditionForms cases[] = {
        {"MOVE: a run-time call", {0xA9, 0x05, 0x20, 0xAE, 0x19}, {0xA9, 0x05, 0x20, 0xCA, 0x19}},
        {"CHANGE, reached by JMP",
         {0xA2, 0x01, 0xA0, 0x02, 0x4C, 0x82, 0x19}, {0xA2, 0x01, 0xA0, 0x02, 0x4C, 0x9E, 0x19}},
        {"IF WESTOF: a call and a branch", {0x20, 0x9B, 0x18, 0xB0, 0x07}, {0x20, 0x36, 0x19, 0xB0, 0x07}},
        {"IF NOT CHANCE with operands that look like JSR and JMP",
         {0xA9, 0x20, 0x85, 0x33, 0xA9, 0x4C, 0x85, 0x34, 0x20, 0x43, 0x1D, 0xB0, 0x20},
         {0xA9, 0x20, 0x85, 0x33, 0xA9, 0x4C, 0x85, 0x34, 0x20, 0xE0, 0x1C, 0xB0, 0x20}},
        {"JMP to the first code byte", {0x4C, 0xB0, 0x5B}, {0x4C, 0x80, 0x4A}},
        {"JSR that no row covers, moved modulo 0x10000", {0x20, 0x00, 0x10}, {0x20, 0xD0, 0xFE}},
        {"JSR that begins like IF NOT WESTOF but lacks its branch",
         {0x20, 0x9B, 0x18, 0xEA}, {0x20, 0x6B, 0x07, 0xEA}},
        {"JMP whose address bytes look like JSR and JMP",
         {0x4C, 0x20, 0x4C, 0x00, 0x10}, {0x4C, 0xF0, 0x3A, 0x00, 0x10}},
        {"compare with 0x20 is no call", {0xC9, 0x20, 0xD0, 0x05}, {0xC9, 0x20, 0xD0, 0x05}},
        {"branch offset 0x20 is no call",
         {0xA5, 0x64, 0x30, 0x20, 0x11, 0x22}, {0xA5, 0x64, 0x30, 0x20, 0x11, 0x22}},
    };
    for (const EditionForms& forms : cases) {
        SCOPED_TRACE(forms.what);
        // Each row is read from both ends, since the flag names the input's edition.
        EXPECT_EQ(CodeOf(Convert(FileWithCode(forms.plain), false)), forms.e);
        EXPECT_EQ(CodeOf(Convert(FileWithCode(forms.e), true)), forms.plain);
    }
}

struct OneWayCase {
    std::string what;
    bool eEdition;
    QZByteArray code;
    QZByteArray expected;
};

TEST(Convert, NeverReachesPastTheEndOfTheFile)
{
    // A JMP or JSR without both address bytes stays as it is. A cut-off statement shape moves its
    // complete call by the plain difference: 0x1D43 goes down to 0x0C13, and 0x1CE0 goes up to
    // 0x2E10.
    const OneWayCase cases[] = {
        {"JMP among the last two bytes", false, {0x4C, 0x00}, {0x4C, 0x00}},
        {"JSR as the last byte", true, {0x20}, {0x20}},
        {"MOVE cut short: its JSR has one address byte", false,
         {0xA9, 0x05, 0x20, 0xAE}, {0xA9, 0x05, 0x20, 0xAE}},
        {"IF NOT CHANCE cut short is no row; its call moves like any other", false,
         {0xA9, 0x05, 0x85, 0x33, 0xA9, 0x06, 0x85, 0x34, 0x20, 0x43, 0x1D, 0xB0},
         {0xA9, 0x05, 0x85, 0x33, 0xA9, 0x06, 0x85, 0x34, 0x20, 0x13, 0x0C, 0xB0}},
        {"the same from the e edition", true,
         {0xA9, 0x05, 0x85, 0x33, 0xA9, 0x06, 0x85, 0x34, 0x20, 0xE0, 0x1C, 0xB0},
         {0xA9, 0x05, 0x85, 0x33, 0xA9, 0x06, 0x85, 0x34, 0x20, 0x10, 0x2E, 0xB0}},
    };
    for (const OneWayCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CodeOf(Convert(FileWithCode(c.code), c.eEdition)), c.expected);
    }
}

// A bare 240-byte header with `address` as every type's action and hits
// address. Every other byte is a JMP or JSR opcode, which must stay.
QZByteArray HeaderWithAddresses(std::uint32_t address)
{
    QZByteArray header(CODE_AREA);
    for (std::size_t offset = 0; offset < header.size(); ++offset)
        header[offset] = offset % 2 == 0 ? 0x4C : 0x20;
    for (std::size_t t = 0; t < object_layout::TYPE_COUNT; ++t)
        for (std::size_t low : {object_layout::ACTION_LOW + t, object_layout::HITS_LOW + t}) {
            header[low] = static_cast<std::uint8_t>(address & 0xFF);
            // Puts the high byte 0x20 past its low byte; the expected headers rely on that spacing
            // between the low and high tables.
            header[low + 0x20] = static_cast<std::uint8_t>(address >> 8);
        }
    return header;
}

TEST(Convert, MovesHeaderAddressesThatPointIntoTheCodeArea)
{
    struct Case {
        bool eEdition;
        std::uint32_t address;
        std::uint32_t expected;
    };
    // Plain addresses from 0x5BB0, the first code byte, move down by 0x1130, while 0x5BAF just
    // below stays; e addresses from 0x4A80 move up. 0xFFFF shows the wrap: 0xFFFF - 0x1130 =
    // 0xEECF, and 0xFFFF + 0x1130 = 0x1112F is kept as 0x112F.
    const Case cases[] = {
        {false, 0x5BB0, 0x4A80}, {false, 0x5BAF, 0x5BAF}, {false, 0x0000, 0x0000},
        {false, 0xFFFF, 0xEECF}, {true, 0x4A80, 0x5BB0},  {true, 0x4A7F, 0x4A7F},
        {true, 0x0000, 0x0000},  {true, 0xFFFF, 0x112F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.eEdition ? "e edition, address " : "plain edition, address ") + std::to_string(c.address));
        EXPECT_EQ(Convert(HeaderWithAddresses(c.address), c.eEdition), HeaderWithAddresses(c.expected));
    }
}

TEST(Convert, LeavesAHeaderAddressWhoseHighByteIsMissing)
{
    // Type 0's action address is whole; types 1 to 31 have only a low byte.
    const QZByteArray header = HeaderWithAddresses(0x5BB0);
    // The cut keeps bytes up to and including type 0's action high byte, so only that address
    // moves, 0x5BB0 to 0x4A80, and each slot lacking its high byte is left.
    const QZByteArray cut(header.begin(), header.begin() + object_layout::ACTION_HIGH + 1);
    QZByteArray expected = cut;
    expected[object_layout::ACTION_LOW] = 0x80;
    expected[object_layout::ACTION_HIGH] = 0x4A;
    EXPECT_EQ(Convert(cut, false), expected);
}

TEST(Convert, GivesAnEmptyFileForAnEmptyFile)
{
    // An empty input has no header at all, and Convert must not read one.
    EXPECT_TRUE(Convert({}, false).empty());
    EXPECT_TRUE(Convert({}, true).empty());
}

// Whatever the bytes, the result is as long as the input, and the author
// field and flag tables are kept.
TEST(Convert, KeepsTheLengthAndTheNonAddressHeaderBytesOfAnyInput)
{
    // A fixed seed makes a failure repeat. Lengths below 600 cover empty files, files cut inside
    // the header, and files with code.
    SeededRandom random(1234);
    for (int trial = 0; trial < 2000; ++trial) {
        QZByteArray input(random.Below(600));
        for (std::uint8_t& byte : input)
            byte = random.Byte();
        const bool eEdition = trial % 2 == 1;
        const QZByteArray result = Convert(input, eEdition);
        ASSERT_EQ(result.size(), input.size());
        for (std::size_t offset = 0; offset < input.size() && offset < CODE_AREA; ++offset)
            if (offset < object_layout::ACTION_LOW || offset >= object_layout::FIRST_FLAGS) {
                ASSERT_EQ(result[offset], input[offset]) << "header offset " << offset;
            }
    }
}

} // namespace
