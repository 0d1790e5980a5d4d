#include "compiler/compile.h"

#include <algorithm>
#include <map>

#include <gtest/gtest.h>

#include "decompiler/decompile.h"
#include "testing/sample_object_file.h"
#include "testing/test_object_file.h"

namespace {

// A script as people write it: the author line, and each type's separator,
// NAME and DEFINE TYPE lines, followed by the lines given for it.
LineList Script(const std::map<int, LineList>& types)
{
    LineList lines = {"Author: Fred"};
    for (int t = 0; t < 32; ++t) {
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

// The statements of a text in order, without blanks around them or blank
// lines, each label named by the order in which the text first names it.
LineList Statements(const LineList& lines)
{
    std::map<std::string, std::string> names;
    LineList statements;
    for (const std::string& line : lines) {
        const std::size_t first = line.find_first_not_of(' ');
        if (first == std::string::npos)
            continue;
        std::string statement = line.substr(first);
        for (const std::string word : {"LABEL ", "GOTO "}) {
            if (!statement.starts_with(word))
                continue;
            const auto [name, added] =
                names.emplace(statement.substr(word.size()), "L" + std::to_string(names.size()));
            statement = word + name->second;
        }
        statements.push_back(statement);
    }
    return statements;
}

// Compiles the text for the plain edition, expecting no fault.
QZByteArray Compiled(const LineList& text, bool eEdition = false)
{
    const CompileResult result = CompileScript(text, eEdition);
    for (const CompileError& error : result.errors)
        ADD_FAILURE() << "line " << error.line << ": " << error.reason << "\n  " << text[error.line - 1];
    return result.file;
}

TEST(CompileScript, DecodingTheCompiledTextGivesTheTextBack)
{
    for (const SampleFamily family : {SampleFamily::Realistic, SampleFamily::JumpHeavy})
        for (const bool eEdition : {false, true})
            for (const bool tidy : {false, true})
                for (const std::size_t size : {300u, 2000u, 16384u})
                    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
                        SCOPED_TRACE(testing::Message()
                                     << (family == SampleFamily::Realistic ? "realistic" : "jump-heavy") << " e="
                                     << eEdition << " tidy=" << tidy << " size=" << size << " seed=" << seed);
                        SampleOptions options;
                        options.seed = seed;
                        options.size = size;
                        options.eEdition = eEdition;
                        options.family = family;
                        const LineList text = Decompile(GenerateObjectFile(options), eEdition, tidy);
                        const QZByteArray file = Compiled(text, eEdition);
                        ASSERT_FALSE(file.empty());
                        ExpectSameLines(Decompile(file, eEdition, tidy), text);
                    }
}

// Files the size of whole games, where blocks share their last places and
// ELSE jumps land beside labels the text does not show: each of these once
// came back with labels moved or was refused.
TEST(CompileScript, GivesBackTheTidiedTextOfLargeFiles)
{
    struct Case {
        std::uint64_t seed;
        std::size_t size;
        bool eEdition;
    };
    for (const Case c : {Case{2, 65536, false}, Case{4, 30000, false}, Case{4, 30000, true}, Case{8, 30000, false},
                         Case{8, 30000, true}, Case{10, 42304, false}, Case{12, 42304, true}, Case{4, 65536, true},
                         Case{7, 65536, false}}) {
        SCOPED_TRACE(testing::Message() << "e=" << c.eEdition << " size=" << c.size << " seed=" << c.seed);
        SampleOptions options;
        options.seed = c.seed;
        options.size = c.size;
        options.eEdition = c.eEdition;
        const LineList text = Decompile(GenerateObjectFile(options), c.eEdition, true);
        const QZByteArray file = Compiled(text, c.eEdition);
        ASSERT_FALSE(file.empty());
        ExpectSameLines(Decompile(file, c.eEdition, true), text);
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
    const QZByteArray file = Compiled(script);
    EXPECT_EQ(Statements(Decompile(file, false, true)), Statements(script));
}

// A text decoded from a file, edited: it compiles, and decodes to the same
// statements in the same structure, its labels renamed by their places.
TEST(CompileScript, CompilesAnEditedText)
{
    SampleOptions options;
    options.seed = 7;
    options.size = 4000;
    const LineList decoded = Decompile(GenerateObjectFile(options), false, true);
    const auto lineOf = [&decoded](const std::string& text, std::size_t from = 0) {
        for (std::size_t i = from; i < decoded.size(); ++i)
            if (decoded[i].find(text) != std::string::npos)
                return i;
        ADD_FAILURE() << "no line holds " << text;
        return decoded.size();
    };
    // A plain statement at the top level of a block, not inside any IF.
    const auto topStatement = [&](std::size_t from) {
        for (std::size_t i = from; i < decoded.size(); ++i)
            for (const char* word : {"MOVE(", "SCORE(", "LOOK(", "SOUND(", "EFFECT(", "CHANGE(", "FLASH("})
                if (decoded[i].starts_with(std::string("  ") + word))
                    return i;
        ADD_FAILURE() << "no statement at the top level";
        return decoded.size();
    };
    const auto withLines = [&decoded](std::size_t at, std::size_t erased, const LineList& inserted) {
        LineList edited = decoded;
        edited.erase(edited.begin() + static_cast<std::ptrdiff_t>(at),
                     edited.begin() + static_cast<std::ptrdiff_t>(at + erased));
        edited.insert(edited.begin() + static_cast<std::ptrdiff_t>(at), inserted.begin(), inserted.end());
        return edited;
    };
    // The separator after the first type with no block.
    std::size_t blockless = 0;
    for (std::size_t name = lineOf("NAME Character"); blockless == 0; name = lineOf("NAME Character", name + 1)) {
        const std::size_t next = lineOf(SEPARATOR_LINE, name);
        const auto opensBlock = [](const std::string& line) {
            return line.starts_with("DEFINE ACTION") || line.starts_with("DEFINE HITS");
        };
        if (std::none_of(decoded.begin() + static_cast<std::ptrdiff_t>(name),
                         decoded.begin() + static_cast<std::ptrdiff_t>(next), opensBlock))
            blockless = next;
    }
    const std::size_t statement = topStatement(lineOf("NAME Character4"));
    const struct {
        const char* edit;
        LineList text;
    } cases[] = {
        {"statements inserted", withLines(statement, 0, {"  SCORE(99)", "  IF KEY", "    MOVE(N)", "  ENDIF"})},
        {"a statement deleted", withLines(statement, 1, {})},
        {"a statement changed", withLines(statement, 1, {"  CREATE(Character3,SE)"})},
        {"a block added", withLines(blockless, 0, {"DEFINE ACTION", "LOOK(NW)", "END"})},
        {"a new label", withLines(statement, 0, {"LABEL Top", "  IF NOT KEY", "    GOTO Top", "  ENDIF"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit);
        const QZByteArray file = Compiled(c.text);
        EXPECT_EQ(Statements(Decompile(file, false, true)), Statements(c.text));
    }
}

// Labels named by their offsets keep their names while the code keeps its
// places; a statement inserted above them moves them, and the result names
// each that comes back under another name, where the text first names it.
TEST(CompileScript, NamesTheLabelsThatAnEditMoves)
{
    SampleOptions options;
    options.seed = 7;
    options.size = 4000;
    const LineList decoded = Decompile(GenerateObjectFile(options), false, true);
    EXPECT_EQ(CompileScript(decoded, false).renamed, std::vector<RenamedLabel>());

    LineList edited = decoded;
    const auto block = std::ranges::find(edited, "DEFINE ACTION");
    ASSERT_NE(block, edited.end());
    edited.insert(block + 1, "  SCORE(99)");
    const CompileResult result = CompileScript(edited, false);
    ASSERT_EQ(result.errors, std::vector<CompileError>());
    ASSERT_FALSE(result.renamed.empty());
    const LineList recompiled = Decompile(result.file, false, true);
    for (const RenamedLabel& label : result.renamed) {
        SCOPED_TRACE(label.name + " as " + label.decodedName);
        const std::string line = edited[label.line - 1];
        EXPECT_TRUE(line.ends_with("LABEL " + label.name) || line.ends_with("GOTO " + label.name)) << line;
        EXPECT_EQ(std::ranges::count(recompiled, "LABEL " + label.decodedName), 1);
        EXPECT_EQ(std::ranges::count(recompiled, "LABEL " + label.name), 0);
    }
}

// The bytes from the first code byte on.
std::vector<std::uint8_t> Code(const QZByteArray& file)
{
    if (file.size() < 0xF0)
        return {};
    return std::vector<std::uint8_t>(file.begin() + 0xF0, file.end());
}

// Of the codes that write a statement, the edition's own routine is called,
// with a jump where the statement ends its routine; where the scan would read
// a code together with the bytes after it, another code is taken.
TEST(CompileScript, ChoosesTheCodeThatDecodesAsWritten)
{
    const struct {
        bool eEdition;
        LineList lines;
        std::vector<std::uint8_t> code;
    } cases[] = {
        {false, {"00F0: SCORE(1)", "00F5: END"}, {0xA9, 0x01, 0x20, 0x37, 0x1B, 0x60}},
        {true, {"00F0: SCORE(1)", "00F5: END"}, {0xA9, 0x01, 0x20, 0x51, 0x1B, 0x60}},
        {false, {"00F0: SCORE(1)"}, {0xA9, 0x01, 0x4C, 0x37, 0x1B}},
        {false, {"00F0: CREATE(Character5)", "00F7: END"}, {0xA0, 0x42, 0xA9, 0x05, 0x20, 0xEB, 0x19, 0x60}},
        {false, {"00F0: GOTO 0x00F0"}, {0x4C, 0xB0, 0x5B}},
        {false, {"00F0: UNKNOWN COMMAND", "00F2: END"}, {0xA5, 0x1D, 0x60}},
        // The e edition's LOOK(NE), 20 B3 18, followed by 90 is the plain
        // edition's IF NOT NORTHOF: the plain LOOK(NE) is taken.
        {true, {"00F0: LOOK(NE)", "00F3: 90", "00F4: END"}, {0x20, 0x18, 0x18, 0x90, 0x60}},
        {true, {"00F0: LOOK(NE)", "00F3: END"}, {0x20, 0xB3, 0x18, 0x60}},
    };
    for (const auto& c : cases) {
        LineList text = Script({{0, Joined({{"DEFINE ACTION"}, c.lines})}});
        const QZByteArray file = Compiled(text, c.eEdition);
        EXPECT_EQ(Code(file), c.code) << c.lines[0];
        ExpectSameLines(Decompile(file, c.eEdition, false), text);
    }
}

// Type 0's lines of a script: the script's line of item i is 5 + i.
constexpr std::size_t FIRST_TYPE_LINE = 5;

struct FaultCase {
    const char* fault;
    LineList typeLines;
    std::size_t item; // of the line at fault
    const char* reason;
};

TEST(CompileScript, RefusesEachFaultWithItsLine)
{
    const FaultCase cases[] = {
        {"unknown statement", {"DEFINE ACTION", "LOOK(F)", "JUMP", "END"}, 2, "unknown statement \"JUMP\""},
        {"operand out of range", {"DEFINE ACTION", "SCORE(256)", "END"}, 1, "the operand \"256\" of \"SCORE(256)\""},
        {"operand misspelled", {"DEFINE ACTION", "MOVE(X)", "END"}, 1, "the operand \"X\""},
        {"chance misspelled", {"DEFINE ACTION", "IF CHANCE(50.0%)", "ENDIF", "END"}, 1, "the operand \"50.0%\""},
        {"jump to a missing label", {"DEFINE ACTION", "GOTO Away", "END"}, 1, "GOTO Away: no LABEL Away"},
        {"doubled label", {"DEFINE ACTION", "LABEL A", "END", "LABEL A", "GOTO A"}, 3, "the LABEL A stands twice"},
        {"IF block past a branch's reach",
         Joined({{"DEFINE ACTION", "IF KEY"}, Repeated("SCORE(1)", 26), {"ENDIF", "END"}}), 28,
         "its block runs past the 127 bytes a branch reaches"},
        {"ELSE without IF", {"DEFINE ACTION", "LOOK(F)", "ELSE", "END"}, 2, "ELSE without IF"},
        {"ENDIF without IF", {"DEFINE ACTION", "LOOK(F)", "ENDIF", "END"}, 2, "ENDIF without IF"},
        {"IF open at a label", {"DEFINE ACTION", "IF KEY", "LABEL A", "GOTO A"}, 1,
         "this IF is still open at a LABEL (line 7)"},
        {"IF HITBY read together with the IF after it",
         {"DEFINE ACTION", "IF HITBY", "IF CONTENTS Character5", "SCORE(1)", "ENDIF", "ENDIF"}, 1,
         "decodes differently here, as \"IF HITBY Character5\""},
        {"flags out of order", {"Solid", "UserFlag3"}, 1, "\"UserFlag3\" stands out of place"},
        {"code before a heading", {"LOOK(F)"}, 0, "is no flag, and code goes under DEFINE ACTION or DEFINE HITS"},
        {"a second heading", {"DEFINE ACTION", "END", "DEFINE ACTION", "END"}, 2, "a type has one code block"},
        {"direct: branch past its reach", {"DEFINE ACTION", "00F0: IF KEY GOTO 0x0400", "00F5: END"}, 1,
         "the branch to 0x0400 is 779 bytes away"},
        {"direct: overlap", {"DEFINE ACTION", "00F0: MOVE(E)", "00F2: END"}, 2,
         "the offset 00F2 overlaps the line before, which runs to 00F4"},
        {"direct: gap", {"DEFINE ACTION", "00F0: MOVE(E)", "00F6: END"}, 2, "the line before ends at 00F4"},
        {"direct: no offset", {"DEFINE ACTION", "00F0: MOVE(E)", "END"}, 2, "a code line without its offset"},
        {"direct: code in the header", {"DEFINE ACTION", "0010: END"}, 1, "lies in the header"},
        {"direct: code past 0xFFFF", {"DEFINE ACTION", "A540: END"}, 1, "past address 0xFFFF"},
        {"direct: jump past 0xFFFF", {"DEFINE ACTION", "00F0: GOTO 0xA540"}, 1, "lies past address 0xFFFF"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.fault);
        const CompileResult result = CompileScript(Script({{0, c.typeLines}}), false);
        EXPECT_TRUE(result.file.empty());
        ASSERT_EQ(result.errors.size(), 1u) << result.errors[0].line << ": " << result.errors[0].reason;
        EXPECT_EQ(result.errors[0].line, FIRST_TYPE_LINE + c.item);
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
        {missingName, 6, "expected \"NAME Character1\", not \"DEFINE TYPE\""},
    };
    for (const auto& c : cases) {
        const CompileResult result = CompileScript(c.text, false);
        ASSERT_EQ(result.errors.size(), 1u) << result.errors[1].line << ": " << result.errors[1].reason;
        EXPECT_EQ(result.errors[0], (CompileError{c.line, result.errors[0].reason}));
        EXPECT_NE(result.errors[0].reason.find(c.reason), std::string::npos) << result.errors[0].reason;
    }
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
