/*
 * Checks PairLines through a readable pairing: each edited line shows the original line it was
 * paired with, or "+" when it is new, and each pair is checked to match in text and keep its
 * order. One test runs small edits through the trimming of shared first and last lines and the
 * search of the middle; the other builds a middle too unlike to search within the budget.
 */
#include "compiler/line_diff.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::vector<std::string_view> Lines(const std::vector<std::string>& texts)
{
    // The views point into `texts`, so the vectors given must outlive the result, as they do in
    // Pairing.
    return {texts.begin(), texts.end()};
}

// What each edited line is paired with: its original line's text, or "+"
// for a new line.
std::vector<std::string> Pairing(const std::vector<std::string>& original, const std::vector<std::string>& edited)
{
    const std::vector<std::size_t> pairs = PairLines(Lines(original), Lines(edited));
    std::vector<std::string> shown;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (pairs[i] == UNPAIRED) {
            shown.push_back("+");
            continue;
        }
        EXPECT_EQ(original.at(pairs[i]), edited[i]);
        EXPECT_TRUE(i == 0 || pairs[i - 1] == UNPAIRED || pairs[i - 1] < pairs[i]) << "pairs keep their order";
        shown.push_back(original[pairs[i]]);
    }
    return shown;
}

TEST(PairLines, PairsTheLongestRunOfLinesInCommon)
{
    // For x,a,b,y,c against a,b,c,z neither the first nor the last lines agree, so everything goes
    // to the search of the middle. With an empty original, every edited line is left unpaired.
    const struct {
        std::vector<std::string> original, edited, pairing;
    } cases[] = {
        {{"a", "b", "c"}, {"a", "b", "c"}, {"a", "b", "c"}},
        {{"a", "b", "c"}, {"a", "x", "b", "c"}, {"a", "+", "b", "c"}},
        {{"a", "b", "c"}, {"a", "c"}, {"a", "c"}},
        {{"a", "b", "c"}, {"a", "x", "c"}, {"a", "+", "c"}},
        {{"END", "MOVE(E)", "END"}, {"END", "MOVE(E)", "MOVE(W)", "END"}, {"END", "MOVE(E)", "+", "END"}},
        {{"x", "a", "b", "y", "c"}, {"a", "b", "c", "z"}, {"a", "b", "c", "+"}},
        {{}, {"a"}, {"+"}},
        {{"a"}, {}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Pairing(c.original, c.edited), c.pairing);
}

// Past the budget the middle is left unpaired: a routine rewritten through
// and through costs no more than the lines it has.
TEST(PairLines, PairsNothingInAMiddlePastTheBudget)
{
    std::vector<std::string> original, edited;
    // After the shared "head" and last line "o19999", each middle holds 19,999 lines, 39,998 in
    // all, so the search may take 2^24 / 39,998 = 419 differences, far below the 20,000 the even
    // lines need.
    for (int i = 0; i < 20'000; ++i) {
        original.push_back("o" + std::to_string(i));
        edited.push_back(i % 2 == 1 ? "o" + std::to_string(i) : "e" + std::to_string(i));
    }
    original.insert(original.begin(), "head");
    edited.insert(edited.begin(), "head");
    const std::vector<std::size_t> pairs = PairLines(Lines(original), Lines(edited));
    EXPECT_EQ(pairs.front(), 0u);
    EXPECT_EQ(pairs.back(), original.size() - 1);
    EXPECT_EQ(std::count(pairs.begin(), pairs.end(), UNPAIRED), 19'999) << "all between the first and last line";
}

} // namespace
