/*
 * Checks both directions on each case, then the one list that does not come back as it went in.
 */
#include "app/text_area_lines.h"

#include <gtest/gtest.h>

namespace {

TEST(TextAreaLines, LineFeedsSeparateTheLinesAndEveryListComesBack)
{
    const struct {
        LineList lines;
        std::string text;
    } cases[] = {
        {{}, ""},
        {{"A"}, "A"},
        {{"A", "B"}, "A\nB"},
        {{"A", ""}, "A\n"},
        {{"", "", ""}, "\n\n"},
        {{"  IF KEY", "\r", "\xC2\xA3"}, "  IF KEY\n\r\n\xC2\xA3"},
    };
    // Each pair must convert both ways, so every list here comes back unchanged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextAreaTextOf(c.lines), c.text);
        EXPECT_EQ(LinesOfTextAreaText(c.text), c.lines);
    }
}

TEST(TextAreaLines, ASingleEmptyLineLeavesTheAreaEmpty)
{
    // A single empty line gives empty text, which reads back as no lines.
    EXPECT_EQ(TextAreaTextOf({""}), "");
}

} // namespace
