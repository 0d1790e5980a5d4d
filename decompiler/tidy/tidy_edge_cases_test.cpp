// Cases of the tidy pass that are easy to get wrong, each a small list of
// direct output and the exact lines the pass makes of it, run through both
// forms of the pass.

#include "common/text_form.h"
#include "testing/tidy_test_support.h"

namespace {

// One case: the name shown when it fails, the lines handed to the pass (or to one step), and the
// exact lines expected back, empty layout lines included.
struct TidyCase {
    const char* name;
    LineList direct;
    LineList tidied;
};

// Every case runs through the whole pass of each form. In the case whose last line is the open IF,
// balancing puts its ENDIF before that last line, the IF itself. The ENDIF takes the width from 2
// to 0, so it gets no blanks, and the IF after it stands at width 0 too, which gives "ENDIF" above
// an unindented "IF HITBY".
const TidyCase CASES[] = {
    {"IF HITBY merges with the IF NOT CONTENTS jump after it",
     {"DEFINE ACTION", "0100: IF HITBY", "0102: IF NOT CONTENTS Character5 GOTO 0x0120", "0106: MOVE(E)", "0120: END"},
     {"", "DEFINE ACTION", "  IF HITBY Character5", "    MOVE(E)", "  ENDIF", "  END"}},
    {"IF HITBY before IF CONTENTS stays an open IF of its own",
     {"DEFINE ACTION", "0100: IF HITBY", "0102: IF CONTENTS Character5 GOTO 0x0120", "0106: MOVE(E)", "0120: END",
      SEPARATOR_LINE, "NAME Character1"},
     {"", "DEFINE ACTION", "  IF HITBY", "    IF NOT CONTENTS Character5", "      MOVE(E)", "    ENDIF", "    END",
      "  ENDIF", SEPARATOR_LINE, "NAME Character1"}},
    {"an ENDIF placed between IF HITBY and its comparison stops the merge",
     {"DEFINE ACTION", "0100: IF KEY GOTO 0x0106", "0104: IF HITBY", "0106: IF NOT CONTENTS Character5 GOTO 0x010A",
      "010A: END"},
     {"", "DEFINE ACTION", "  IF NOT KEY", "    IF HITBY", "    ENDIF", "    IF CONTENTS Character5", "    ENDIF",
      "  ENDIF", "  END"}},
    {"two conditional jumps to one target give two ENDIFs before it",
     {"DEFINE ACTION", "0100: IF KEY GOTO 0x0110", "0105: IF MOVING GOTO 0x0110", "0109: MOVE(E)", "0110: END"},
     {"", "DEFINE ACTION", "  IF NOT KEY", "    IF NOT MOVING", "      MOVE(E)", "    ENDIF", "  ENDIF", "  END"}},
    {"two GOTOs to one target give one label, kept by the jump that is no ELSE",
     {"DEFINE ACTION", "0100: IF KEY GOTO 0x0108", "0105: GOTO 0x0110", "0108: MOVE(W)", "010D: GOTO 0x0110",
      "0110: END"},
     {"", "DEFINE ACTION", "  IF NOT KEY", "  ELSE", "    MOVE(W)", "    GOTO Label0110", "  ENDIF", "",
      "LABEL Label0110", "  END"}},
    {"a label that only an ELSE-turned jump named vanishes",
     {"DEFINE ACTION", "0100: IF KEY GOTO 0x0108", "0105: GOTO 0x010D", "0108: MOVE(W)", "010D: END"},
     {"", "DEFINE ACTION", "  IF NOT KEY", "  ELSE", "    MOVE(W)", "  ENDIF", "  END"}},
    {"a backward jump before an ENDIF keeps its loop and the ENDIF",
     {"DEFINE ACTION", "0100: MOVE(E)", "0105: IF KEY GOTO 0x010D", "010A: GOTO 0x0100", "010D: END"},
     {"", "DEFINE ACTION", "", "LABEL Label0100", "  MOVE(E)", "  IF NOT KEY", "    GOTO Label0100", "  ENDIF",
      "  END"}},
    {"a backward conditional jump is closed at the separator, its own ENDIF deleted at the end",
     {"DEFINE ACTION", "0100: MOVE(E)", "0105: IF KEY GOTO 0x0100", "0109: END", SEPARATOR_LINE, "NAME Character1",
      "DEFINE TYPE"},
     {"", "DEFINE ACTION", "  MOVE(E)", "  IF NOT KEY", "    END", "  ENDIF", SEPARATOR_LINE, "NAME Character1", "",
      "DEFINE TYPE"}},
    {"a backward conditional jump's ENDIF at the end closes the IF still open there",
     {"DEFINE ACTION", "0100: MOVE(E)", "0105: IF KEY GOTO 0x0100", "0109: END"},
     {"", "DEFINE ACTION", "  MOVE(E)", "  IF NOT KEY", "    END", "  ENDIF"}},
    {"GOTOs below the load base get eight-digit labels at the end, one per run of equal targets",
     {"DEFINE ACTION", "0100: GOTO 0xFFFF1234", "0103: GOTO 0xFFFF5678", "0106: GOTO 0xFFFF1234", "0109: END"},
     {"", "DEFINE ACTION", "  GOTO LabelFFFF1234", "  GOTO LabelFFFF5678", "  GOTO LabelFFFF1234", "  END", "",
      "LABEL LabelFFFF1234", "", "LABEL LabelFFFF5678", "", "LABEL LabelFFFF1234"}},
    {"UNKNOWN COMMAND lines vanish, fallback lines stay",
     {"DEFINE ACTION", "0100: UNKNOWN COMMAND", "0102: EA", "0103: END"},
     {"", "DEFINE ACTION", "  EA", "  END"}},
    {"an IF open at the end is closed before the last line",
     {"DEFINE ACTION", "0100: IF HITBY", "0102: MOVE(E)", "0107: END"},
     {"", "DEFINE ACTION", "  IF HITBY", "    MOVE(E)", "  ENDIF", "  END"}},
    {"when the last line is the open IF, its ENDIF stands before it",
     {"DEFINE ACTION", "0100: MOVE(E)", "0105: IF HITBY"},
     {"", "DEFINE ACTION", "  MOVE(E)", "ENDIF", "IF HITBY"}},
    {"flag lines are indented, author, separator and NAME lines are not",
     {"Author: Fred", SEPARATOR_LINE, "NAME Character0", "DEFINE TYPE", "Solid", "UserFlag3", SEPARATOR_LINE,
      "NAME Character1", "DEFINE TYPE"},
     {"Author: Fred", SEPARATOR_LINE, "NAME Character0", "", "DEFINE TYPE", "  Solid", "  UserFlag3", SEPARATOR_LINE,
      "NAME Character1", "", "DEFINE TYPE"}},
    {"five-digit offsets keep their prefix; a five-digit target matches no line",
     {"DEFINE ACTION", "FFFE: IF KEY GOTO 0x10005", "10003: MOVE(E)", "10005: END"},
     {"", "DEFINE ACTION", "  IF NOT KEY", "    10003: MOVE(E)", "    10005: END", "  ENDIF", "10005: ENDIF"}},
    {"a backward jump's ENDIF goes before a five-digit ENDIF at the end that shares its first four digits",
     {"DEFINE ACTION", "1001: MOVE(E)", "1006: IF KEY GOTO 0x10010", "100A: IF MOVING GOTO 0x1001", "100E: END"},
     {"", "DEFINE ACTION", "  MOVE(E)", "  IF NOT KEY", "    IF NOT MOVING", "      END", "    ENDIF", "  ENDIF",
      "10010: ENDIF"}},
    {"a NOT removed from a target's text leaves the digits the jump then goes to",
     {"DEFINE ACTION", "0100: IF NOT KEY GOTO 0x01 NOT08", "0104: MOVE(E)", "0108: END"},
     {"", "DEFINE ACTION", "  IF KEY", "    MOVE(E)", "  ENDIF", "  END"}},
    {"a label is kept while its name is part of another line, the author line included",
     {"Author: GOTO 0x01120", "DEFINE ACTION", "0100: IF KEY GOTO 0x0108", "0105: GOTO 0x0112", "0108: MOVE(W)",
      "0112: END"},
     {"Author: GOTO Label01120", "", "DEFINE ACTION", "  IF NOT KEY", "  ELSE", "    MOVE(W)", "  ENDIF", "",
      "LABEL Label0112", "  END", "", "LABEL Label01120"}},
    {"a GOTO in the target of the author line's jump makes a label at the end that names a label in turn",
     {"Author: GOTO 0xGOTO 0x0100", "DEFINE ACTION", "0100: MOVE(E)", "0105: END"},
     {"Author: GOTO LabelGOTO 0x0100", "", "DEFINE ACTION", "", "LABEL Label0100", "  MOVE(E)", "  END"}},
    {"an author's name that jumps to the author line's own key puts its label above the author line",
     {"Author: GOTO 0xAuth", "DEFINE ACTION", "0100: END"},
     {"", "LABEL LabelAuth", "Author: GOTO LabelAuth", "", "DEFINE ACTION", "  END"}},
};

// Each test runs once per form: whole tidies a complete list, and step runs a single step in place
// on a list.
class TidyEdgeCases : public ::testing::TestWithParam<TidyForm> {};

TEST_P(TidyEdgeCases, GiveTheExactLines)
{
    // The trace inside the loop names the failing case, and EXPECT rather than ASSERT lets the
    // cases after a failure still run.
    for (const TidyCase& c : CASES) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(SameLines(c.tidied, Tidied(c.direct, GetParam().whole)));
    }
}

// With no lines there is no last line, so balancing has no place to put a closing ENDIF and
// nothing may be added.
TEST_P(TidyEdgeCases, EmptyListStaysEmpty)
{
    EXPECT_TRUE(Tidied({}, GetParam().whole).empty());
}

// The ELSE, labels-in-use and balancing steps on their own, on lines the
// decompiler would not write but that these steps take like any other.
TEST_P(TidyEdgeCases, ElseStepSeesTheEndifItInsertedAfterAJump)
{
    // The jump to ENDIFA stands right before an ENDIF and its label lies below, so the jump is
    // emptied, 0104 becomes ELSE, and a plain ENDIF goes in before LABEL ENDIFA. That ENDIF then
    // follows the 0105 jump, yet the 0105 jump stays, because candidates are picked before
    // anything is inserted.
    LineList lines = {"0100: GOTO ENDIFA", "0104: ENDIF", "0105: GOTO Label0200", "LABEL ENDIFA", "LABEL Label0200"};
    GetParam().step(ELSE_STEP, lines);
    EXPECT_TRUE(
        SameLines({"", "0104: ELSE", "0105: GOTO Label0200", "ENDIF", "LABEL ENDIFA", "LABEL Label0200"}, lines));
}

TEST_P(TidyEdgeCases, LabelStepKeepsALabelWhileALineNotYetEmptiedHoldsItsName)
{
    // First case: LABEL OWN stays because LABEL KNOWN still holds "OWN". UNKNOWN COMMAND is
    // emptied before LABEL KNOWN is reached, so once its own line is taken off the count nothing
    // names KNOWN and it is emptied. A bare LABEL has the empty name, which counts as used, and is
    // rewritten as "LABEL ".
    const TidyCase cases[] = {
        {"lines emptied earlier in the walk no longer count; the empty name is in every line",
         {"LABEL OWN", "UNKNOWN COMMAND", "LABEL KNOWN", "LABEL", "LABEL Label0100", "GOTO Label0100"},
         {"LABEL OWN", "", "", "LABEL ", "LABEL Label0100", "GOTO Label0100"}},
        {"a name inside a longer label's name counts until that label goes",
         {"LABEL Label0112", "LABEL Label01120"},
         {"LABEL Label0112", ""}},
        {"a longer label emptied first takes the shorter name with it",
         {"LABEL Label01120", "LABEL Label0112"},
         {"", ""}},
    };
    for (const TidyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The step rewrites in place, so each case gets its own copy of the direct lines.
        LineList lines = c.direct;
        GetParam().step(LABELS_IN_USE_STEP, lines);
        EXPECT_TRUE(SameLines(c.tidied, lines));
    }
}

// IF KEY opens one IF, then DEFINE TYPE sets the count back to 0 before its own closing count is
// taken. So no ENDIF goes in before it, and none before END, the last line, either.
TEST_P(TidyEdgeCases, BalanceStepForgetsIfsOpenAtDefineType)
{
    LineList lines = {"IF KEY", "DEFINE TYPE", "END"};
    GetParam().step(BALANCING_STEP, lines);
    EXPECT_TRUE(SameLines({"IF KEY", "DEFINE TYPE", "END"}, lines));
}

// The suite is instantiated over TIDY_FORMS, and TidyFormName names each run so that a failure
// shows which form of the pass gave it.
INSTANTIATE_TEST_SUITE_P(BothForms, TidyEdgeCases, ::testing::ValuesIn(TIDY_FORMS), TidyFormName);

} // namespace
