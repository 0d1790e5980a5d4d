// The two worked examples of the tidy pass, from the direct output of small
// object files, run through both forms of the pass.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/text_form.h"
#include "testing/tidy_test_support.h"

namespace {

// Types 1 to 31 of the examples have all-zero header bytes.
LineList OtherTypes(bool tidied)
{
    LineList lines;
    for (int type = 1; type < 32; ++type) {
        lines.push_back(SEPARATOR_LINE);
        lines.push_back("NAME Character" + std::to_string(type));
        if (tidied)
            lines.emplace_back();
        lines.push_back("DEFINE TYPE");
    }
    return lines;
}

// Author field "Fred", type 0 solid with its action routine at offset 0x100.
const LineList FRED_HEADER = {"Author: Fred", SEPARATOR_LINE, "NAME Character0", "DEFINE TYPE", "Solid", "DEFINE ACTION"};

const LineList FRED_DIRECT = {
    "0100: IF KEY GOTO 0x010D", "0105: MOVE(E)", "010A: GOTO 0x0112", "010D: MOVE(W)", "0112: MOVE(N)", "0117: END",
};

class TidyWorkedExamples : public ::testing::TestWithParam<TidyForm> {};

TEST_P(TidyWorkedExamples, FredStepByStep)
{
    const LineList afterEachStep[] = {
        {"0100: IF NOT KEY", "0105: MOVE(E)", "010A: GOTO 0x0112", "010D: ENDIF", "010D: MOVE(W)", "0112: MOVE(N)",
         "0117: END"},
        {"0100: IF NOT KEY", "0105: MOVE(E)", "010A: GOTO Label0112", "010D: ENDIF", "010D: MOVE(W)",
         "LABEL Label0112", "0112: MOVE(N)", "0117: END"},
        {"0100: IF NOT KEY", "0105: MOVE(E)", "", "010D: ELSE", "010D: MOVE(W)", "ENDIF", "LABEL Label0112",
         "0112: MOVE(N)", "0117: END"},
        {"IF NOT KEY", "MOVE(E)", "", "ELSE", "MOVE(W)", "ENDIF", "LABEL Label0112", "MOVE(N)", "END"},
        {"IF NOT KEY", "MOVE(E)", "", "ELSE", "MOVE(W)", "ENDIF", "", "MOVE(N)", "END"},
        {"IF NOT KEY", "MOVE(E)", "ELSE", "MOVE(W)", "ENDIF", "MOVE(N)", "END"},
        {"IF NOT KEY", "MOVE(E)", "ELSE", "MOVE(W)", "ENDIF", "MOVE(N)", "END"},  // balancing finds it balanced
    };
    LineList lines = Joined({FRED_HEADER, FRED_DIRECT, OtherTypes(false)});
    for (std::size_t step = 0; step < std::size(afterEachStep); ++step) {
        GetParam().step(step, lines);
        EXPECT_TRUE(SameLines(Joined({FRED_HEADER, afterEachStep[step], OtherTypes(false)}), lines))
            << "after " << TIDY_STEP_NAMES[step];
    }
}

TEST_P(TidyWorkedExamples, FredInFull)
{
    const LineList tidied = {
        "Author: Fred", SEPARATOR_LINE, "NAME Character0", "", "DEFINE TYPE", "  Solid", "", "DEFINE ACTION",
        "  IF NOT KEY", "    MOVE(E)", "  ELSE", "    MOVE(W)", "  ENDIF", "  MOVE(N)", "  END",
    };
    EXPECT_TRUE(SameLines(Joined({tidied, OtherTypes(true)}),
                          Tidied(Joined({FRED_HEADER, FRED_DIRECT, OtherTypes(false)}), GetParam().whole)));
}

TEST_P(TidyWorkedExamples, BackwardJumpKeepsItsLabel)
{
    const LineList direct = {
        "Author: Fred", SEPARATOR_LINE, "NAME Character0", "DEFINE TYPE", "DEFINE ACTION",
        "0100: MOVE(E)", "0105: GOTO 0x0100", "0108: END",
    };
    const LineList tidied = {
        "Author: Fred", SEPARATOR_LINE, "NAME Character0", "", "DEFINE TYPE", "", "DEFINE ACTION",
        "", "LABEL Label0100", "  MOVE(E)", "  GOTO Label0100", "  END",
    };
    EXPECT_TRUE(SameLines(Joined({tidied, OtherTypes(true)}),
                          Tidied(Joined({direct, OtherTypes(false)}), GetParam().whole)));
}

// Each tidied line knows the direct line it came from: a statement its own,
// the ELSE its jump's, an ENDIF or LABEL the one it stands before, the
// blank lines of the layout the one they space off.
TEST(TidyOrigins, NameTheDirectLinesTheTidiedLinesCameFrom)
{
    const LineList direct = Joined({FRED_HEADER, FRED_DIRECT, {"0118: GOTO 0x0200"}});
    TidyText text = TracedLines(direct);
    TidyStructure(text);
    const std::vector<std::pair<std::string, std::uint32_t>> expected = {
        {"Author: Fred", 0}, {SEPARATOR_LINE, 1}, {"NAME Character0", 2}, {"DEFINE TYPE", 3}, {"Solid", 4},
        {"DEFINE ACTION", 5}, {"IF NOT KEY", 6}, {"MOVE(E)", 7}, {"ELSE", 8}, {"MOVE(W)", 9}, {"ENDIF", 10},
        {"MOVE(N)", 10}, {"END", 11}, {"GOTO Label0200", 12}, {"LABEL Label0200", AT_END},
    };
    ASSERT_EQ(text.lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(text.lines[i], expected[i].first);
        EXPECT_EQ(text.origins[i], expected[i].second) << text.lines[i];
    }
    IndentAndSpace(text);
    EXPECT_EQ(text.lines[3], "");
    EXPECT_EQ(text.origins[3], 3u) << "the blank line before DEFINE TYPE";
}

INSTANTIATE_TEST_SUITE_P(BothForms, TidyWorkedExamples, ::testing::ValuesIn(TIDY_FORMS), TidyFormName);

} // namespace
