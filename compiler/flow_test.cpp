// The check of the way back: a file runs the text's statements and tests in
// its order, or the first place where it does not is told.

#include "compiler/flow.h"

#include <gtest/gtest.h>

#include "compiler/layout.h"
#include "compiler/reference.h"
#include "compiler/untidy.h"
#include "testing/test_object_file.h"

namespace {

using namespace object_layout;

// Type 0's action: a test with a block, an ELSE part, a label and a loop.
const LineList SCRIPT = {
    "Author: Fred", "NAME Character0", "DEFINE ACTION", // lines 1 to 3
    "LABEL Again",                                     // 4
    "IF KEY",                                          // 5: 00F0 20 CB 18 D0 08
    "MOVE(E)",                                         // 6: 00F5 A9 00 20 AE 19
    "ELSE",                                            // 7: 00FA 4C xx xx
    "MOVE(W)",                                         // 8: 00FD A9 02 20 AE 19
    "ENDIF",                                           // 9
    "GOTO Again",                                      // 10: 0102 4C B0 5B
};

// The text read and laid out, as the way back does before its check.
struct Laid {
    ScriptText text;
    Reference reference{BlankObjectFile(), false, ScriptForm::Tidied, false};
    Program program;
    LaidOut laid;

    explicit Laid(const LineList& lines)
    {
        CompileErrors errors;
        text = ReadScriptText(lines, errors);
        program = ReadProgram(text, reference, false, errors);
        laid = LayOut(program, reference, errors);
        EXPECT_FALSE(errors.Any());
    }

    std::vector<CompileError> Check(const QZByteArray& file) const
    {
        return CompareFlow(program, ScriptForm::Tidied, laid.relocation, file, PLAIN_LOAD_BASE);
    }
};

TEST(CompareFlow, TellsWhereTheFileRunsOtherwise)
{
    const Laid laid(SCRIPT);
    ASSERT_EQ(laid.laid.file.size(), 0x105u);
    EXPECT_EQ(laid.Check(laid.laid.file), std::vector<CompileError>());
    const struct {
        const char* fault;
        std::size_t offset;
        std::uint8_t byte;
        std::size_t line; // told: the line after which the two part
    } faults[] = {
        {"a branch turned round", 0xF3, 0xF0, 5},
        {"an operand changed", 0xF6, 0x02, 5},
        {"the ELSE's jump moved", 0xFB, 0xB3, 6},
        {"the loop's jump moved, met first by way of the ELSE", 0x103, 0xB5, 6},
        {"a statement made END", 0xFD, 0x60, 5},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.fault);
        QZByteArray file = laid.laid.file;
        file[f.offset] = f.byte;
        const std::vector<CompileError> found = laid.Check(file);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].line, f.line) << found[0].reason;
    }
}

// What the decoder would spell otherwise runs the same: the branch over a
// jump that stands for a long block's branch, another of a statement's
// codes (the e edition's call, a jump that ends the routine), a jump to a
// jump, and a load the tidied text does not show.
TEST(CompareFlow, PassesWhatRunsTheSame)
{
    const Laid laid(SCRIPT);
    TestObjectFile file(0x10E);
    file.Author("Fred\r").Action(0, PLAIN_LOAD_BASE + 0xF0);
    file.Code(0xF0, {0x20, 0xCB, 0x18, 0xF0, 0x03, 0x4C, 0xC0, 0x5B}); // IF KEY GOTO 0x00F8, GOTO 0x0100
    file.Code(0xF8, {0xA9, 0x00, 0x20, 0xCA, 0x19});                   // MOVE(E), the e edition's call
    file.Code(0xFD, {0x4C, 0xCB, 0x5B});                               // GOTO 0x010B
    file.Code(0x100, {0xA5, 0x1D});                                    // UNKNOWN COMMAND
    file.Code(0x102, {0xA9, 0x02, 0x20, 0xAE, 0x19});                  // MOVE(W)
    file.Code(0x107, {0x4C, 0xB0, 0x5B});                              // GOTO 0x00F0
    file.Code(0x10B, {0x4C, 0xB0, 0x5B});                              // GOTO 0x00F0
    EXPECT_EQ(laid.Check(file.Bytes()), std::vector<CompileError>());

    QZByteArray wrong = file.Bytes();
    wrong[0x10C] = 0xB5; // the ELSE's jump, by way of another, goes to the long branch's jump
    const std::vector<CompileError> found = laid.Check(wrong);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].line, 6u) << found[0].reason;
    EXPECT_NE(found[0].reason.find("runs \"MOVE(W)\", where the text goes on to line 5"), std::string::npos)
        << found[0].reason;
}

} // namespace
