#include "decompiler/decompile.h"

#include <gtest/gtest.h>

#include "testing/test_object_file.h"

namespace {

constexpr std::uint32_t PLAIN = 0x5AC0;

// Types from `first` to 31 with no flags and no code, as the tidy pass
// spaces them.
LineList TidyEmptyTypes(int first)
{
    LineList lines;
    for (int t = first; t < 32; ++t)
        AppendLines(lines, {SEPARATOR_LINE, "NAME Character" + std::to_string(t), "", "DEFINE TYPE"});
    return lines;
}

// A conditional jump over a block that ends in a forward jump: IF, ELSE and
// ENDIF, offsets gone, lines indented.
TEST(DecompileTidy, BuildsAnIfElseBlock)
{
    TestObjectFile file(0x118);
    file.Author("Fred\r")
        .Flags(0, 0x00, 0x80, 0x00)
        .Action(0, PLAIN + 0x100)
        .Code(0x100, {0x20, 0xCB, 0x18, 0xF0, 0x08, 0xA9, 0x00, 0x20, 0xAE, 0x19, 0x4C, 0xD2, 0x5B, 0xA9,
                      0x02, 0x20, 0xAE, 0x19, 0xA9, 0x03, 0x20, 0xAE, 0x19, 0x60});

    LineList expected = {
        "Author: Fred",
        SEPARATOR_LINE,
        "NAME Character0",
        "",
        "DEFINE TYPE",
        "  Solid",
        "",
        "DEFINE ACTION",
        "  IF NOT KEY",
        "    MOVE(E)",
        "  ELSE",
        "    MOVE(W)",
        "  ENDIF",
        "  MOVE(N)",
        "  END",
    };
    AppendLines(expected, TidyEmptyTypes(1));
    ExpectSameLines(Decompile(file.Bytes(), false, true), expected);
}

// A backward jump keeps its GOTO and names a label above it.
TEST(DecompileTidy, LabelsTheTargetOfABackwardJump)
{
    TestObjectFile file(0x109);
    file.Author("Fred\r").Action(0, PLAIN + 0x100).Code(0x100, {0xA9, 0x00, 0x20, 0xAE, 0x19, 0x4C, 0xC0, 0x5B, 0x60});

    LineList expected = {
        "Author: Fred",
        SEPARATOR_LINE,
        "NAME Character0",
        "",
        "DEFINE TYPE",
        "",
        "DEFINE ACTION",
        "",
        "LABEL Label0100",
        "  MOVE(E)",
        "  GOTO Label0100",
        "  END",
    };
    AppendLines(expected, TidyEmptyTypes(1));
    ExpectSameLines(Decompile(file.Bytes(), false, true), expected);
}

} // namespace
