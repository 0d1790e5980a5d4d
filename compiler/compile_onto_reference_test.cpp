// Compiling a text onto the object file it came from: unedited, it gives the
// file back byte for byte; edited, it changes only what the edit changes.

#include <algorithm>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "common/object_layout.h"
#include "common/text_form.h"
#include "compiler/compile.h"
#include "decompiler/decompile.h"
#include "testing/compiled_text.h"
#include "testing/sample_object_file.h"
#include "testing/script_edits.h"
#include "testing/test_object_file.h"

namespace {

TEST(CompileOntoReference, AnUneditedTextGivesTheFileBack)
{
    for (const SampleOptions& options : SampleSweep({100, 300, 5000, 30000}))
        for (const bool tidy : {false, true}) {
            SCOPED_TRACE(Described(options) + (tidy ? " tidied" : " direct"));
            const QZByteArray file = GenerateObjectFile(options);
            const CompileResult result =
                CompileScript(Decompile(file, options.eEdition, tidy), options.eEdition, &file);
            ASSERT_EQ(result.errors, std::vector<CompileError>());
            EXPECT_EQ(result.file, file);
            EXPECT_TRUE(result.changes.identical);
            EXPECT_TRUE(result.changes.routines.empty());
        }
}

// The edit compiles (the file runs what the edited text says: the check
// of the way back holds it to that), every routine the edit left alone
// keeps its program, and no other routine is reported changed. Where no
// warning says the file reads back otherwise, the text decoded from it is
// the text edited, but for the names of labels and offsets.
void ExpectOnlyTheEditChanges(const QZByteArray& reference, bool eEdition, bool tidy, const Edit& edit)
{
    const CompileResult result = CompileScript(edit.text, eEdition, &reference);
    for (const CompileError& error : result.errors)
        ADD_FAILURE() << "line " << error.line << ": " << error.reason << "\n  " << edit.text[error.line - 1];
    ASSERT_FALSE(result.file.empty());
    if (!ReadsBackOtherwise(result)) {
        EXPECT_NE(Compare(edit.text, Decompile(result.file, eEdition, tidy)), Comparison::Different);
    }
    EXPECT_EQ(UneditedProgramsDiffer(reference, result.file, eEdition, edit.edited), "");
    for (const RoutineChange& change : result.changes.routines)
        EXPECT_NE(std::ranges::find(edit.edited, RoutineKey(change.type, change.routine)), edit.edited.end())
            << "Character" << change.type << " is reported changed";
}

TEST(CompileOntoReference, AnEditChangesOnlyWhatItEdits)
{
    for (const bool eEdition : {false, true}) {
        SampleOptions options;
        options.seed = 11;
        options.size = 12000;
        options.eEdition = eEdition;
        const QZByteArray reference = GenerateObjectFile(options);
        for (const EditCase& c : EditCases()) {
            SCOPED_TRACE(testing::Message() << c.name << (eEdition ? ", e edition" : ", plain edition"));
            const std::optional<Edit> edit = c.make(Decompile(reference, eEdition, c.tidy));
            ASSERT_TRUE(edit) << "no routine to edit";
            ExpectOnlyTheEditChanges(reference, eEdition, c.tidy, *edit);
        }
    }
}

// A routine whose code shows less than it does: a load that the tidied
// text hides (A5 1D), a test of a constant (A9 49), a loop back (a branch
// to a line above) and a tail call (4C). An edit before them, and one among
// them, keeps each as it is: their bytes, and where each goes.
TEST(CompileOntoReference, AnEditKeepsTheCodeFormsOfTheLinesAroundIt)
{
    constexpr std::uint32_t PLAIN = object_layout::PLAIN_LOAD_BASE;
    const std::vector<std::uint8_t> code = {
        0x20, 0xEA, 0x17,             // 00F0 LOOK(F)
        0xA5, 0x1D,                   // 00F3 (the load of CONTENTS)
        0xC9, 0x05, 0xD0, 0x04,       // 00F5 IF NOT CONTENTS Character5 GOTO 0x00FD
        0xA9, 0x49, 0xF0, 0xF3,       // 00F9 IF HITBY(Character0) GOTO 0x00F0
        0xA9, 0x00, 0x4C, 0xAE, 0x19, // 00FD MOVE(E), a tail call
    };
    TestObjectFile file(0x106);
    file.Author("Fred\r").Action(0, PLAIN + 0xF0).Action(1, PLAIN + 0x102).Code(0x102, {0x20, 0x0C, 0x18, 0x60});
    for (std::size_t k = 0; k < code.size(); ++k)
        file.Code(0xF0 + k, {code[k]});
    const LineList text = Decompile(file.Bytes(), false, true);
    const auto lineOf = [&text](const std::string& line) {
        return static_cast<std::size_t>(std::ranges::find(text, line) - text.begin());
    };
    const struct {
        const char* where;
        std::size_t before; // the line the new one goes in before
    } edits[] = {{"at the top", lineOf("  LOOK(F)")}, {"among them", lineOf("    MOVE(E)")}};
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.where);
        const LineList edited = Inserted(text, edit.before, {"  SCORE(1)"});
        const CompileResult result = CompileScript(edited, false, &file.Bytes());
        ASSERT_EQ(result.errors, std::vector<CompileError>());
        EXPECT_NE(Compare(edited, Decompile(result.file, false, true)), Comparison::Different);
        std::vector<std::uint8_t> expected = code;
        const std::size_t at = edit.before == lineOf("  LOOK(F)") ? 0 : 13;
        expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), {0xA9, 0x01, 0x20, 0x37, 0x1B});
        // Among them, the new line stands after the ENDIF the branch of IF
        // CONTENTS made: the branch goes to it, as that ENDIF says.
        expected.insert(expected.end(), {0x20, 0x0C, 0x18, 0x60});
        EXPECT_EQ(std::vector<std::uint8_t>(result.file.begin() + 0xF0, result.file.end()), expected);
        EXPECT_EQ(object_layout::HeaderAddress(result.file, object_layout::ACTION_LOW, 1), PLAIN + 0x107);
        EXPECT_EQ(ChangesText(result.changes), "Character0's action changed; 1 routine kept as loaded");
    }
}

// A reference that runs past address 0xFFFF keeps its bytes there: its text
// gives it back, and an edit that keeps every length compiles. One that
// lengthens or shortens the code before them is refused, as no code may be
// placed there anew.
TEST(CompileOntoReference, KeepsTheBytesOfAReferencePastTheLastAddress)
{
    SampleOptions options;
    options.size = 70000; // 0x5AC0 + 70000 is 0x16BB0
    const QZByteArray reference = GenerateObjectFile(options);
    for (const bool tidy : {false, true}) {
        SCOPED_TRACE(tidy ? "tidied" : "direct");
        const LineList text = Decompile(reference, false, tidy);
        EXPECT_EQ(CompileScript(text, false, &reference).file, reference);

        LineList turned = text;
        const auto look = std::ranges::find_if(turned, [](const std::string& line) { return line.ends_with("LOOK(S)"); });
        ASSERT_NE(look, turned.end());
        look->replace(look->size() - 2, 1, "N");
        const CompileResult kept = CompileScript(turned, false, &reference);
        EXPECT_EQ(kept.errors, std::vector<CompileError>());
        EXPECT_EQ(kept.file.size(), reference.size());

        // Lengthened, or shortened, the code after the edit would move there.
        const std::size_t first = static_cast<std::size_t>(std::ranges::find(text, "DEFINE ACTION") - text.begin()) + 1;
        for (const LineList& edited : {Inserted(text, first, {"SCORE(1)"}), Erased(text, first)}) {
            const CompileResult result = CompileScript(edited, false, &reference);
            ASSERT_EQ(result.errors.size(), 1u);
            EXPECT_NE(result.errors[0].reason.find("past address 0xFFFF"), std::string::npos)
                << result.errors[0].reason;
        }
    }
}

// An edit that makes a kept branch's block longer than a branch reaches,
// or puts a label inside an IF, compiles: the branch goes over a jump.
// A refusal names the line the user edited, and what to change there.
TEST(CompileOntoReference, CompilesWhatRunsAndRefusesOnTheLineEdited)
{
    LineList text = {"Author: Fred", SEPARATOR_LINE, "NAME Character0", "DEFINE TYPE", "DEFINE ACTION", "IF KEY"};
    AppendLines(text, LineList(25, "SCORE(1)")); // 125 bytes, 2 short of a branch's reach
    AppendLines(text, {"ENDIF", "END"});
    for (int t = 1; t < 32; ++t)
        AppendLines(text, TypeLines(t));
    const QZByteArray reference = CompileScript(text, false).file;
    ASSERT_FALSE(reference.empty());
    const LineList decoded = Decompile(reference, false, true);
    const std::size_t endif = static_cast<std::size_t>(std::ranges::find(decoded, "  ENDIF") - decoded.begin());
    const std::size_t ifLine = static_cast<std::size_t>(std::ranges::find(decoded, "  IF KEY") - decoded.begin()) + 1;
    for (const LineList& edited : {Inserted(decoded, endif, {"    MOVE(E)"}),
                                   Inserted(Inserted(decoded, endif, {"LABEL Here"}), endif + 3, {"  GOTO Here"})}) {
        const CompileResult result = CompileScript(edited, false, &reference);
        EXPECT_EQ(result.errors, std::vector<CompileError>());
        EXPECT_EQ(ChangesText(result.changes), "Character0's action changed; 0 routines kept as loaded");
    }

    const LineList direct = Decompile(reference, false, false);
    const auto end = std::ranges::find_if(direct, [](const std::string& line) { return line.ends_with(": END"); });
    ASSERT_NE(end, direct.end());
    const std::size_t last = static_cast<std::size_t>(end - direct.begin());
    const struct {
        const char* edit;
        LineList text;
        std::size_t line; // from 1
        std::string reason;
    } cases[] = {
        {"an ENDIF taken away", Erased(decoded, endif), ifLine, "this IF has no ENDIF"},
        {"the line a branch goes to deleted", Erased(direct, last), 6, "0x0172 is no line of the text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit);
        const CompileResult result = CompileScript(c.text, false, &reference);
        ASSERT_EQ(result.errors.size(), 1u);
        EXPECT_EQ(result.errors[0].line, c.line) << result.errors[0].reason;
        EXPECT_NE(result.errors[0].reason.find(c.reason), std::string::npos) << result.errors[0].reason;
    }
}

} // namespace
