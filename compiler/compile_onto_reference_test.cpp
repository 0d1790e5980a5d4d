// Compiling a text onto the object file it came from: unedited, it gives the
// file back byte for byte; edited, it changes only what the edit changes.

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "common/hex.h"
#include "common/object_layout.h"
#include "common/text_form.h"
#include "compiler/compile.h"
#include "compiler/line_diff.h"
#include "compiler/statements.h"
#include "decompiler/decompile.h"
#include "decompiler/patterns.h"
#include "testing/compiled_text.h"
#include "testing/sample_object_file.h"
#include "testing/test_object_file.h"

namespace {

using RoutineKey = std::pair<int, BlockKind>;

TEST(CompileOntoReference, AnUneditedTextGivesTheFileBack)
{
    for (const SampleFamily family : {SampleFamily::Realistic, SampleFamily::JumpHeavy})
        for (const bool eEdition : {false, true})
            for (const bool tidy : {false, true})
                for (const std::size_t size : {100u, 300u, 5000u, 30000u})
                    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
                        SCOPED_TRACE(testing::Message() << "family " << static_cast<int>(family) << " e=" << eEdition
                                                        << " tidy=" << tidy << " size=" << size << " seed=" << seed);
                        SampleOptions options;
                        options.seed = seed;
                        options.size = size;
                        options.eEdition = eEdition;
                        options.family = family;
                        const QZByteArray file = GenerateObjectFile(options);
                        const CompileResult result = CompileScript(Decompile(file, eEdition, tidy), eEdition, &file);
                        ASSERT_EQ(result.errors, std::vector<CompileError>());
                        EXPECT_EQ(result.file, file);
                        EXPECT_TRUE(result.changes.identical);
                        EXPECT_TRUE(result.changes.routines.empty());
                    }
}

// One line's code as a program sees it: its template, its operands, and
// where its branch or jump goes: a line (its routine and number there), or
// a place outside every line.
struct ProgramLine {
    std::uint8_t row = 0;
    std::array<std::uint32_t, 2> values{};
    std::optional<std::pair<RoutineKey, std::size_t>> toLine;
    std::optional<std::uint32_t> toPlace;

    bool operator==(const ProgramLine&) const = default;
};

void PrintTo(const ProgramLine& line, std::ostream* out)
{
    *out << PATTERNS.at(line.row).hex << " " << line.values[0] << "," << line.values[1];
    if (line.toLine)
        *out << " to Character" << line.toLine->first.first << "/" << static_cast<int>(line.toLine->first.second)
             << " line " << line.toLine->second;
    if (line.toPlace)
        *out << " to 0x" << Hex(*line.toPlace, 4);
}

// The lines of two programs from the first that differs.
std::string FirstDifference(const std::vector<ProgramLine>& expected, const std::vector<ProgramLine>& actual)
{
    std::size_t i = 0;
    while (i < expected.size() && i < actual.size() && expected[i] == actual[i])
        ++i;
    std::ostringstream out;
    out << "line " << i << " of " << expected.size() << " / " << actual.size() << ": ";
    if (i < expected.size())
        PrintTo(expected[i], &out);
    out << " | ";
    if (i < actual.size())
        PrintTo(actual[i], &out);
    return out.str();
}

std::map<RoutineKey, std::vector<ProgramLine>> Programs(const QZByteArray& file, bool eEdition)
{
    const DirectText direct = DecompileDirect(file, eEdition);
    std::map<std::uint32_t, std::pair<RoutineKey, std::size_t>> lineAt; // offset: the first line there
    std::vector<std::pair<RoutineKey, std::size_t>> owners(direct.lines.size());
    RoutineKey key{0, BlockKind::Action};
    std::map<RoutineKey, std::size_t> counts;
    for (std::size_t i = 0; i < direct.lines.size(); ++i) {
        const std::string& line = direct.lines[i];
        if (line.starts_with("NAME Character"))
            key.first = std::stoi(line.substr(14));
        if (line == "DEFINE ACTION" || line == "DEFINE HITS")
            key.second = line == "DEFINE ACTION" ? BlockKind::Action : BlockKind::Hits;
        if (direct.code[i].row == ScannedCode::NOT_CODE)
            continue;
        owners[i] = {key, counts[key]++};
        lineAt.try_emplace(direct.code[i].offset, owners[i]);
    }
    std::map<RoutineKey, std::vector<ProgramLine>> programs;
    for (std::size_t i = 0; i < direct.lines.size(); ++i) {
        if (direct.code[i].row == ScannedCode::NOT_CODE)
            continue;
        Code code = ReadCode(direct.code[i], file, object_layout::LoadBase(eEdition));
        ProgramLine line{code.row, {}, {}, {}};
        if (const auto target = TargetOf(code)) {
            if (const auto at = lineAt.find(*target); at != lineAt.end())
                line.toLine = at->second;
            else
                line.toPlace = *target;
            SetTarget(code, 0);
        }
        line.values = code.values;
        programs[owners[i].first].push_back(line);
    }
    return programs;
}

// Where the lines of the routines an edit changed went: the lines of each,
// paired by their code before and after.
using LineMoves = std::map<std::pair<RoutineKey, std::size_t>, std::size_t>;

LineMoves MovesOf(const std::map<RoutineKey, std::vector<ProgramLine>>& before,
                  const std::map<RoutineKey, std::vector<ProgramLine>>& after, const std::vector<RoutineKey>& edited)
{
    const auto codes = [](const std::map<RoutineKey, std::vector<ProgramLine>>& programs, const RoutineKey& key) {
        std::vector<std::string> texts;
        if (const auto found = programs.find(key); found != programs.end())
            for (const ProgramLine& line : found->second)
                texts.push_back(std::to_string(line.row) + ":" + std::to_string(line.values[0]) + ":" +
                                std::to_string(line.values[1]));
        return texts;
    };
    LineMoves moves;
    for (const RoutineKey& key : edited) {
        const std::vector<std::string> old = codes(before, key), now = codes(after, key);
        const std::vector<std::size_t> pairs =
            PairLines(std::vector<std::string_view>(old.begin(), old.end()),
                      std::vector<std::string_view>(now.begin(), now.end()));
        for (std::size_t i = 0; i < pairs.size(); ++i)
            if (pairs[i] != UNPAIRED)
                moves[{key, pairs[i]}] = i;
    }
    return moves;
}

// The routines of a decoded text: each one's heading and lines.
struct RoutineLines {
    RoutineKey key;
    std::size_t first = 0; // the line after its heading
    std::size_t end = 0;
};

std::vector<RoutineLines> RoutinesIn(const LineList& text)
{
    std::vector<RoutineLines> routines;
    int type = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string& line = text[i];
        const bool heading = line == "DEFINE ACTION" || line == "DEFINE HITS";
        if (!routines.empty() && routines.back().end == 0 && (heading || line.starts_with("---")))
            routines.back().end = i;
        if (line.starts_with("NAME Character"))
            type = std::stoi(line.substr(14));
        if (heading)
            routines.push_back({{type, line == "DEFINE ACTION" ? BlockKind::Action : BlockKind::Hits}, i + 1, 0});
    }
    if (!routines.empty() && routines.back().end == 0)
        routines.back().end = text.size();
    return routines;
}

// A statement outside any IF of a tidied text, which an edit can take away
// or put another before without touching a block.
bool AtTopLevel(const std::string& line)
{
    return line.starts_with("  ") && line[2] != ' ' && !line.starts_with("  ENDIF") && !line.starts_with("  ELSE");
}

// A statement that neither branches nor jumps, tidied or direct.
bool IsPlainStatement(const std::string& line)
{
    std::string_view text = line;
    if (const std::size_t colon = text.find(": "); colon != std::string_view::npos && colon >= 4 && text[0] != ' ')
        text.remove_prefix(colon + 2);
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    for (const char* word : {"MOVE(", "LOOK(", "SCORE(", "SOUND(", "EFFECT(", "CHANGE(", "CREATE(", "FLASH(", "FLIP",
                             "KILLGORVIN", "STATE("})
        if (text.starts_with(word))
            return true;
    return false;
}

enum class Where { Start, Middle, End };

// The line of the routine an edit goes before: its first line, a
// statement outside any IF in its middle, or its last such statement.
std::optional<std::size_t> PlaceIn(const LineList& text, const RoutineLines& routine, Where where, bool tidy)
{
    if (routine.end <= routine.first)
        return std::nullopt;
    if (where == Where::Start)
        return routine.first;
    std::vector<std::size_t> places;
    for (std::size_t i = routine.first; i < routine.end; ++i)
        if (IsPlainStatement(text[i]) && (!tidy || AtTopLevel(text[i])))
            places.push_back(i);
    if (places.size() < 3)
        return std::nullopt;
    return where == Where::Middle ? places[places.size() / 2] : places.back();
}

struct Edit {
    LineList text;
    std::vector<RoutineKey> edited; // the routines it changes
};

LineList Inserted(LineList text, std::size_t at, const LineList& lines)
{
    text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), lines.begin(), lines.end());
    return text;
}

LineList Erased(LineList text, std::size_t at)
{
    text.erase(text.begin() + static_cast<std::ptrdiff_t>(at));
    return text;
}

// The first routine, from `from` on, where the edit finds its place.
std::optional<Edit> EditFirstRoutine(const LineList& text, bool tidy, Where where,
                                     const std::function<LineList(std::size_t)>& edit, std::size_t from = 0)
{
    const std::vector<RoutineLines> routines = RoutinesIn(text);
    for (std::size_t r = from; r < routines.size(); ++r)
        if (const auto at = PlaceIn(text, routines[r], where, tidy))
            return Edit{edit(*at), {routines[r].key}};
    return std::nullopt;
}

// Every routine the edit left alone keeps its program, and the text decoded
// from the file compiled is the text edited, but for the names of labels
// and offsets.
void ExpectOnlyTheEditChanges(const QZByteArray& reference, bool eEdition, bool tidy, const Edit& edit)
{
    const CompileResult result = CompileScript(edit.text, eEdition, &reference);
    for (const CompileError& error : result.errors)
        ADD_FAILURE() << "line " << error.line << ": " << error.reason << "\n  " << edit.text[error.line - 1];
    ASSERT_FALSE(result.file.empty());
    EXPECT_NE(Compare(edit.text, Decompile(result.file, eEdition, tidy)), Comparison::Different);
    const auto before = Programs(reference, eEdition), after = Programs(result.file, eEdition);
    const LineMoves moves = MovesOf(before, after, edit.edited);
    for (auto [key, program] : before) {
        if (std::ranges::find(edit.edited, key) != edit.edited.end())
            continue;
        for (ProgramLine& line : program)
            if (line.toLine)
                if (const auto moved = moves.find(*line.toLine); moved != moves.end())
                    line.toLine->second = moved->second;
        const auto now = after.find(key);
        ASSERT_NE(now, after.end()) << "Character" << key.first;
        EXPECT_TRUE(now->second == program) << "Character" << key.first
                                            << (key.second == BlockKind::Action ? " action, " : " hits, ")
                                            << FirstDifference(program, now->second);
    }
    std::vector<RoutineKey> changed;
    for (const RoutineChange& change : result.changes.routines)
        changed.emplace_back(change.type, change.routine);
    for (const RoutineKey& key : changed)
        EXPECT_NE(std::ranges::find(edit.edited, key), edit.edited.end())
            << "Character" << key.first << " is reported changed";
}

struct EditCase {
    std::string name;
    bool tidy;
    std::function<std::optional<Edit>(const LineList&)> make;
};

std::vector<EditCase> EditCases()
{
    std::vector<EditCase> cases;
    const std::pair<const char*, const char*> statements[] = {
        {"2 bytes", "KILLGORVIN"}, {"3 bytes", "LOOK(F)"}, {"5 bytes", "MOVE(E)"},
        {"6 bytes", "FLIP"},       {"7 bytes", "CHANGE(Character1,Character2)"},
    };
    const std::pair<const char*, Where> places[] = {
        {"start", Where::Start}, {"middle", Where::Middle}, {"end", Where::End}};
    for (const bool tidy : {false, true}) {
        for (const auto& [placeName, where] : places) {
            const std::string at = std::string(placeName) + (tidy ? ", tidied" : ", direct");
            for (const auto& [length, statement] : statements) {
                const std::string line = statement;
                cases.push_back({"a statement of " + std::string(length) + " inserted at the " + at,
                                 tidy, [=](const LineList& text) {
                                     return EditFirstRoutine(text, tidy, where, [&](std::size_t i) {
                                         return Inserted(text, i, {(tidy ? "  " : "") + line});
                                     });
                                 }});
            }
            if (where != Where::Start)
                cases.push_back({"a statement deleted at the " + at, tidy, [=](const LineList& text) {
                                     return EditFirstRoutine(text, tidy, where,
                                                             [&](std::size_t i) { return Erased(text, i); });
                                 }});
        }
    }
    const std::pair<const char*, LineList> blocks[] = {
        {"an IF block", {"  IF KEY", "    MOVE(N)", "  ENDIF"}},
        {"an IF block with ELSE", {"  IF NOT MOVING", "    MOVE(N)", "  ELSE", "    LOOK(F)", "    SCORE(3)", "  ENDIF"}},
        {"an empty ELSE", {"  IF KEY", "    MOVE(N)", "  ELSE", "  ENDIF"}},
        {"an IF CONTENTS test", {"  IF CONTENTS Character4", "    SOUND(2)", "  ENDIF"}},
        {"an IF HITBY test", {"  IF HITBY Character4", "    SOUND(2)", "  ENDIF"}},
        {"a label and a loop to it", {"LABEL Again", "  LOOK(F)", "  IF KEY", "    GOTO Again", "  ENDIF"}},
    };
    for (const auto& [name, lines] : blocks)
        for (const auto& [placeName, where] : places)
            cases.push_back({std::string(name) + " added at the " + placeName, true,
                             [=](const LineList& text) {
                                 return EditFirstRoutine(text, true, where,
                                                         [&](std::size_t i) { return Inserted(text, i, lines); });
                             }});
    cases.push_back({"DEFINE HITS added to a type with an action routine only", true, [](const LineList& text) {
                         const std::vector<RoutineLines> routines = RoutinesIn(text);
                         for (std::size_t r = 0; r < routines.size(); ++r) {
                             const bool hitsFollows = r + 1 < routines.size() && routines[r + 1].key.first == routines[r].key.first;
                             if (routines[r].key.second == BlockKind::Action && !hitsFollows && routines[r].end > routines[r].first)
                                 return std::optional<Edit>(Edit{Inserted(text, routines[r].end, {"DEFINE HITS", "  SCORE(5)", "  END"}),
                                                                 {routines[r].key, {routines[r].key.first, BlockKind::Hits}}});
                         }
                         return std::optional<Edit>();
                     }});
    cases.push_back({"a statement moved to another type", true, [](const LineList& text) {
                         const std::vector<RoutineLines> routines = RoutinesIn(text);
                         for (std::size_t r = 0; r + 1 < routines.size(); ++r) {
                             const auto from = PlaceIn(text, routines[r], Where::Middle, true);
                             const auto to = PlaceIn(text, routines[r + 1], Where::Middle, true);
                             if (!from || !to)
                                 continue;
                             LineList edited = Inserted(text, *to, {text[*from]});
                             return std::optional<Edit>(Edit{Erased(edited, *from), {routines[r].key, routines[r + 1].key}});
                         }
                         return std::optional<Edit>();
                     }});
    cases.push_back({"a new direct line jumping to a line of the reference", false, [](const LineList& text) {
                         return EditFirstRoutine(text, false, Where::Middle, [&](std::size_t i) {
                             return Inserted(text, i, {"IF KEY GOTO 0x" + text[i + 1].substr(0, 4)});
                         });
                     }});
    return cases;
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

// A refusal names the line the user edited, and what to change there.
TEST(CompileOntoReference, RefusesAnEditOnTheLineEdited)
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
    const std::string branchMoved = "an edit here moves what the branch or jump of line " + std::to_string(ifLine) +
                                    " goes to: its branch would go 130 bytes";
    const struct {
        const char* edit;
        LineList text;
        std::size_t line; // from 1
        std::string reason;
    } cases[] = {
        {"a block grown past a branch's reach", Inserted(decoded, endif, {"    MOVE(E)"}), endif + 1, branchMoved},
        {"a label inside an IF", Inserted(Inserted(decoded, endif, {"LABEL Here"}), endif + 3, {"  GOTO Here"}),
         endif + 1, "a LABEL inside an IF block"},
        {"an ENDIF taken away", Erased(decoded, endif), ifLine, "this IF has no ENDIF"},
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
