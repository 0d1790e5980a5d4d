#include "testing/script_edits.h"

#include <algorithm>
#include <sstream>
#include <string_view>

#include "common/hex.h"
#include "common/object_layout.h"
#include "compiler/line_diff.h"
#include "compiler/statements.h"
#include "decompiler/patterns.h"


void PrintTo(const ProgramLine& line, std::ostream* out)
{
    *out << PATTERNS.at(line.row).hex << " " << line.values[0] << "," << line.values[1];
    if (line.toLine)
        *out << " to Character" << line.toLine->first.first << "/" << static_cast<int>(line.toLine->first.second)
             << " line " << line.toLine->second;
    if (line.toPlace)
        *out << " to 0x" << Hex(*line.toPlace, 4);
}

namespace {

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

} // namespace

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

namespace {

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


} // namespace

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

namespace {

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


} // namespace

// A lambda takes a structured binding by an init-capture: clang 14, the
// fuzz build's compiler, cannot capture one otherwise.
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
                                 tidy, [=, where = where](const LineList& text) {
                                     return EditFirstRoutine(text, tidy, where, [&](std::size_t i) {
                                         return Inserted(text, i, {(tidy ? "  " : "") + line});
                                     });
                                 }});
            }
            if (where != Where::Start)
                cases.push_back({"a statement deleted at the " + at, tidy, [=, where = where](const LineList& text) {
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
                             [lines = lines, where = where](const LineList& text) {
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


std::string UneditedProgramsDiffer(const QZByteArray& before, const QZByteArray& after, bool eEdition,
                                   const std::vector<RoutineKey>& edited)
{
    const auto old = Programs(before, eEdition), now = Programs(after, eEdition);
    const LineMoves moves = MovesOf(old, now, edited);
    std::string differences;
    for (auto [key, program] : old) {
        if (std::ranges::find(edited, key) != edited.end())
            continue;
        for (ProgramLine& line : program)
            if (line.toLine)
                if (const auto moved = moves.find(*line.toLine); moved != moves.end())
                    line.toLine->second = moved->second;
        const auto found = now.find(key);
        const std::string name =
            "Character" + std::to_string(key.first) + (key.second == BlockKind::Action ? " action" : " hits");
        if (found == now.end())
            differences += name + " is gone\n";
        else if (found->second != program)
            differences += name + ", " + FirstDifference(program, found->second) + "\n";
    }
    return differences;
}
