/*
 * Tests FindMatch with a table of cases over a five-line text, plus two checks on case folding and
 * on empty text.
 */
#include "app/find_in_text.h"

#include <gtest/gtest.h>

namespace {

const TextLineList TEXT({
    u"IF KEY GOTO Label0100", // 0
    u"  MOVE(UP)",            // 1
    u"",                      // 2
    u"LABEL Label0100",       // 3
    u"  if key  ... if KEY",  // 4
});

struct FindCase {
    const char* what;
    std::u16string_view needle;
    TextPosition from;
    FindDirection direction;
    std::optional<TextMatch> expected;
};

TEST(FindMatchTest, FindsTheNextOrPreviousMatchIgnoringCaseAndWrapsRound)
{
    using enum FindDirection;
    const FindCase cases[] = {
        {"forward from the start", u"key", {0, 0}, Forward, TextMatch{{0, 3}, 3}},
        {"forward from a match finds it again", u"key", {0, 3}, Forward, TextMatch{{0, 3}, 3}},
        {"forward past a match, on another line", u"key", {0, 4}, Forward, TextMatch{{4, 5}, 3}},
        {"forward within a line", u"key", {4, 6}, Forward, TextMatch{{4, 17}, 3}},
        {"forward wraps to the top", u"key", {4, 18}, Forward, TextMatch{{0, 3}, 3}},
        {"forward wraps to an earlier match on the starting line", u"if", {4, 17}, Forward, TextMatch{{0, 0}, 2}},
        {"backward from the middle of a line", u"key", {4, 17}, Backward, TextMatch{{4, 5}, 3}},
        {"backward to an earlier line", u"label", {3, 6}, Backward, TextMatch{{3, 0}, 5}},
        {"backward wraps to the bottom", u"key", {0, 3}, Backward, TextMatch{{4, 17}, 3}},
        {"backward wraps round to the starting line's later match", u"move", {1, 2}, Backward,
         TextMatch{{1, 2}, 4}},
        {"a capital needle matches small letters", u"IF KEY", {1, 0}, Forward, TextMatch{{4, 2}, 6}},
        {"a start past the last line counts as the last line", u"label", {9, 0}, Forward, TextMatch{{0, 12}, 5}},
        {"no match", u"CREATE", {2, 0}, Forward, std::nullopt},
        {"no match backward", u"CREATE", {2, 0}, Backward, std::nullopt},
        {"an empty needle", u"", {0, 0}, Forward, std::nullopt},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FindMatch(TEXT, c.needle, c.from, c.direction), c.expected);
    }
}

TEST(FindMatchTest, OnlyAsciiLettersFoldAndEmptyTextHasNoMatch)
{
    const TextLineList accented({u"\u00C9T\u00C9", u"\u00E9t\u00E9"});
    EXPECT_EQ(FindMatch(accented, u"\u00E9T", {0, 0}, FindDirection::Forward), (TextMatch{{1, 0}, 2}));
    // With no lines, FindMatch returns nothing before it folds the needle.
    EXPECT_EQ(FindMatch(TextLineList({}), u"a", {0, 0}, FindDirection::Forward), std::nullopt);
}

} // namespace
