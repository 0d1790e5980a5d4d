#include "decompiler/decompile.h"

#include <gtest/gtest.h>

#include "common/hex.h"
#include "testing/test_object_file.h"

namespace {

constexpr std::uint32_t PLAIN = 0x5AC0;
constexpr std::uint32_t E = 0x4990;

// Types from `first` to 31 with no flags and no code.
LineList EmptyTypes(int first)
{
    LineList lines;
    for (int t = first; t < 32; ++t)
        AppendLines(lines, TypeLines(t));
    return lines;
}

// Type 0 has an action routine at 0xF0 whose hits routine follows at 0x108;
// type 1's action routine runs from 0x110 to the end of the file.
TEST(Decompile, WritesHeaderLinesAndEveryBlockOfAFile)
{
    TestObjectFile file(0x180);
    file.Author("ABC\rjunk")
        .Action(0, PLAIN + 0xF0)
        .Hits(0, PLAIN + 0x108)
        .Action(1, PLAIN + 0x110)
        .Code(0xF0, {0x20, 0xEA, 0x17, 0xA0, 0x42, 0xEA, 0x60, 0x4C, 0xB0, 0x5B})
        .Code(0xFA, {0xA9, 0x0B, 0x20, 0xAE, 0x19})
        .Code(0xFF, {0xA5, 0x49, 0xD0, 0x03, 0xA5, 0x49, 0xE6, 0x10, 0x60})
        .Code(0x108, {0xA9, 0x09, 0x85, 0x69, 0xB1, 0x58, 0x10, 0xF8})
        .Code(0x110, {0xA9, 0x00, 0x85, 0x33, 0xA9, 0x40, 0x85, 0x34, 0x20, 0x43, 0x1D, 0xB0, 0x00})
        .Code(0x11D, {0xA0, 0x20, 0xA9, 0x05, 0x20, 0xEB, 0x19, 0x4C, 0x00, 0x10});

    LineList expected = {"Author: ABC"};
    AppendLines(expected, TypeLines(0));
    AppendLines(expected, {
        "DEFINE ACTION",
        "00F0: LOOK(F)",
        "00F3: UNKNOWN COMMAND",
        "00F5: EA",
        "00F6: END",
        "00F7: GOTO 0x00F0",
        "00FA: MOVE(N)",
        "00FF: IF NOT HITBY(Character0) GOTO 0x0106",
        "0103: IF HITBY",
        "0105: KILLGORVIN",
        "0107: END",
        "DEFINE HITS",
        "0108: FLASH(RED)",
        "010C: IF NOT MOVING GOTO 0x0108",
    });
    AppendLines(expected, TypeLines(1));
    AppendLines(expected, {
        "DEFINE ACTION",
        "0110: IF NOT CHANCE(50%) GOTO 0x011D",
        "011D: CREATE(Character5,S)",
        "0124: GOTO 0xFFFFB540",
    });
    for (std::uint32_t offset = 0x127; offset < 0x180; ++offset)
        expected.push_back(Hex(offset, 4) + ": 00");
    AppendLines(expected, EmptyTypes(2));

    ExpectSameLines(Decompile(file.Bytes(), false, false), expected);
}

TEST(Decompile, TakesTheLoadBaseFromTheEdition)
{
    TestObjectFile file(0xF3);
    file.Action(0, E + 0xF0).Code(0xF0, {0x4C, 0x80, 0x4A});

    LineList eLines = {"Author: "};
    AppendLines(eLines, TypeLines(0));
    AppendLines(eLines, {"DEFINE ACTION", "00F0: GOTO 0x00F0"});
    AppendLines(eLines, EmptyTypes(1));
    ExpectSameLines(Decompile(file.Bytes(), true, false), eLines);

    // In the plain edition the same address lies below the code area.
    LineList plainLines = {"Author: "};
    AppendLines(plainLines, EmptyTypes(0));
    ExpectSameLines(Decompile(file.Bytes(), false, false), plainLines);
}

TEST(Decompile, KeepsThePrintableBytesOfTheAuthorField)
{
    const struct {
        std::string_view field;
        std::string line;
    } cases[] = {
        {"ABC\rjunk", "Author: ABC"},
        {"ABCDEFGHIJKLMNOPQ", "Author: ABCDEFGHIJKLMNOP"}, // sixteen bytes, no carriage return
        {"\rABC", "Author: "},
        {std::string_view("A\tB\x7F" "C\xC2\xA3" "D\0E\r", 11), "Author: ABCDE"},
    };
    for (const auto& c : cases) {
        TestObjectFile file(0xF0);
        file.Author(c.field);
        EXPECT_EQ(Decompile(file.Bytes(), false, false).front(), c.line) << c.field;
    }
}

TEST(Decompile, InterleavesTheFlagLinesByBit)
{
    const struct {
        std::uint8_t first, second, user;
        LineList flags;
    } cases[] = {
        {0x40, 0x81, 0x01, {"Transport", "UserFlag0", "Gorvin", "Solid"}},
        {0xFF, 0x00, 0x00, {"invalid0", "invalid1", "One", "Two", "Four", "invalid5", "Gorvin", "Animate"}},
        {0x00, 0xFF, 0x00, {"Transport", "Squash", "Cycle", "Under", "VPush", "HPush", "Deadly", "Solid"}},
        {0x00, 0x00, 0x84, {"UserFlag2", "UserFlag7"}},
        {0x01, 0x01, 0x01, {"invalid0", "Transport", "UserFlag0"}},
    };
    for (const auto& c : cases) {
        TestObjectFile file(0xF0);
        file.Flags(31, c.first, c.second, c.user);
        const LineList lines = Decompile(file.Bytes(), false, false);
        LineList expected = TypeLines(31);
        AppendLines(expected, c.flags);
        ExpectSameLines(LineList(lines.end() - static_cast<std::ptrdiff_t>(expected.size()), lines.end()), expected);
        EXPECT_EQ(lines.size(), 1 + 32 * 3 + c.flags.size());
    }
}

// No byte past the end is read: missing header bytes count as 0, and a block
// is cut at the last byte of the file.
TEST(Decompile, ReadsShortFilesAsFarAsTheyGo)
{
    LineList onlyHeaders = {"Author: "};
    AppendLines(onlyHeaders, EmptyTypes(0));
    ExpectSameLines(Decompile({}, false, false), onlyHeaders);
    ExpectSameLines(Decompile({}, true, false), onlyHeaders);

    // The action address is whole, the code area missing: a heading, no code.
    TestObjectFile shortHeader(0xF0);
    shortHeader.Author("Al\r").Action(0, PLAIN + 0xF0).Hits(0, PLAIN + 0x100).CutTo(0x60);
    LineList expected = {"Author: Al"};
    AppendLines(expected, TypeLines(0));
    expected.push_back("DEFINE ACTION");
    AppendLines(expected, EmptyTypes(1));
    ExpectSameLines(Decompile(shortHeader.Bytes(), false, false), expected);

    // Only the low byte of the action address is there: the address is below
    // the code area.
    TestObjectFile lowByteOnly(0xF0);
    lowByteOnly.Author("Al\r").Action(0, PLAIN + 0xF0).CutTo(0x11);
    expected = {"Author: Al"};
    AppendLines(expected, EmptyTypes(0));
    ExpectSameLines(Decompile(lowByteOnly.Bytes(), false, false), expected);

    // A block past the end of the file keeps its heading; one that runs past
    // it stops at its last byte, where a template cut off gives fallback lines.
    TestObjectFile pastTheEnd(0xF5);
    pastTheEnd.Action(0, PLAIN + 0xF0).Action(1, PLAIN + 0x300).Code(0xF0, {0x60, 0x60, 0x60, 0x20, 0xEA});
    expected = {"Author: "};
    AppendLines(expected, TypeLines(0));
    AppendLines(expected, {"DEFINE ACTION", "00F0: END", "00F1: END", "00F2: END", "00F3: 20", "00F4: EA"});
    AppendLines(expected, TypeLines(1));
    expected.push_back("DEFINE ACTION");
    AppendLines(expected, EmptyTypes(2));
    ExpectSameLines(Decompile(pastTheEnd.Bytes(), false, false), expected);
}

TEST(Decompile, LeavesTheCallersBufferUnchanged)
{
    TestObjectFile file(0x100);
    file.Action(0, PLAIN + 0xF0).Code(0xF0, {0x20, 0xCB, 0x18, 0xF0, 0x02, 0xE6, 0x10, 0x60});
    const QZByteArray before = file.Bytes();
    Decompile(file.Bytes(), false, true);
    EXPECT_EQ(file.Bytes(), before);
}

} // namespace
