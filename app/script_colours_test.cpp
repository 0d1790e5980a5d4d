#include "app/script_colours.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using enum ScriptColour;

struct ColourCase {
    std::u16string_view line;
    bool firstLine;
    std::vector<ColourRange> ranges;
};

TEST(ScriptColoursTest, EachKindOfWordAndLineGetsItsColour)
{
    const ColourCase cases[] = {
        {u"Author: GOTO 12", true, {{0, 15, Frame}}},
        {u"Author: GOTO 12", false, {{8, 4, Flow}, {13, 2, Number}}},
        {u"----------------------------------------", false, {{0, 40, Frame}}},
        {u"---------------------------------------", false, {}},
        {u"NAME Character0", false, {{0, 15, Heading}}},
        {u"  DEFINE HITS", false, {{2, 11, Heading}}},
        {u"    LABEL Label0112", false, {{4, 15, Label}}},
        {u"  IF NOT KEY GOTO Label0112", false, {{2, 2, Flow}, {5, 3, Keyword}, {9, 3, Keyword}, {13, 4, Flow},
                                                {18, 9, Label}}},
        {u"00F0: IF NOT CONTENTS Character5 GOTO 0x0106", false,
         {{0, 4, Number}, {6, 2, Flow}, {9, 3, Keyword}, {13, 8, Keyword}, {33, 4, Flow}, {38, 6, Number}}},
        {u"  MOVE(UP) SCORE(100) ELSE ENDIF", false,
         {{2, 4, Keyword}, {11, 5, Keyword}, {17, 3, Number}, {22, 4, Flow}, {27, 5, Flow}}},
        {u"CHANCE(50.0%) One Animate KILLGORVIN", false,
         {{0, 6, Keyword}, {7, 2, Number}, {10, 1, Number}, {14, 3, Keyword}, {18, 7, Keyword},
          {26, 10, Keyword}}},
        // Case matters, as in the tokeniser: only "One" is a keyword, not "ONE"
        // or "if"; "END" is a keyword but not a part of "ENDING"; a hex word
        // is an offset only at the head of a code line.
        {u"ONE if ENDING END 00F5 00F5: EA", false, {{14, 3, Keyword}}},
        {u"00F5: EA", false, {{0, 4, Number}}},
        {u"LabelX Label01 LABELS", false, {{7, 7, Label}}},
        {u"", false, {}},
        {u"     ", false, {}},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(std::string(c.line.begin(), c.line.end()));
        EXPECT_EQ(ColourRangesOf(c.line, c.firstLine), c.ranges);
    }
}

} // namespace
