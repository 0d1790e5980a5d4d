// A statement the text gets wrong is told with what it may have meant: the
// statement nearest to it, or the values its operand takes.

#include "compiler/statements.h"

#include <gtest/gtest.h>

namespace {

TEST(ReadStatement, SuggestsTheNearestStatementForOneItDoesNotKnow)
{
    const struct {
        const char* text;
        const char* suggestion; // "" for none
    } cases[] = {
        {"IF KEY(UP)", "did you mean \"IF KEY\"?"},          // an operand too many
        {"IF KEY THEN", "did you mean \"IF KEY\"?"},         // a word too many
        {"MOVE", "did you mean \"MOVE(d)\"?"},              // its operand left out
        {"MOVE UP", "did you mean \"MOVE(d)\"?"},
        {"move(E)", "did you mean \"MOVE(d)\"?"},           // case
        {"SCROE(5)", "did you mean \"SCORE(n)\"?"},         // letters swapped
        {"END IF", "did you mean \"ENDIF\"?"},              // the tidied form's own words
        {"ELSEIF", "did you mean \"ELSE\"?"},
        {"GOTO", "did you mean \"GOTO name\"?"},
        {"CHANGE(Character1)", "did you mean \"CHANGE(Charactern,Characterm)\"?"}, // its one statement
        {"LOOK", "did you mean \"LOOK(F)\" or \"LOOK(R)\"?"},
        {"JUMP", ""},
        {"WAIT", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const StatementReading reading = ReadStatement(c.text, ScriptForm::Tidied);
        ASSERT_TRUE(reading.codes.empty());
        const std::string unknown = "unknown statement \"" + std::string(c.text) + "\"";
        EXPECT_EQ(reading.fault, *c.suggestion ? unknown + "; " + c.suggestion : unknown);
    }
    EXPECT_EQ(ReadStatement("IF KEY GOTO", ScriptForm::Direct).fault,
              "unknown statement \"IF KEY GOTO\"; did you mean \"IF KEY GOTO 0xoffset\"?");
}

TEST(ReadStatement, TellsTheValuesAnOperandTakes)
{
    const struct {
        const char* text;
        const char* values;
    } cases[] = {
        {"SCORE(256)", "a number from 0 to 255"},
        {"MOVE(UP)", "one of E, S, W, N, F, R, B, L"},
        {"FLASH(PINK)", "one of BLACK, RED, GREEN, YELLOW, BLUE, MAGENTA, CYAN, WHITE"},
        {"CREATE(Character5,UP)", "one of W, E, S, N, SE, NE, SW, NW, or none (and no comma before it)"},
        {"IF EVENT(8)", "a number from 0 to 7"},
        {"IF UserFlag9", "a number from 0 to 7"},
        {"IF CHANCE(300%)", "a chance in per cent from 0% to 200%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string fault = ReadStatement(c.text, ScriptForm::Tidied).fault;
        EXPECT_NE(fault.find("is out of range or misspelled: it is " + std::string(c.values)), std::string::npos)
            << fault;
    }
}

} // namespace
