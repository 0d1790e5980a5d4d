/*
 * Checks the 0-based line parts on short, empty and five-digit lines, along with HasOffset and
 * JumpTarget. It also checks what LineIndex holds after a bottom-up walk and where InsertBefore
 * puts lines and origins.
 */
#include "decompiler/tidy/line_tools.h"

#include <gtest/gtest.h>

namespace {

TEST(LineParts, AreCutAtTheEndOfTheLine)
{
    struct Case {
        std::string_view line, offsetKey, statement, jumpLabel, labelName;
    };
    // JumpLabel skips five characters of the statement without reading them, so a label line gives
    // "0112". A five-digit offset shifts the statement to " END".
    const Case cases[] = {
        {"0100: END", "0100", "END", "", "END"},
        {"010A: GOTO Label0112", "010A", "GOTO Label0112", "Label0112", "GOTO Label0112"},
        {"LABEL Label0112", "LABE", "Label0112", "0112", "Label0112"},
        {"10000: END", "1000", " END", "", " END"},
        {"0100: ", "0100", "", "", ""},
        {"One", "One", "", "", ""},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OffsetKey(c.line), c.offsetKey) << c.line;
        EXPECT_EQ(Statement(c.line), c.statement) << c.line;
        EXPECT_EQ(JumpLabel(c.line), c.jumpLabel) << c.line;
        EXPECT_EQ(LabelName(c.line), c.labelName) << c.line;
    }
}

TEST(LineParts, AnOffsetIsFourCharactersAndAColon)
{
    EXPECT_TRUE(HasOffset("0100: END"));
    EXPECT_TRUE(HasOffset("0100:"));
    // Only the fifth character is read, so any four characters before a colon count.
    EXPECT_TRUE(HasOffset("LABE:L"));
    EXPECT_FALSE(HasOffset("0100"));
    EXPECT_FALSE(HasOffset("10000: END"));
    EXPECT_FALSE(HasOffset("ENDIF"));
}

TEST(LineParts, JumpTargetFollowsTheFirstGoto)
{
    EXPECT_EQ(JumpTarget("0100: IF KEY GOTO 0x010D"), "010D");
    EXPECT_EQ(JumpTarget("0100: GOTO 0xFFFF1234"), "FFFF1234");
    EXPECT_EQ(JumpTarget("Author: GOTO 0xGOTO 0x12"), "GOTO 0x12");
    EXPECT_EQ(JumpTarget("Author: GOTO"), "");
    EXPECT_EQ(JumpTarget("0100: END"), "");
}

// A walk from the bottom up leaves each key asked for with its first line;
// offset keys are told apart by their exact characters.
TEST(LineIndex, KeepsTheLineRecordedLastForEachKeyAskedFor)
{
    const LineList lines = {"Author: x", "0100: END", "0100: ENDIF", "00ab: END", "LABEL Label0100", "0101"};
    LineIndex index({"0100", "00ab", "00AB", "LABE", "Auth", "0101", "0102", "0100"});
    for (std::size_t i = lines.size(); i-- > 0;)
        index.Record(OffsetKey(lines[i]), i);
    EXPECT_EQ(index.Find("0100"), 1u);
    EXPECT_EQ(index.Find("00ab"), 3u);
    EXPECT_EQ(index.Find("00AB"), std::nullopt);
    EXPECT_EQ(index.Find("LABE"), 4u);
    EXPECT_EQ(index.Find("Auth"), 0u);
    EXPECT_EQ(index.Find("0101"), 5u);
    EXPECT_EQ(index.Find("0102"), std::nullopt);
    // 0103 was never asked for, so the bitset drops it before any look-up.
    index.Record("0103", 0);
    EXPECT_EQ(index.Find("0103"), std::nullopt) << "a key nobody asked for is passed over";
}

TEST(InsertBefore, PutsEachCountOfLinesBeforeItsLineAndTheRestAtTheEnd)
{
    TidyText text = TracedLines({"a", "b", "c"});
    // The lambda captures nothing, so it converts to the function pointer that InsertBefore takes.
    InsertBefore(text, {2, 0, 1}, [](std::string_view line) { return "<" + std::string(line); }, {"end"});
    EXPECT_EQ(text.lines, (LineList{"<a", "<a", "a", "b", "<c", "c", "end"}));
    EXPECT_EQ(text.origins, (std::vector<std::uint32_t>{0, 0, 0, 1, 2, 2, AT_END}))
        << "a line put in takes the origin of the line it goes before";
}

} // namespace
