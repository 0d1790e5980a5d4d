/*
 * Table tests of where a cursor hits a GOTO word, and of how targets match label lines and offset
 * lines.
 */
#include "app/jump_target.h"

#include <gtest/gtest.h>

namespace {

TEST(JumpTargetTest, TheWordAfterGotoIsTheTargetWhereverTheCursorTouchesIt)
{
    struct Case {
        std::u16string_view line;
        std::size_t column;
        std::optional<std::u16string> target;
    };
    // On "  IF KEY GOTO Label0112" the word spans columns 14 to 22, so columns 14 through 23 hit
    // it. Column 12 of "GOTO 0x10014 " is the trailing space, which still counts as right after
    // the word.
    const Case cases[] = {
        {u"  IF KEY GOTO Label0112", 14, u"Label0112"}, // on its first character
        {u"  IF KEY GOTO Label0112", 23, u"Label0112"}, // right after its last
        {u"  IF KEY GOTO Label0112", 18, u"Label0112"},
        {u"00F0: IF NOT MOVING GOTO 0x0112", 25, u"0x0112"},
        {u"GOTO 0x10014 ", 12, u"0x10014"},
        {u"  IF KEY GOTO Label0112", 13, std::nullopt}, // on the space before it
        {u"  IF KEY GOTO Label0112", 9, std::nullopt},  // on GOTO itself
        {u"00F0: MOVE(UP)", 8, std::nullopt},
        {u"GOTO ", 5, std::nullopt},
        {u"GOTO 0x0100 GOTO 0x0200", 17, u"0x0200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line.begin(), c.line.end()) + " at " + std::to_string(c.column));
        EXPECT_EQ(JumpTargetAt(c.line, c.column), c.target);
    }
}

TEST(JumpTargetTest, ATargetNamesItsLabelLineOrItsCodeLine)
{
    struct Case {
        std::u16string_view line, target;
        bool named;
    };
    // The text after "LABEL " must equal the name, so Label01120 fails. The offset must begin the
    // text, so "10112" fails for 0x0112, and "0112" fails for lacking ": ".
    const Case cases[] = {
        {u"    LABEL Label0112", u"Label0112", true},
        {u"LABEL Label0112", u"Label0112", true},
        {u"  LABEL Label01120", u"Label0112", false},
        {u"  IF KEY GOTO Label0112", u"Label0112", false},
        {u"DEFINE ACTION", u"Label0112", false},
        {u"0112: END", u"0x0112", true},
        {u"10112: END", u"0x10112", true},
        {u"10112: END", u"0x0112", false},
        {u"00F0: IF KEY GOTO 0x0112", u"0x0112", false},
        {u"0112", u"0x0112", false},
        {u"0112: END", u"0x0113", false},
        {u": END", u"0x", false},
        {u"", u"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsLineOfJumpTarget(c.line, c.target), c.named)
            << std::string(c.line.begin(), c.line.end()) << " for " << std::string(c.target.begin(), c.target.end());
}

} // namespace
