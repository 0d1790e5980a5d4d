// Compiling a text from itself alone: the program does what the text says,
// and a text that cannot come back as written is refused by line.

#include "compiler/compile.h"

#include <algorithm>
#include <map>

#include <gtest/gtest.h>

#include "common/hex.h"
#include "common/object_layout.h"
#include "converter/convert.h"
#include "decompiler/decompile.h"
#include "testing/compiled_text.h"
#include "testing/sample_object_file.h"
#include "testing/test_object_file.h"

namespace {

using namespace object_layout;

// A script as people write it: the author line, and each type's separator,
// NAME and DEFINE TYPE lines, followed by the lines given for it.
LineList Script(const std::map<int, LineList>& types)
{
    LineList lines = {"Author: Fred"};
    for (int t = 0; t < TYPE_COUNT; ++t) {
        AppendLines(lines, TypeLines(t));
        if (const auto found = types.find(t); found != types.end())
            AppendLines(lines, found->second);
    }
    return lines;
}

LineList Repeated(const std::string& line, std::size_t times)
{
    return LineList(times, line);
}

LineList Joined(std::initializer_list<LineList> parts)
{
    LineList lines;
    for (const LineList& part : parts)
        AppendLines(lines, part);
    return lines;
}

// Compiles the text, expecting no fault.
CompileResult Compiled(const LineList& text, bool eEdition = false, const QZByteArray* reference = nullptr)
{
    CompileResult result = CompileScript(text, eEdition, reference);
    for (const CompileError& error : result.errors)
        ADD_FAILURE() << "line " << error.line << ": " << error.reason << "\n  " << text[error.line - 1];
    return result;
}

// The bytes from the first code byte on.
std::vector<std::uint8_t> Code(const QZByteArray& file)
{
    if (file.size() < CODE_AREA)
        return {};
    return std::vector<std::uint8_t>(file.begin() + CODE_AREA, file.end());
}

// A text decoded from a file compiles from itself alone, or is refused
// line by line; where the file compiled reads back otherwise, a warning
// says so, and where it does not, it reads back as the text (a direct text
// to the letter: its code laid out from the code area as the kit lays it).
TEST(CompileScript, ATextCompilesAloneAndSaysWhereItReadsBackOtherwise)
{
    for (const SampleOptions& options : SampleSweep({300, 2000, 16384}))
        for (const bool tidy : {false, true}) {
            SCOPED_TRACE(Described(options) + (tidy ? " tidied" : " direct"));
            const LineList text = Decompile(GenerateObjectFile(options), options.eEdition, tidy);
            const CompileResult result = CompileScript(text, options.eEdition);
            for (const CompileError& error : result.errors)
                EXPECT_TRUE(error.line >= 1 && error.line <= text.size()) << error.reason;
            if (!result.errors.empty())
                continue;
            const LineList decoded = Decompile(result.file, options.eEdition, tidy);
            EXPECT_EQ(ReadsBackOtherwise(result), tidy ? Compare(text, decoded) == Comparison::Different : decoded != text);
        }
}

// A script written by hand, without the decompiler's blank lines and
// indentation: IF blocks with and without ELSE, a joined IF HITBY, a loop
// to a label of any name, a hits routine inside an action block and one
// alone.
TEST(CompileScript, CompilesAScriptWrittenByHand)
{
    const LineList script = Script({
        {0, {"UserFlag3", "Solid", "DEFINE ACTION", "IF KEY", "MOVE(E)", "ELSE", "IF NOT CHANCE(12.5%)",
             "MOVE(W)", "ENDIF", "ENDIF", "LABEL Again", "LOOK(F)", "IF HITBY Character5", "SCORE(10)",
             "GOTO Again", "ENDIF", "END", "DEFINE HITS", "CREATE(Character5)", "FLASH(RED)", "END"}},
        {7, {"DEFINE HITS", "IF NOT MOVING", "CHANGE(Character7,Character8)", "ENDIF", "END"}},
    });
    const CompileResult result = Compiled(script);
    EXPECT_EQ(Compare(script, Decompile(result.file, false, true)), Comparison::Renamed);
    EXPECT_EQ(result.warnings, std::vector<CompileError>());
}

// Of the codes that write a statement, the edition's own routine is called,
// with a jump where the statement ends its routine (a tail call), a value
// is tested rather than a constant, and an IF CONTENTS loads what it
// compares; where the scan would read a code together with the bytes after
// it, another code is taken.
TEST(CompileScript, WritesTheCodeTheKitWrites)
{
    const struct {
        const char* name;
        bool eEdition;
        LineList lines;
        std::vector<std::uint8_t> code;
    } cases[] = {
        {"a call", false, {"00F0: SCORE(1)", "00F5: END"}, {0xA9, 0x01, 0x20, 0x37, 0x1B, 0x60}},
        {"the e edition's call", true, {"00F0: SCORE(1)", "00F5: END"}, {0xA9, 0x01, 0x20, 0x51, 0x1B, 0x60}},
        {"a tail call", false, {"00F0: SCORE(1)"}, {0xA9, 0x01, 0x4C, 0x37, 0x1B}},
        {"CREATE", false, {"00F0: CREATE(Character5)", "00F7: END"}, {0xA0, 0x42, 0xA9, 0x05, 0x20, 0xEB, 0x19, 0x60}},
        {"CREATE in the e edition, the routine Convert gives", true, {"00F0: CREATE(Character5)", "00F7: END"},
         {0xA0, 0x42, 0xA9, 0x05, 0x20, 0x07, 0x1A, 0x60}},
        {"a GOTO", false, {"00F0: GOTO 0x00F0"}, {0x4C, 0xB0, 0x5B}},
        {"UNKNOWN COMMAND", false, {"00F0: UNKNOWN COMMAND", "00F2: END"}, {0xA5, 0x1D, 0x60}},
        {"HITBY tested as a value", false, {"00F0: IF HITBY(Character0) GOTO 0x00F4", "00F4: END"},
         {0xA5, 0x49, 0xF0, 0x00, 0x60}},
        {"the offsets give the longer form", false, {"00F0: IF UserFlag7 GOTO 0x00F6", "00F6: END"},
         {0xA5, 0x64, 0x29, 0x80, 0xD0, 0x00, 0x60}},
        // The e edition's LOOK(NE), 20 B3 18, followed by 90 is the plain
        // edition's IF NOT NORTHOF: the plain LOOK(NE) is taken.
        {"a call read with what follows", true, {"00F0: LOOK(NE)", "00F3: 90", "00F4: END"},
         {0x20, 0x18, 0x18, 0x90, 0x60}},
        {"tidied: IF HITBY of a value", false, {"IF NOT HITBY(Character0)", "END", "ENDIF", "END"},
         {0xA5, 0x49, 0xF0, 0x01, 0x60, 0x60}},
        {"tidied: IF CONTENTS loads CONTENTS, once for two tests", false,
         {"IF CONTENTS Character5", "IF NOT CONTENTS Character6", "END", "ENDIF", "ENDIF", "END"},
         {0xA5, 0x1D, 0xC9, 0x05, 0xD0, 0x05, 0xC9, 0x06, 0xF0, 0x01, 0x60, 0x60}},
        {"tidied: after a label it loads again", false,
         {"IF CONTENTS Character5", "END", "ENDIF", "LABEL A", "IF CONTENTS Character6", "GOTO A", "ENDIF", "END"},
         {0xA5, 0x1D, 0xC9, 0x05, 0xD0, 0x01, 0x60, 0xA5, 0x1D, 0xC9, 0x06, 0xD0, 0x03, 0x4C, 0xB7, 0x5B, 0x60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LineList text = Script({{0, Joined({{"DEFINE ACTION"}, c.lines})}});
        const QZByteArray file = Compiled(text, c.eEdition).file;
        EXPECT_EQ(Code(file), c.code);
        EXPECT_NE(Compare(text, Decompile(file, c.eEdition, !c.lines[0].starts_with("00F0"))), Comparison::Different);
    }
}

// A text compiled for the e edition gives what Convert makes of it compiled
// for the plain one, and the header names no place but a routine's start.
// (Convert's table has no row for IF KEY, whose call both editions share:
// it moves that call as it moves a jump, so the texts here have none.)
TEST(CompileScript, GivesTheEditionsFilesThatConvertMakesOfEachOther)
{
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
        SampleOptions options;
        options.seed = seed;
        options.size = 6000;
        options.excludedStatements = {"KEY"};
        const LineList text = Decompile(GenerateObjectFile(options), false, false);
        const QZByteArray plain = Compiled(text, false).file, e = Compiled(text, true).file;
        EXPECT_EQ(Convert(plain, false), e) << "seed " << seed;
        for (int t = 0; t < TYPE_COUNT; ++t)
            for (const std::size_t table : {ACTION_LOW, HITS_LOW}) {
                const std::uint32_t address = HeaderAddress(plain, table, t);
                const auto block = FindCodeBlock(plain, PLAIN_LOAD_BASE, t);
                EXPECT_TRUE(address == 0 || (block && (address - PLAIN_LOAD_BASE == block->start ||
                                                      address - PLAIN_LOAD_BASE == block->ownHits)))
                    << "Character" << t << " names 0x" << std::hex << address;
            }
    }
}

// The file is written, and the user told, where the program may not be
// what the text means.
TEST(CompileScript, WarnsOfWhatTheTextCannotSayExactly)
{
    const struct {
        const char* name;
        LineList lines;
        std::size_t item; // of the warning's line, from the heading
        const char* warning;
    } cases[] = {
        {"a routine running on", {"DEFINE ACTION", "FLIP"}, 1, "Character0's action runs on past its last line"},
        {"a branch past the end", {"DEFINE ACTION", "IF KEY", "END", "ENDIF"}, 2, "runs on past its last line"},
        {"a direction without a word", {"DEFINE ACTION", "CREATE(Character5,@yy)", "END"}, 1, "\"CREATE(Character5,@yy)\" names by @yy a byte"},
        {"a user flag without a number", {"DEFINE ACTION", "IF UserFlag!xx", "END", "ENDIF", "END"}, 1,
         "\"IF UserFlag!xx\" names by !xx a byte"},
        {"a chance between two values", {"DEFINE ACTION", "IF CHANCE(33%)", "END", "ENDIF", "END"}, 1,
         "a chance of 33% is kept as 10813 in 32768"},
        {"chances told once",
         {"DEFINE ACTION", "IF CHANCE(33%)", "END", "ENDIF", "IF CHANCE(10%)", "END", "ENDIF", "END"}, 1,
         "(and 1 more chance likewise)"},
        {"an ELSE outside any IF",
         {"DEFINE ACTION", "IF KEY", "ENDIF", "LABEL A", "MOVE(E)", "ELSE", "GOTO A", "LABEL B", "GOTO B"}, 5,
         "an ELSE outside any IF: it is compiled as the else part of the IF on line 6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LineList text = Script({{0, c.lines}});
        const CompileResult result = Compiled(text);
        ASSERT_FALSE(result.file.empty());
        EXPECT_NE(Compare(text, Decompile(result.file, false, true)), Comparison::Different);
        ASSERT_EQ(result.warnings.size(), 1u);
        EXPECT_EQ(result.warnings[0].line, 5 + c.item);
        EXPECT_NE(result.warnings[0].reason.find(c.warning), std::string::npos) << result.warnings[0].reason;
    }
}

// A text compiles when the game can run what it says, however the decoder
// would spell the file: a block longer than a branch reaches is a branch
// over a jump, a GOTO may end an IF or go into another type, a label takes
// no byte, and an author's name is no code. The first line that reads back
// otherwise is told, in either edition.
TEST(CompileScript, CompilesWhatRunsHoweverItReadsBack)
{
    const LineList forty = Repeated("SCORE(1)", 40); // 200 bytes
    const struct {
        const char* name;
        std::map<int, LineList> types;
        std::string note; // of the warning, or none where it reads back as written
        std::vector<std::uint8_t> start; // the plain edition's first code bytes, where given
    } cases[] = {
        {"40 statements under IF KEY", {{0, Joined({{"DEFINE ACTION", "IF KEY"}, forty, {"ENDIF", "END"}})}},
         "line 6 reads back as \"IF NOT KEY\", which runs the same", {0x20, 0xCB, 0x18, 0xF0, 0x03, 0x4C, 0x80, 0x5C}},
        {"a long ELSE part", {{0, Joined({{"DEFINE ACTION", "IF MOVING", "MOVE(E)", "ELSE"}, forty, {"ENDIF", "END"}})}},
         "", {0xB1, 0x58, 0x10, 0x08, 0xA9, 0x00, 0x20, 0xAE, 0x19, 0x4C, 0x84, 0x5C}},
        {"two IFs nested around 30 statements",
         {{0, Joined({{"DEFINE ACTION", "IF KEY", "IF MOVING"}, Repeated("SCORE(1)", 30), {"ENDIF", "ENDIF", "END"}})}},
         "line 6 reads back as \"IF NOT KEY\", which runs the same", {0x20, 0xCB, 0x18, 0xF0, 0x03, 0x4C}},
        {"a GOTO ending an IF",
         {{0, {"DEFINE ACTION", "IF HITBY Character1", "GOTO Boom", "ENDIF", "MOVE(E)", "LABEL Boom", "END"}}},
         "line 7 reads back as \"ELSE\", which runs the same", {0xA5, 0x49, 0xC9, 0x01, 0xD0, 0x03, 0x4C}},
        {"a GOTO into another type",
         {{0, {"DEFINE ACTION", "GOTO There"}}, {1, {"DEFINE ACTION", "LOOK(F)", "LABEL There", "MOVE(E)", "END"}}},
         "", {0x4C, 0xB6, 0x5B, 0x20, 0xEA, 0x17, 0xA9, 0x00}},
        {"a label that nothing names", {{0, {"DEFINE ACTION", "LABEL Nowhere", "MOVE(E)", "END"}}},
         "line 6 is left out when the file is decoded, which runs the same", {0xA9, 0x00, 0x20, 0xAE, 0x19, 0x60}},
    };
    for (const bool eEdition : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (eEdition ? ", e edition" : ""));
            const CompileResult result = Compiled(Script(c.types), eEdition);
            ASSERT_FALSE(result.file.empty());
            const auto note = std::ranges::find_if(result.warnings, [](const CompileError& warning) {
                return warning.reason.find("which runs the same") != std::string::npos;
            });
            EXPECT_EQ(note != result.warnings.end() ? note->reason.substr(0, c.note.size()) : "", c.note);
            const std::vector<std::uint8_t> code = Code(result.file);
            if (!eEdition) {
                EXPECT_EQ(std::vector(code.begin(), code.begin() + static_cast<std::ptrdiff_t>(c.start.size())), c.start);
            }
        }
}

// A heading with no statement under it names no code: its header address
// is 0, not the next routine's.
TEST(CompileScript, GivesAnEmptyRoutineNoAddress)
{
    const QZByteArray file =
        Compiled(Script({{3, {"DEFINE ACTION"}}, {4, {"DEFINE ACTION", "MOVE(E)", "END", "DEFINE HITS"}}})).file;
    EXPECT_EQ(HeaderAddress(file, ACTION_LOW, 3), 0u);
    EXPECT_EQ(HeaderAddress(file, ACTION_LOW, 4), PLAIN_LOAD_BASE + CODE_AREA);
    EXPECT_EQ(HeaderAddress(file, HITS_LOW, 4), 0u);
}

// A label the decoder puts after the last code, for a jump to a joined IF
// HITBY, names a place of the file the text came from: compiled alone, the
// labels before it place it, and the user is told where it went. An author
// the tidy pass reads as a jump is written, and told.
TEST(CompileScript, PlacesALabelAfterTheLastCodeByTheLabelsBeforeIt)
{
    LineList text = Script({{31, {"DEFINE ACTION", "MOVE(E)", "IF HITBY Character3", "END", "ENDIF", "GOTO Label00F5",
                                  "LABEL Label00F5"}}});
    text[0] = "Author: GOTO 0x00F0";
    const CompileResult result = Compiled(text);
    EXPECT_EQ(Code(result.file), (std::vector<std::uint8_t>{0xA9, 0x00, 0x20, 0xAE, 0x19, 0xA5, 0x49, 0xC9, 0x03,
                                                            0xD0, 0x01, 0x60, 0x4C, 0xB5, 0x5B}));
    ASSERT_EQ(result.warnings.size(), 2u);
    EXPECT_EQ(result.warnings[0].reason, "line 1 reads back as \"Author: GOTO Label00F0\", which runs the same (and 1"
                                         " more line reads back otherwise)");
    EXPECT_EQ(result.warnings[1].line, text.size());
    EXPECT_NE(result.warnings[1].reason.find("the labels before it put offset 0x00F5 at line 100"), std::string::npos)
        << result.warnings[1].reason;

    const LineList nowhere = Script({{31, {"DEFINE ACTION", "MOVE(E)", "GOTO Label0400", "LABEL Label0400"}}});
    EXPECT_EQ(CompileScript(nowhere, false).errors,
              (std::vector<CompileError>{{101, "\"LABEL Label0400\" stands after the last code, at no line: it names"
                                               " offset 0x0400 of the file the text was decoded from, which the labels"
                                               " before it do not place; put the LABEL before the line to go to"}}));
}

// Type 0's lines of a script: the script's line of item i is 5 + i.
constexpr std::size_t FIRST_TYPE_LINE = 5;

TEST(CompileScript, RefusesEachFaultWithItsLine)
{
    const struct {
        const char* fault;
        LineList typeLines;
        std::size_t item; // of the line at fault
        std::string reason;
    } cases[] = {
        {"unknown statement", {"DEFINE ACTION", "LOOK(F)", "JUMP", "END"}, 2, "unknown statement \"JUMP\""},
        {"operand out of range", {"DEFINE ACTION", "SCORE(256)", "END"}, 1, "the operand \"256\" of \"SCORE(256)\""},
        {"operand misspelled", {"DEFINE ACTION", "MOVE(X)", "END"}, 1, "the operand \"X\""},
        {"chance misspelled", {"DEFINE ACTION", "IF CHANCE(50.0%)", "ENDIF", "END"}, 1, "the operand \"50.0%\""},
        {"jump to a missing label", {"DEFINE ACTION", "GOTO Away", "END"}, 1, "\"GOTO Away\" names no \"LABEL Away\""},
        {"doubled label", {"DEFINE ACTION", "LABEL A", "END", "LABEL A", "GOTO A"}, 3, "\"LABEL A\" stands twice"},
        {"ELSE without IF", {"DEFINE ACTION", "LOOK(F)", "ELSE", "END"}, 2, "ELSE outside any IF"},
        {"ENDIF without IF", {"DEFINE ACTION", "LOOK(F)", "ENDIF", "END"}, 2, "ENDIF without an open IF"},
        {"IF without ENDIF", {"DEFINE ACTION", "IF KEY", "END"}, 1, "this IF has no ENDIF"},
        {"the outer IF left open", {"DEFINE ACTION", "LOOK(F)", "IF KEY", "IF MOVING", "ENDIF", "END"}, 2,
         "this IF has no ENDIF"},
        {"a long line quoted in part", {"DEFINE ACTION", "MOVE(" + std::string(100000, 'E') + ")", "END"}, 1,
         "of \"MOVE(" + std::string(55, 'E') + "…\" is out of range"},
        {"flags out of order", {"Solid", "UserFlag3"}, 1,
         "\"UserFlag3\" goes before \"Solid\": flags go row by row in the table of flags"},
        {"a flag twice", {"Solid", "Solid"}, 1, "\"Solid\" stands twice: a flag is given once"},
        {"code before a heading", {"LOOK(F)"}, 0, "is no flag, and code goes under DEFINE ACTION or DEFINE HITS"},
        {"a second heading", {"DEFINE ACTION", "END", "DEFINE ACTION", "END"}, 2, "a type has one code block"},
        {"direct: jump past 0xFFFF", {"DEFINE ACTION", "00F0: GOTO 0xA540"}, 1, "past address 0xFFFF"},
        {"direct: a jump to no line", {"DEFINE ACTION", "00F0: IF KEY GOTO 0x00F6", "00F5: LOOK(F)", "00F8: END"}, 1,
         "0x00F6 is no line of the text; point the jump at a line that is"},

    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        const CompileResult result = CompileScript(Script({{0, c.typeLines}}), false);
        EXPECT_TRUE(result.file.empty());
        ASSERT_EQ(result.errors.size(), 1u) << result.errors[1].line << ": " << result.errors[1].reason;
        EXPECT_EQ(result.errors[0].line, FIRST_TYPE_LINE + c.item) << result.errors[0].reason;
        EXPECT_NE(result.errors[0].reason.find(c.reason), std::string::npos) << result.errors[0].reason;
    }
}

TEST(CompileScript, RefusesTheShapeOfTheTextWithItsLine)
{
    LineList longAuthor = Script({});
    longAuthor[0] = "Author: ABCDEFGHIJKLMNOPQ";
    LineList noAuthor = Script({});
    noAuthor[0] = "Fred";
    LineList missingName = Script({});
    missingName.erase(missingName.begin() + 5);
    const struct {
        LineList text;
        std::size_t line;
        const char* reason;
    } cases[] = {
        {longAuthor, 1, "at most 16 characters"},
        {noAuthor, 1, "the first line is the author line"},
        {missingName, 6, "a type begins with \"NAME CharacterN\", N from 0 to 31 (Character0 to Character31), not \"DEFINE TYPE\""},
        {{"Author: Fred", "NAME Character3", "NAME Character2"}, 3,
         "types come in order, each once: Character2 goes before Character3"},
        {{"Author: Fred", "NAME Character3", "DEFINE ACTION", "END", "NAME Character3"}, 5,
         "types come in order, each once: Character3 stands twice"},
        {{"Author: Fred", "NAME Character32"}, 2, "N from 0 to 31"},
        {{"Author: Fred", "NAME Character03"}, 2, "N from 0 to 31"},
        {{"Author: Fred", "DEFINE ACTION", "END"}, 2, "a type begins with \"NAME CharacterN\""},
        {{"LABEL @D"}, 1, "the first line is the author line"},
        {{"Author: Fred", "NAME Character1", "Solid"}, 3, "a type's flags follow its \"DEFINE TYPE\" line"},
        {{"Author: Fred", "NAME Character1", "DEFINE ACTION", "DEFINE TYPE", "END"}, 4,
         "\"DEFINE TYPE\" stands right after the type's NAME line"},
    };
    for (const auto& c : cases) {
        const CompileResult result = CompileScript(c.text, false);
        ASSERT_EQ(result.errors.size(), 1u) << result.errors[1].line << ": " << result.errors[1].reason;
        EXPECT_EQ(result.errors[0], (CompileError{c.line, result.errors[0].reason}));
        EXPECT_NE(result.errors[0].reason.find(c.reason), std::string::npos) << result.errors[0].reason;
    }
}

// A text may leave out the types without code or flags, their DEFINE TYPE
// lines and the separator lines: the file is the one the full text, as the
// decoder writes it, gives.
TEST(CompileScript, CompilesAShortText)
{
    const struct {
        const char* shape;
        LineList text;
        std::map<int, LineList> full; // by type, the lines after its DEFINE TYPE
    } cases[] = {
        {"the author alone", {"Author: Fred"}, {}},
        {"one type, nothing but its code",
         {"Author: Fred", "NAME Character5", "DEFINE ACTION", "MOVE(E)", "END"},
         {{5, {"DEFINE ACTION", "MOVE(E)", "END"}}}},
        {"types with and without separators, DEFINE TYPE and flags",
         {"Author: Fred", SEPARATOR_LINE, "NAME Character0", "DEFINE TYPE", "Solid", "DEFINE ACTION", "IF KEY",
          "MOVE(E)", "ENDIF", "END", "NAME Character3", "DEFINE HITS", "FLASH(RED)", "END", SEPARATOR_LINE,
          "NAME Character31", "DEFINE TYPE", "UserFlag2"},
         {{0, {"Solid", "DEFINE ACTION", "IF KEY", "MOVE(E)", "ENDIF", "END"}},
          {3, {"DEFINE HITS", "FLASH(RED)", "END"}},
          {31, {"UserFlag2"}}}},
        {"the direct form", {"Author: Fred", "NAME Character2", "DEFINE ACTION", "00F0: MOVE(E)", "00F5: END"},
         {{2, {"DEFINE ACTION", "00F0: MOVE(E)", "00F5: END"}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        const QZByteArray file = Compiled(c.text).file;
        const LineList full = Script(c.full);
        EXPECT_EQ(Compiled(full).file, file);
        const bool direct = c.shape == std::string_view("the direct form");
        EXPECT_NE(Compare(full, Decompile(file, false, !direct)), Comparison::Different);
    }
}

// An author's name comes back as written, where the form compiled lets it:
// the direct form has no tidy pass, and a label's name is no jump.
TEST(CompileScript, KeepsAnAuthorsNameThatComesBack)
{
    for (const auto& [author, tidy] : {std::pair{"Author: GOTO 0x00F0", false}, std::pair{"Author: GOTO Label00F0", true},
                                        std::pair{"Author: 0100: LOOK", true}}) {
        SCOPED_TRACE(author);
        LineList text = Script({{0, {"DEFINE ACTION", tidy ? "END" : "00F0: END"}}});
        text[0] = author;
        const CompileResult result = Compiled(text);
        EXPECT_EQ(Decompile(result.file, false, tidy)[0], author);
    }
}

// Code that would reach past address 0xFFFF, where the game loads nothing,
// is refused on the line that crosses it, in either form and edition.
TEST(CompileScript, RefusesCodePastTheLastAddress)
{
    constexpr std::size_t LOOK_BYTES = 3; // 20 EA 17, and 4C EA 17 ending the routine
    for (const bool eEdition : {false, true})
        for (const bool direct : {false, true}) {
            SCOPED_TRACE(testing::Message() << (eEdition ? "e edition" : "plain edition") << (direct ? ", direct" : ""));
            const std::size_t room = HIGHEST_ADDRESS + 1 - LoadBase(eEdition);
            const std::size_t fits = (room - CODE_AREA) / LOOK_BYTES;
            for (const std::size_t count : {fits, fits + 1}) {
                LineList lines = {"DEFINE ACTION"};
                for (std::size_t k = 0; k < count; ++k)
                    lines.push_back(direct ? Hex(CODE_AREA + LOOK_BYTES * k, 4) + ": LOOK(F)" : "LOOK(F)");
                const CompileResult result = CompileScript(Script({{0, lines}}), eEdition);
                if (count == fits) {
                    EXPECT_EQ(result.errors, std::vector<CompileError>());
                    EXPECT_EQ(result.file.size(), CODE_AREA + LOOK_BYTES * fits);
                    continue;
                }
                ASSERT_EQ(result.errors.size(), 1u);
                EXPECT_EQ(result.errors[0].line, FIRST_TYPE_LINE + count);
                EXPECT_NE(result.errors[0].reason.find("past address 0xFFFF"), std::string::npos)
                    << result.errors[0].reason;
            }
        }
}

// The faults of a text's shape and of its statements are told in one go,
// and a block word in the wrong case still opens or closes its block.
TEST(CompileScript, TellsEveryFaultOfShapeAndStatementAtOnce)
{
    const LineList text = {"Author: Fred", "NAME Character0", "DEFINE TYPE", "solid", "DEFINE ACTION", "if key",
                           "JUMP", "endif", "END"};
    std::vector<std::size_t> lines;
    for (const CompileError& error : CompileScript(text, false).errors)
        lines.push_back(error.line);
    EXPECT_EQ(lines, (std::vector<std::size_t>{4, 6, 7, 8}));
}

// Each faulty line is reported, in order, up to twenty.
TEST(CompileScript, ReportsEveryFaultUpToTwenty)
{
    const LineList few = Joined({{"DEFINE ACTION", "JUMP"}, {"LOOK(F)", "SCORE(999)", "GOTO Away", "END"}});
    std::vector<std::size_t> lines;
    for (const CompileError& error : CompileScript(Script({{0, few}}), false).errors)
        lines.push_back(error.line);
    EXPECT_EQ(lines, (std::vector<std::size_t>{6, 8, 9}));

    const CompileResult many = CompileScript(Script({{0, Joined({{"DEFINE ACTION"}, Repeated("JUMP", 25)})}}), false);
    ASSERT_EQ(many.errors.size(), CompileErrors::MOST);
    EXPECT_EQ(many.errors.back().line, FIRST_TYPE_LINE + CompileErrors::MOST);
}

} // namespace
