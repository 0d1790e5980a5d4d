#include "common/line_list.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    const char* text;
    LineList lines;
};

TEST(SplitLines, SplitsAtLineFeedsAndDropsCarriageReturnBeforeThem)
{
    const SplitCase cases[] = {
        {"", {}},
        {"\n", {""}},
        {"A", {"A"}},
        {"A\n", {"A"}},
        {"A\nB", {"A", "B"}},
        {"A\n\nB\n", {"A", "", "B"}},
        {"A\r\nB\r\n", {"A", "B"}},
        {"A\r", {"A\r"}},         // a CR not followed by LF stays
        {"A\rB\n", {"A\rB"}},
        {"\r\n\r\n", {"", ""}},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(SplitLines(c.text), c.lines) << '"' << c.text << '"';
}

TEST(JoinLines, EndsEveryLineWithOneLineFeed)
{
    EXPECT_EQ(JoinLines({"A", "B"}), "A\nB\n");
    EXPECT_EQ(JoinLines({""}), "\n");
    EXPECT_EQ(JoinLines({}), "");
    EXPECT_EQ(SplitLines(JoinLines({"x", "", "\xA3"})), (LineList{"x", "", "\xA3"}));
}

} // namespace
