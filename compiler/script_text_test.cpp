// The reading of a script's text into its types: a word in the wrong case
// is told as the language writes it and read as meant, and reading goes on
// past every fault, so that one compile tells them all.

#include "compiler/script_text.h"

#include <gtest/gtest.h>

#include "common/text_form.h"

static void PrintTo(const CompileError& error, std::ostream* out)
{
    *out << error.line << ": " << error.reason;
}

namespace {

std::vector<CompileError> Faults(const LineList& lines, ScriptText* read = nullptr)
{
    CompileErrors errors;
    ScriptText text = ReadScriptText(lines, errors);
    if (read)
        *read = std::move(text);
    return errors.Sorted();
}

std::string WrongCase(const std::string& written, const std::string& right)
{
    return "\"" + written + "\" is in the wrong case: write \"" + right + "\"";
}

TEST(ReadScriptText, TellsAWordInTheWrongCaseAndReadsItAsMeant)
{
    ScriptText text;
    const std::vector<CompileError> faults =
        Faults({"author: Me", "name character2", "define type", "userflag3", "solid", "define action", "END",
                "define hits", "END"},
               &text);
    EXPECT_EQ(faults, (std::vector<CompileError>{
                          {1, WrongCase("author: Me", "Author: Me")},
                          {2, WrongCase("name character2", "NAME Character2")},
                          {3, WrongCase("define type", "DEFINE TYPE")},
                          {4, WrongCase("userflag3", "UserFlag3")},
                          {5, WrongCase("solid", "Solid")},
                          {6, WrongCase("define action", "DEFINE ACTION")},
                          {8, WrongCase("define hits", "DEFINE HITS")},
                      }));
    EXPECT_EQ(text.author, "Me");
    const TypeText& type = text.types[2];
    EXPECT_EQ(type.secondFlags, 0x80); // Solid
    EXPECT_EQ(type.userFlags, 1 << 3);
    ASSERT_EQ(type.routines.size(), 2u);
    EXPECT_EQ(type.routines[0].kind, BlockKind::Action);
    EXPECT_EQ(type.routines[1].kind, BlockKind::Hits);
    EXPECT_EQ(Faults({"Author:", "NAME Character0", "DEFINE HITS", "END"}), std::vector<CompileError>())
        << "the words in their own case, the author's name empty";
}

// A type out of order, a line of no type, a type past Character31, a word
// that is no flag: each is told on its line, and the lines after each are
// read, their faults told too.
TEST(ReadScriptText, GoesOnPastEveryFault)
{
    ScriptText text;
    const std::vector<CompileError> faults = Faults(
        {
            "Author: Me",                        // 1
            "DEFINE ACTION",                     // 2: before any type
            "MOVE(E)",                           // 3: passed over with it
            "NAME Character3",                   // 4
            "DEFINE TYPE",                       // 5
            "Wall",                              // 6: no flag
            "NAME Character1",                   // 7: out of order, read in its place
            "DEFINE TYPE",                       // 8
            "Sold",                              // 9: no flag, near one
            "Deadly",                            // 10
            "NAME Character40",                  // 11: no type of the kit's
            "DEFINE TYPE",                       // 12
            "deadly",                            // 13
            "NAME Character3",                   // 14: twice
            "DEFINE TYPE",                       // 15
            "Solid",                             // 16
            SEPARATOR_LINE,                      // 17
            "NAME Character5",                   // 18
            "Solid",                             // 19: no DEFINE TYPE before it
        },
        &text);
    std::vector<std::size_t> lines;
    for (const CompileError& fault : faults)
        lines.push_back(fault.line);
    EXPECT_EQ(lines, (std::vector<std::size_t>{2, 6, 7, 9, 11, 13, 14, 19}));
    EXPECT_NE(faults[0].reason.find("a type begins with \"NAME CharacterN\""), std::string::npos) << faults[0].reason;
    EXPECT_NE(faults[2].reason.find("Character1 goes before Character3"), std::string::npos) << faults[2].reason;
    EXPECT_NE(faults[4].reason.find("not \"NAME Character40\""), std::string::npos) << faults[4].reason;
    EXPECT_EQ(faults[5].reason, WrongCase("deadly", "Deadly"));
    EXPECT_NE(faults[6].reason.find("Character3 stands twice"), std::string::npos) << faults[6].reason;
    EXPECT_NE(faults[7].reason.find("a type's flags follow its \"DEFINE TYPE\" line"), std::string::npos);
    EXPECT_EQ(text.types[1].secondFlags, 0x40) << "Deadly, of the type out of order";
    EXPECT_EQ(text.types[3].secondFlags, 0) << "not the Solid of the second Character3";
    EXPECT_EQ(text.types[5].secondFlags, 0x80);
}

// A line among the flags that is none is told with the flags, and the
// nearest where one is near.
TEST(ReadScriptText, ALineThatIsNoFlagIsToldWithTheFlags)
{
    const std::string flags = "the flags are invalid0, invalid1, One, Two, Four, invalid5, Gorvin, Animate, Transport,"
                              " Squash, Cycle, Under, VPush, HPush, Deadly, Solid and UserFlag0 to UserFlag7";
    const struct {
        const char* line;
        const char* nearest; // "" for none
    } cases[] = {
        {"Sold", "Solid"},
        {"Gorvinn", "Gorvin"},
        {"UserFlag8", "UserFlag0"},
        {"Wall", ""},
        {"MOVE(E)", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::vector<CompileError> faults = Faults({"Author: Me", "NAME Character0", "DEFINE TYPE", c.line});
        ASSERT_EQ(faults.size(), 1u);
        EXPECT_EQ(faults[0].line, 4u);
        EXPECT_EQ(faults[0].reason, "\"" + std::string(c.line) +
                                        "\" is no flag, and code goes under DEFINE ACTION or DEFINE HITS; " + flags +
                                        (*c.nearest ? "; did you mean \"" + std::string(c.nearest) + "\"?" : ""));
    }
}

// A first line that is no author line but begins a type is read as a type.
TEST(ReadScriptText, ReadsATypeOnAFirstLineThatIsNoAuthorLine)
{
    ScriptText text;
    const std::vector<CompileError> faults = Faults({"NAME Character4", "DEFINE TYPE", "Solid"}, &text);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].reason.find("the first line is the author line"), std::string::npos);
    EXPECT_EQ(text.types[4].secondFlags, 0x80);
}

TEST(ReadScriptText, TellsFaultsUpToTheCap)
{
    LineList lines = {"Author: Me", "NAME Character0", "DEFINE TYPE"};
    lines.insert(lines.end(), CompileErrors::MOST + 5, "Wall");
    const std::vector<CompileError> faults = Faults(lines);
    ASSERT_EQ(faults.size(), CompileErrors::MOST);
    EXPECT_EQ(faults.back().line, 3 + CompileErrors::MOST);
}

// The distance counts a swap of neighbours as one edit, and case as none.
TEST(EditDistance, CountsInsertionsDeletionsChangesAndSwaps)
{
    EXPECT_EQ(EditDistance("SCORE", "SCORE"), 0u);
    EXPECT_EQ(EditDistance("score", "SCORE"), 0u);
    EXPECT_EQ(EditDistance("SCROE", "SCORE"), 1u);
    EXPECT_EQ(EditDistance("SCOR", "SCORE"), 1u);
    EXPECT_EQ(EditDistance("ERASE", "ELSE"), 2u);
    EXPECT_EQ(EditDistance("", "END"), 3u);
    EXPECT_EQ(EditDistance("CA", "ABC"), 3u) << "each character moved once at most";
}

} // namespace
