// A statement the text gets wrong is told with what it may have meant: the
// statement nearest to it, the values its operand takes, or the line in the
// language's case; one the kit would not mean is warned of.

#include "compiler/statements.h"

#include <gtest/gtest.h>

namespace {

// The nearest is chosen by the words first, then by the operands, which a
// suggestion keeps where they read; a statement that tests the other way or
// names another value is never suggested, nor one that is not near.
TEST(ReadStatement, SuggestsTheNearestStatementForOneItDoesNotKnow)
{
    const std::string removing = "no statement removes a character: see \"Removing a character\" in quorble-script(5)";
    const struct {
        std::string text;
        std::string suggestion; // "" for none
    } cases[] = {
        {"IF KEY(UP)", "did you mean \"IF KEY\"?"},          // an operand too many
        {"IF KEY THEN", "did you mean \"IF KEY\"?"},         // a word too many
        {"IF NOT KEYS", "did you mean \"IF NOT KEY\"?"},     // never the test the other way
        {"MOVE", "did you mean \"MOVE(d)\"?"},              // its operand left out
        {"MOVE UP", "did you mean \"MOVE(d)\"?"},
        {"SCROE(5)", "did you mean \"SCORE(5)\"?"},         // letters swapped, the operand kept
        {"SOUND 3", "did you mean \"SOUND(3)\"?"},
        {"CREAT(Character5,N)", "did you mean \"CREATE(Character5,N)\"?"},
        {"CRAETE(CONTENTS,N)", "did you mean \"CREATE(CONTENTS,N)\"?"},
        {"IF CONTENT Character5", "did you mean \"IF CONTENTS Character5\"?"},
        {"IF CONTENTS 5", "did you mean \"IF CONTENTS Character5\"?"},         // a word too few
        {"IF", ""},
        {"LOOK(NEE)", "did you mean \"LOOK(NE)\"?"},        // the operand nearest
        {"END IF", "did you mean \"ENDIF\"?"},              // the tidied form's own words
        {"ELSEIF", "did you mean \"ELSE\"?"},
        {"GOTO", "did you mean \"GOTO name\"?"},
        {"CHANGE(Character1)", "did you mean \"CHANGE(Charactern,Characterm)\"?"}, // an operand too few
        {"LOOK", "did you mean \"LOOK(F)\" or \"LOOK(R)\"?"},
        {"IF NOT HITBY Character3", ""}, // not "IF NOT HITBY(Character0)", which tests type 0
        {"IF STATE(2)", ""},
        {"ERASE", removing},              // not "ELSE"
        {"KILL", removing},
        {"die", removing},
        {"REMOVE", removing},
        {"VANISH(F)", removing},
        {"WAIT", "no statement waits: see \"Loops and the game's turn\" in quorble-script(5)"},
        {"COUNT(5)", "no statement counts: see \"Counting\" in quorble-script(5)"},
        {"JUMP", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const StatementReading reading = ReadStatement(c.text, ScriptForm::Tidied);
        ASSERT_TRUE(reading.codes.empty());
        const std::string unknown = "unknown statement \"" + c.text + "\"";
        EXPECT_EQ(reading.fault, c.suggestion.empty() ? unknown : unknown + "; " + c.suggestion);
    }
    EXPECT_EQ(ReadStatement("IF KEY GOTO", ScriptForm::Direct).fault,
              "unknown statement \"IF KEY GOTO\"; did you mean \"IF KEY GOTO 0xoffset\"?");
}

// The words stand in the case the decoder writes them in; a line in another
// case is told as the language writes it, its operands as the user wrote
// them, in capitals where they are words of the language. A label keeps its
// name as written.
TEST(ReadStatement, TellsALineInTheWrongCaseAsTheLanguageWritesIt)
{
    const struct {
        ScriptForm form;
        const char* text;
        const char* right;
    } cases[] = {
        {ScriptForm::Tidied, "if key", "IF KEY"},
        {ScriptForm::Tidied, "move(E)", "MOVE(E)"},
        {ScriptForm::Tidied, "Move(e)", "MOVE(E)"},
        {ScriptForm::Tidied, "end", "END"},
        {ScriptForm::Tidied, "endif", "ENDIF"},
        {ScriptForm::Tidied, "Else", "ELSE"},
        {ScriptForm::Tidied, "goto Boom", "GOTO Boom"},
        {ScriptForm::Tidied, "label Boom", "LABEL Boom"},
        {ScriptForm::Tidied, "create(character5,ne)", "CREATE(Character5,NE)"},
        {ScriptForm::Tidied, "CREATE(Character5,ne)", "CREATE(Character5,NE)"},
        {ScriptForm::Tidied, "if hitby character3", "IF HITBY Character3"},
        {ScriptForm::Tidied, "If Not Chance(12.5%)", "IF NOT CHANCE(12.5%)"},
        {ScriptForm::Tidied, "flash(red)", "FLASH(RED)"},
        {ScriptForm::Direct, "if key goto 0x00fa", "IF KEY GOTO 0x00FA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const StatementReading reading = ReadStatement(c.text, c.form);
        EXPECT_TRUE(reading.codes.empty());
        EXPECT_EQ(reading.fault, "\"" + std::string(c.text) + "\" is in the wrong case: write \"" + c.right + "\"");
        EXPECT_EQ(ReadStatement(c.right, c.form).fault.find("wrong case"), std::string::npos);
    }
    // An operand that reads in no case is told with its values, and the
    // statement in the language's case.
    EXPECT_EQ(ReadStatement("move(ne)", ScriptForm::Tidied).fault,
              "the operand \"ne\" of \"move(ne)\" is out of range or misspelled: it is one of E, S, W, N, F, R, B, L;"
              " the statement is written \"MOVE(d)\"");
}

// A type's number past Character31 reads, as the kit's code can hold it, and
// is warned of.
TEST(ReadStatement, WarnsOfATypePastTheKits)
{
    const struct {
        const char* text;
        const char* warning; // "" for none
    } cases[] = {
        {"CREATE(Character40,N)", "Character40: the kit's types are Character0 to Character31"},
        {"CREATE(Character32)", "Character32: the kit's types are Character0 to Character31"},
        {"CHANGE(Character2,Character99)", "Character99: the kit's types are Character0 to Character31"},
        {"CHANGE(Character40,Character255)",
         "Character40: the kit's types are Character0 to Character31; Character255: the kit's types are Character0"
         " to Character31"},
        {"IF CONTENTS Character77", "Character77: the kit's types are Character0 to Character31"},
        {"IF HITBY Character32", "Character32: the kit's types are Character0 to Character31"},
        {"CREATE(Character31,N)", ""},
        {"SCORE(200)", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const StatementReading reading = ReadStatement(c.text, ScriptForm::Tidied);
        EXPECT_FALSE(reading.codes.empty()) << reading.fault;
        EXPECT_EQ(reading.inexact, c.warning);
        EXPECT_FALSE(reading.inexactChance);
    }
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
