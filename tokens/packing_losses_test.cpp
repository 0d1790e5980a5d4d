/*
 * Checks FindPackingLosses on a table of texts, and checks that text from Detokenise, even for a
 * file full of odd bytes, reports no loss.
 */
#include "tokens/packing_losses.h"

#include <gtest/gtest.h>

#include "common/text_form.h"
#include "tokens/detokenise.h"

namespace {

const std::string SEP = SEPARATOR_LINE;

struct LossCase {
    LineList lines;
    PackingLosses losses;
};

TEST(FindPackingLosses, NamesTheDroppedOpeningLinesAndCountsTheDroppedCharacters)
{
    const LossCase cases[] = {
        {{"Author: A", SEP, "IF X"}, {}},
        {{}, {}},
        {{"Author"}, {}},
        {{"Author: caf\xC3\xA9", SEP}, {}}, // the name's bytes are copied, not dropped
        {{"NAME A", "DEFINE ACTION", "IF X"}, {.noAuthorLine = true, .noSeparatorLine = true}},
        {{"author: a"}, {.noAuthorLine = true}},
        {{"Author: A", SEP + "-"}, {.noSeparatorLine = true}},
        {{"Author: A", "\xC3\xA9", "IF"}, {.noSeparatorLine = true}}, // the second line is not packed at all
        {{"Author: A", SEP, "OK", "caf\xC3\xA9", "\tIF", std::string(1, '\0'), "\x7F"},
         {.droppedCharacters = 5, .firstLineWithDropped = 4}},
        {{"x\x01", "y", "\x02" "z"}, {true, true, 1, 3}},
    };
    for (const LossCase& c : cases) {
        const PackingLosses losses = FindPackingLosses(c.lines);
        EXPECT_EQ(losses, c.losses) << (c.lines.empty() ? "(no lines)" : c.lines[0]) << ": " << losses.noAuthorLine
                                    << losses.noSeparatorLine << ' ' << losses.droppedCharacters << " from line "
                                    << losses.firstLineWithDropped;
    }
}

TEST(FindPackingLosses, ADecodedTextLosesNothing)
{
    // An author field and a body with bytes that mean nothing in a token file.
    QZByteArray file{'A', 0x01, 'B', 13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 133, 0xC3, 0x07, 'X', 13, 254, 255, 13};
    // Whatever Detokenise makes of these bytes, its text must report no loss when packed again.
    EXPECT_EQ(FindPackingLosses(Detokenise(file)), PackingLosses{});
}

} // namespace
