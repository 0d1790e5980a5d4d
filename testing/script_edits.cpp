#include "testing/script_edits.h"

#include <algorithm>
#include <set>
#include <sstream>
#include <string_view>

#include "common/hex.h"
#include "common/object_layout.h"
#include "compiler/line_diff.h"
#include "compiler/statements.h"
#include "decompiler/patterns.h"


// Prints the template's hex form and both operand values, then the target: as type, kind number
// and line index when it lands on a line, or as a four-digit hex address otherwise.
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
    // When one program is a prefix of the other, i stops at the shorter length, and the side that
    // ran out prints nothing.
    if (i < expected.size())
        PrintTo(expected[i], &out);
    out << " | ";
    if (i < actual.size())
        PrintTo(actual[i], &out);
    return out.str();
}

} // namespace

// Code lines are grouped under the type of the latest NAME Character line and the kind of the
// latest DEFINE line; lines before any heading fall under type 0, action.
std::map<RoutineKey, std::vector<ProgramLine>> Programs(const QZByteArray& file, bool eEdition)
{
    const DirectText direct = DecompileDirect(file, eEdition);
    std::map<std::uint32_t, std::pair<RoutineKey, std::size_t>> lineAt; // offset: the first line there
    // owners is indexed like direct.lines and is filled only for code lines; the second loop reads
    // only those entries.
    std::vector<std::pair<RoutineKey, std::size_t>> owners(direct.lines.size());
    RoutineKey key{0, BlockKind::Action};
    std::map<RoutineKey, std::size_t> counts;
    for (std::size_t i = 0; i < direct.lines.size(); ++i) {
        const std::string& line = direct.lines[i];
        // substr(14) skips the fourteen characters of "NAME Character", so "NAME Character12"
        // gives type 12.
        if (line.starts_with("NAME Character"))
            key.first = std::stoi(line.substr(14));
        if (line == "DEFINE ACTION" || line == "DEFINE HITS")
            key.second = line == "DEFINE ACTION" ? BlockKind::Action : BlockKind::Hits;
        if (direct.code[i].row == ScannedCode::NOT_CODE)
            continue;
        // The index within a routine counts only code lines, so headings and other text between
        // statements do not shift it.
        owners[i] = {key, counts[key]++};
        // try_emplace keeps the earliest line at an offset, so a target shared by several lines
        // maps to the first of them.
        lineAt.try_emplace(direct.code[i].offset, owners[i]);
    }
    std::map<RoutineKey, std::vector<ProgramLine>> programs;
    for (std::size_t i = 0; i < direct.lines.size(); ++i) {
        if (direct.code[i].row == ScannedCode::NOT_CODE)
            continue;
        Code code = ReadCode(direct.code[i], file, object_layout::LoadBase(eEdition));
        ProgramLine line{code.row, {}, {}, {}};
        // A target that starts a line becomes that routine and line; any other target stays an
        // address. Either way it is zeroed in the values afterwards, so equality depends on the
        // lines and not on where the code sits.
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

// Where the lines of the routines an edit changed went: their lines, in
// the order of the routines, paired by their statements before and after
// (a line may go to another of them, as a hits routine's do to the action
// when its DEFINE HITS goes, and take another code for the statement). A
// line the edit took out goes to the line after it.
using LineMoves = std::map<std::pair<RoutineKey, std::size_t>, std::pair<RoutineKey, std::size_t>>;

// Only the edited routines are paired. They are sorted so both sides list them in the same key
// order; a routine present on one side only contributes lines on that side alone.
LineMoves MovesOf(const std::map<RoutineKey, std::vector<ProgramLine>>& before,
                  const std::map<RoutineKey, std::vector<ProgramLine>>& after, std::vector<RoutineKey> edited)
{
    std::ranges::sort(edited);
    const auto codes = [&edited](const std::map<RoutineKey, std::vector<ProgramLine>>& programs,
                                 std::vector<std::pair<RoutineKey, std::size_t>>& where) {
        std::vector<std::string> texts;
        for (const RoutineKey& key : edited)
            if (const auto found = programs.find(key); found != programs.end())
                for (std::size_t i = 0; i < found->second.size(); ++i) {
                    const ProgramLine& line = found->second[i];
                    // Lines are compared by statement text and operand values, not by template
                    // number, so a statement that changed code still pairs; a row outside the
                    // table compares by its values alone.
                    const std::string_view statement = line.row < PATTERNS.size() ? PATTERNS[line.row].text : "";
                    texts.push_back(std::string(statement) + ":" + std::to_string(line.values[0]) + ":" +
                                    std::to_string(line.values[1]));
                    where.emplace_back(key, i);
                }
        return texts;
    };
    std::vector<std::pair<RoutineKey, std::size_t>> was, is;
    const std::vector<std::string> old = codes(before, was), now = codes(after, is);
    // pairs holds, for each new line, the index of the old line it pairs with, or UNPAIRED; the
    // loop below inverts this into movedTo, where is.size() means no new line.
    const std::vector<std::size_t> pairs = PairLines(std::vector<std::string_view>(old.begin(), old.end()),
                                                     std::vector<std::string_view>(now.begin(), now.end()));
    // A line the edit took out: a jump to it goes to the line after it.
    std::vector<std::size_t> movedTo(was.size() + 1, is.size());
    for (std::size_t i = 0; i < pairs.size(); ++i)
        if (pairs[i] != UNPAIRED)
            movedTo[pairs[i]] = i;
    // Walking backward, an unpaired old line takes the new place of the old line after it. The
    // extra slot at was.size() keeps its default, so removed trailing lines move nowhere. Example:
    // with old 0 and 2 paired to new 0 and 1, movedTo[1] becomes 1.
    for (std::size_t j = was.size(); j-- > 0;)
        if (movedTo[j] == is.size())
            movedTo[j] = movedTo[j + 1];
    LineMoves moves;
    // Only lines with a new place get an entry; a jump to any other line keeps its old routine and
    // index.
    for (std::size_t j = 0; j < was.size(); ++j)
        if (movedTo[j] < is.size())
            moves[was[j]] = is[movedTo[j]];
    return moves;
}

// The routines of a decoded text: each one's heading and lines.
struct RoutineLines {
    RoutineKey key;
    std::size_t first = 0; // the line after its heading
    std::size_t end = 0;
};

// A routine starts after each DEFINE ACTION or DEFINE HITS line. It ends at the next heading or
// the next line starting with "---", or at the text's end; an end of 0 marks a routine still open.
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
    // The third-character test rejects deeper indentation, which excludes statements nested in an
    // IF; the block's own ELSE and ENDIF at two spaces are excluded by name.
    return line.starts_with("  ") && line[2] != ' ' && !line.starts_with("  ENDIF") && !line.starts_with("  ELSE");
}

// The offsets a direct text's jumps name, "0x" and four digits.
std::set<std::string_view> JumpTargets(const LineList& text)
{
    // Only the four characters after " 0x" are kept, and a line with fewer than four after it adds
    // nothing. The views point into text's strings, so the set must not outlive text.
    std::set<std::string_view> targets;
    for (const std::string& line : text)
        if (const std::size_t at = line.find(" 0x"); at != std::string::npos && line.size() >= at + 7)
            targets.insert(std::string_view(line).substr(at + 3, 4));
    return targets;
}

// A statement that neither branches nor jumps, tidied or direct.
bool IsPlainStatement(const std::string& line)
{
    std::string_view text = line;
    // Strips the offset and ": " that begin a direct line; an indented line, or a colon before
    // index 4, is left whole.
    if (const std::size_t colon = text.find(": "); colon != std::string_view::npos && colon >= 4 && text[0] != ' ')
        text.remove_prefix(colon + 2);
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    // Only these statement words count, so IF, GOTO, LABEL, ELSE, ENDIF and END lines are never
    // picked as places.
    for (const char* word : {"MOVE(", "LOOK(", "SCORE(", "SOUND(", "EFFECT(", "CHANGE(", "CREATE(", "FLASH(", "FLIP",
                             "KILLGORVIN", "STATE("})
        if (text.starts_with(word))
            return true;
    return false;
}

enum class Where { Start, Middle, End };

// The line of the routine an edit goes before: its first line, a
// statement outside any IF in its middle, or its last such statement; of a
// direct text, where the line is to go, one that no jump names.
std::optional<std::size_t> PlaceIn(const LineList& text, const RoutineLines& routine, Where where, bool tidy,
                                   bool unnamed = false)
{
    // An empty routine yields no place, not even its start.
    if (routine.end <= routine.first)
        return std::nullopt;
    // The start is taken as it stands, with none of the checks below.
    if (where == Where::Start)
        return routine.first;
    // Named offsets are gathered only for a direct text when the caller asks for unnamed lines;
    // each line's first four characters, its offset, are checked against them. Otherwise the set
    // is empty and excludes nothing.
    const std::set<std::string_view> named = unnamed && !tidy ? JumpTargets(text) : std::set<std::string_view>();
    std::vector<std::size_t> places;
    for (std::size_t i = routine.first; i < routine.end; ++i)
        if (IsPlainStatement(text[i]) && (!tidy || AtTopLevel(text[i])) &&
            !named.contains(std::string_view(text[i]).substr(0, 4)))
            places.push_back(i);
    // With fewer than three candidates the routine is passed over. With three, Middle takes index
    // 1 and End index 2, so the two never pick the same line.
    if (places.size() < 3)
        return std::nullopt;
    return where == Where::Middle ? places[places.size() / 2] : places.back();
}


} // namespace

// Both take the text by value and return the changed copy, so one text can seed several edits.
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
                                     const std::function<LineList(std::size_t)>& edit, bool unnamed = false)
{
    // Routines are tried in text order. The first one where PlaceIn finds a line gets the edit,
    // and only its key is reported as edited.
    const std::vector<RoutineLines> routines = RoutinesIn(text);
    for (const RoutineLines& routine : routines)
        if (const auto at = PlaceIn(text, routine, where, tidy, unnamed))
            return Edit{edit(*at), {routine.key}};
    return std::nullopt;
}

// The first routine, and line of it, where `find` finds a place for an
// edit, which it makes.
std::optional<Edit> EditWhereFound(
    const LineList& text,
    const std::function<std::optional<LineList>(const LineList&, const RoutineLines&, std::size_t)>& edit)
{
    // Each line of each routine is offered to edit in turn, and the first non-empty result is
    // returned.
    for (const RoutineLines& routine : RoutinesIn(text))
        for (std::size_t i = routine.first; i < routine.end; ++i)
            if (std::optional<LineList> edited = edit(text, routine, i))
                return Edit{std::move(*edited), {routine.key}};
    return std::nullopt;
}

std::string_view Trimmed(std::string_view line)
{
    line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
    return line;
}

// The labels of a routine, and whether a GOTO outside it names one.
bool NamedFromOutside(const LineList& text, const RoutineLines& routine)
{
    // Labels are read only at column 0, while GOTO lines are matched after trimming because they
    // may sit inside IF blocks.
    std::set<std::string_view> labels;
    for (std::size_t i = routine.first; i < routine.end; ++i)
        if (text[i].starts_with("LABEL "))
            labels.insert(std::string_view(text[i]).substr(6));
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((i < routine.first || i >= routine.end) && Trimmed(text[i]).starts_with("GOTO ") &&
            labels.contains(Trimmed(text[i]).substr(5)))
            return true;
    return false;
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
    // Every combination of text form, place and statement length makes one insert case: 2 × 3 × 5
    // gives 30. A delete case is added for each form at the middle and at the end.
    for (const bool tidy : {false, true}) {
        for (const auto& [placeName, where] : places) {
            const std::string at = std::string(placeName) + (tidy ? ", tidied" : ", direct");
            for (const auto& [length, statement] : statements) {
                const std::string line = statement;
                cases.push_back({"a statement of " + std::string(length) + " inserted at the " + at,
                                 tidy, [=, where = where](const LineList& text) {
                                     return EditFirstRoutine(text, tidy, where, [&](std::size_t i) {
                                         // A tidied text indents a top-level statement by two
                                         // spaces; a direct line is inserted without an offset.
                                         return Inserted(text, i, {(tidy ? "  " : "") + line});
                                     });
                                 }});
            }
            if (where != Where::Start)
                cases.push_back({"a statement deleted at the " + at, tidy, [=, where = where](const LineList& text) {
                                     // The final true makes PlaceIn skip any direct line whose
                                     // offset a jump names.
                                     return EditFirstRoutine(
                                         text, tidy, where, [&](std::size_t i) { return Erased(text, i); }, true);
                                 }});
        }
    }
    // Every block is written in tidied form, already indented for the top level, so each block
    // case is marked tidy.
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
    // Qualifies only an action routine that has lines and no hits routine of the same type right
    // after it. The new routine goes at the action's end, and both keys are reported.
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
                             // Routine r+1's lines follow routine r's, so inserting at *to first
                             // leaves *from in place; erasing first would shift *to down by one.
                             LineList edited = Inserted(text, *to, {text[*from]});
                             return std::optional<Edit>(Edit{Erased(edited, *from), {routines[r].key, routines[r + 1].key}});
                         }
                         return std::optional<Edit>();
                     }});
    cases.push_back({"a GOTO pointed at another label of its type", true, [](const LineList& text) {
                         return EditWhereFound(text, [](const LineList& lines, const RoutineLines& routine, std::size_t i) {
                             const std::string_view jump = Trimmed(lines[i]);
                             if (!jump.starts_with("GOTO Label"))
                                 return std::optional<LineList>();
                             for (std::size_t j = routine.first; j < routine.end; ++j)
                                 if (lines[j].starts_with("LABEL ") && lines[j].substr(6) != jump.substr(5)) {
                                     LineList edited = lines;
                                     // The part before the trimmed GOTO is its indentation, kept
                                     // so the line stays in its block.
                                     edited[i] = lines[i].substr(0, lines[i].size() - jump.size()) + "GOTO " + lines[j].substr(6);
                                     return std::optional(edited);
                                 }
                             return std::optional<LineList>();
                         });
                     }});
    cases.push_back({"a GOTO deleted", true, [](const LineList& text) {
                         return EditWhereFound(text, [](const LineList& lines, const RoutineLines&, std::size_t i) {
                             return Trimmed(lines[i]).starts_with("GOTO ") ? std::optional(Erased(lines, i))
                                                                           : std::nullopt;
                         });
                     }});
    cases.push_back({"an ELSE part deleted", true, [](const LineList& text) {
                         return EditWhereFound(text, [](const LineList& lines, const RoutineLines& routine, std::size_t i) {
                             if (Trimmed(lines[i]) != "ELSE")
                                 return std::optional<LineList>();
                             // Dropping the four letters of "ELSE" leaves its indentation, so "
                             // ELSE" looks for "    ENDIF". The range from ELSE up to that ENDIF
                             // is erased, and the ENDIF stays.
                             const std::string endif = lines[i].substr(0, lines[i].size() - 4) + "ENDIF";
                             const auto end = std::find(lines.begin() + static_cast<std::ptrdiff_t>(i),
                                                        lines.begin() + static_cast<std::ptrdiff_t>(routine.end), endif);
                             if (end == lines.begin() + static_cast<std::ptrdiff_t>(routine.end))
                                 return std::optional<LineList>();
                             LineList edited = lines;
                             edited.erase(edited.begin() + static_cast<std::ptrdiff_t>(i),
                                          edited.begin() + (end - lines.begin()));
                             return std::optional(edited);
                         });
                     }});
    cases.push_back({"DEFINE HITS removed, its lines joining the action", true, [](const LineList& text) {
                         const std::vector<RoutineLines> routines = RoutinesIn(text);
                         // A "---" line that closed the action fails this test. Otherwise the
                         // action's end is the DEFINE HITS line itself, and erasing just that line
                         // merges the hits lines into the action.
                         for (std::size_t r = 1; r < routines.size(); ++r)
                             if (routines[r].key.second == BlockKind::Hits && routines[r - 1].key.first == routines[r].key.first &&
                                 routines[r - 1].end + 1 == routines[r].first)
                                 return std::optional(Edit{Erased(text, routines[r - 1].end),
                                                           {routines[r - 1].key, routines[r].key}});
                         return std::optional<Edit>();
                     }});
    cases.push_back({"an action emptied", true, [](const LineList& text) {
                         for (const RoutineLines& routine : RoutinesIn(text))
                             if (routine.key.second == BlockKind::Action && routine.end > routine.first &&
                                 !NamedFromOutside(text, routine)) {
                                 LineList edited = text;
                                 edited.erase(edited.begin() + static_cast<std::ptrdiff_t>(routine.first),
                                              edited.begin() + static_cast<std::ptrdiff_t>(routine.end));
                                 return std::optional(Edit{edited, {routine.key}});
                             }
                         return std::optional<Edit>();
                     }});
    cases.push_back({"a new direct line jumping to a line of the reference", false, [](const LineList& text) {
                         return EditFirstRoutine(text, false, Where::Middle, [&](std::size_t i) {
                             // Each direct line begins with its four-digit offset, so the new
                             // branch names the line after the chosen one. The middle of at least
                             // three places is never the routine's last line, so i + 1 stays in
                             // range.
                             return Inserted(text, i, {"IF KEY GOTO 0x" + text[i + 1].substr(0, 4)});
                         });
                     }});
    return cases;
}


// Returns one line for each unedited routine that is gone or differs, or an empty string when none
// does.
std::string UneditedProgramsDiffer(const QZByteArray& before, const QZByteArray& after, bool eEdition,
                                   const std::vector<RoutineKey>& edited)
{
    const auto old = Programs(before, eEdition), now = Programs(after, eEdition);
    const LineMoves moves = MovesOf(old, now, edited);
    std::string differences;
    // Each old program is a copy, so its targets can be rewritten. Targets in edited routines
    // follow their lines; targets in unedited routines keep their index, since those lines should
    // not move.
    for (auto [key, program] : old) {
        if (std::ranges::find(edited, key) != edited.end())
            continue;
        for (ProgramLine& line : program)
            if (line.toLine)
                if (const auto moved = moves.find(*line.toLine); moved != moves.end())
                    line.toLine = moved->second;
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
