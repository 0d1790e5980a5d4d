/*
 * Checks the line-text helpers through their results. CharsAt, CharsFrom and CharsAre count
 * positions from 1, so 7 is the first character after "0100: ", and their ranges stop at the end
 * of the line. OffsetKey, JumpTarget and ReplaceAllIgnoringCase are checked against a table of
 * cases.
 */
#include "decompiler/tidy/line_text.h"

#include <gtest/gtest.h>

namespace {

TEST(LineText, RangesAreCutAtTheEndOfTheLine)
{
    EXPECT_EQ(CharsAt("0100: END", 7, 3), "END");
    EXPECT_EQ(CharsAt("0100: END", 7, 10), "END");
    // Position 10 of this nine-character line is just past its end, so nothing is left to cut.
    EXPECT_EQ(CharsAt("0100: END", 10, 1), "");
    EXPECT_EQ(CharsAt("", 1, 4), "");
    EXPECT_EQ(CharsFrom("010A: GOTO Label0112", 12), "Label0112");
    EXPECT_EQ(CharsFrom("GOTO", 12), "");
}

TEST(LineText, CharsAreNeedsEveryCharacterPresent)
{
    EXPECT_TRUE(CharsAre("0100: IF NOT KEY", 7, "IF NOT"));
    EXPECT_FALSE(CharsAre("0100: IF NO", 7, "IF NOT"));
    // With a five-digit offset, position 7 holds the space before IF, so the text no longer lines
    // up.
    EXPECT_FALSE(CharsAre("10000: IF NOT KEY", 7, "IF NOT"));
    EXPECT_FALSE(CharsAre("0100: if not key", 7, "IF NOT"));
    // An empty text matches even at the position just past the end.
    EXPECT_TRUE(CharsAre("0100: END", 10, ""));
    EXPECT_TRUE(StartsWith("LABEL Label0100", "LABEL "));
    EXPECT_FALSE(StartsWith("LABEL", "LABEL "));
    EXPECT_FALSE(StartsWith("label x", "LABEL"));
}

TEST(LineText, OffsetKeyIsTheFirstFourCharactersOrTheWholeShortLine)
{
    EXPECT_EQ(OffsetKey("0112: MOVE(N)"), "0112");
    EXPECT_EQ(OffsetKey("10000: END"), "1000");
    EXPECT_EQ(OffsetKey("One"), "One");
    EXPECT_EQ(OffsetKey(""), "");
}

TEST(LineText, JumpTargetFollowsTheFirstGoto)
{
    EXPECT_EQ(JumpTarget("0100: IF KEY GOTO 0x010D"), "010D");
    EXPECT_EQ(JumpTarget("0100: GOTO 0xFFFF1234"), "FFFF1234");
    // The first GOTO is at 0-based 8. Skipping the seven characters of "GOTO 0x" without checking
    // them lands at 15, inside the second GOTO.
    EXPECT_EQ(JumpTarget("Author: GOTO 0xGOTO 0x12"), "GOTO 0x12");
    EXPECT_EQ(JumpTarget("Author: GOTO"), "");
    EXPECT_EQ(JumpTarget("0100: END"), "");
}

TEST(LineText, ReplacementFoldsAsciiLettersOnlyAndGoesLeftToRight)
{
    struct Case {
        std::string_view line, pattern, replacement, expected;
    };
    // Matches never overlap and replaced text is not searched again: "aaaa" with "aa" becomes "a"
    // twice, and each of the three "ab" becomes "abab" once. An empty pattern leaves the line
    // alone.
    const Case cases[] = {
        {"0100: IF NOT KEY GOTO 0x010D", " NOT", "", "0100: IF KEY GOTO 0x010D"},
        {"IF x if y If z", "IF ", "IF NOT ", "IF NOT x IF NOT y IF NOT z"},
        {"GOTO 0x0112 GOTO 0X0112", "0x0112", "Label0112", "GOTO Label0112 GOTO Label0112"},
        {"aaaa", "aa", "a", "aa"},
        {"CONTENTS contents", "CONTENTS", "HITBY", "HITBY HITBY"},
        {"\xE9t\xC9", "\xC9T\xC9", "X", "\xE9t\xC9"},
        {"", "x", "y", ""},
        {"IF KEY", "", "x", "IF KEY"},
        {"ababab", "ab", "abab", "abababababab"},
        {"xGOTO 0x12GOTO 0x12", "GOTO 0x12", "", "x"},
    };
    for (const Case& c : cases) {
        std::string line(c.line);
        ReplaceAllIgnoringCase(line, c.pattern, c.replacement);
        EXPECT_EQ(line, c.expected) << c.line;
    }
}

} // namespace
