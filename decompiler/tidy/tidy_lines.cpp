#include "decompiler/tidy/tidy_lines.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/ascii_case.h"
#include "decompiler/text_budget.h"
#include "decompiler/tidy/line_tools.h"
#include "decompiler/tidy/tidy_rules.h"

namespace {

// Whole lines that steps look for. Held as views, which compare their
// lengths before their characters.
constexpr std::string_view UNKNOWN_COMMAND = "UNKNOWN COMMAND";
constexpr std::string_view DEFINE_TYPE = "DEFINE TYPE";

// The label line for a jump target.
std::string LabelLine(std::string_view target)
{
    return "LABEL Label" + std::string(target);
}

} // namespace

TidyText TracedLines(LineList direct)
{
    TidyText text{std::move(direct), {}};
    text.origins.resize(text.lines.size());
    for (std::size_t i = 0; i < text.origins.size(); ++i)
        text.origins[i] = static_cast<std::uint32_t>(i);
    return text;
}

namespace {

// The text is weighed after each step that can lengthen it.
void RunSteps(TidyText& text, std::size_t count)
{
    for (std::size_t step = 0; step < count; ++step) {
        TIDY_STEPS[step].rewrite(text);
        if (TIDY_STEPS[step].lengthens)
            CheckTextCost(TextCost(text.lines));
    }
}

} // namespace

void TidyLines(LineList& lines)
{
    std::vector<std::uint32_t> unused(lines.size(), 0);
    TidyText text{std::move(lines), std::move(unused)};
    RunSteps(text, TIDY_STEPS.size());
    lines = std::move(text.lines);
}

void TidyStructure(TidyText& text)
{
    RunSteps(text, TIDY_STEPS.size() - 1);
}

// Conditional jumps. A conditional jump gets the opposite condition and
// loses its " GOTO 0xT"; the end-of-block line "T: ENDIF" goes in before the
// first line below the jump whose offset key is T, or at the end of the list
// when there is none (a backward jump, or a target outside the listed code).
// The two-byte test "IF HITBY" and an IF CONTENTS comparison right after it
// are one statement, such as IF HITBY Character5.

namespace {

std::string EndifLine(std::string_view target)
{
    return std::string(target) + ": ENDIF";
}

// "IF NOT c GOTO 0xT" becomes "IF c", "IF c GOTO 0xT" becomes "IF NOT c";
// gives T.
std::string InvertJump(std::string& line)
{
    TurnConditionRound(line, Statement(line).starts_with("IF NOT"));
    std::string target(JumpTarget(line));
    ReplaceAllIgnoringCase(line, " GOTO 0x" + target, "");
    return target;
}

void MergeHitBy(std::string& previous, std::string& line)
{
    if (Statement(previous) == BARE_HITBY && Statement(line).starts_with(COMPARED_CONTENTS)) {
        JoinHitBy(line);
        previous.clear();
    }
}

// The ENDIF lines of the jumps whose target has no line below them, in the
// order of the jumps. They go at the end of the list, where a later jump to
// a four-character target finds the first of them whose offset key is that
// target and puts its ENDIF in before it: so a count before each stands for
// those.
LineList TrailingEndifs(const std::vector<std::string>& targets)
{
    TidyText trailing;
    LineList& appended = trailing.lines;
    std::vector<std::uint32_t> before;
    LineIndex firstWithKey(targets);
    for (const std::string& target : targets) {
        if (const auto first = firstWithKey.Find(target)) {
            ++before[*first];
            continue;
        }
        appended.push_back(EndifLine(target));
        trailing.origins.push_back(AT_END);
        before.push_back(0);
        if (!firstWithKey.Find(OffsetKey(appended.back())))
            firstWithKey.Record(OffsetKey(appended.back()), appended.size() - 1);
    }
    InsertBefore(trailing, before, [](std::string_view endif) { return EndifLine(OffsetKey(endif)); });
    return std::move(appended);
}

} // namespace

void InvertConditionalJumps(TidyText& text)
{
    LineList& lines = text.lines;
    // The jumps are rewritten first, which leaves their offset keys alone,
    // and then walked from the bottom up, so that the index holds the lines
    // below each.
    std::vector<std::pair<std::size_t, std::string>> jumps;
    std::vector<std::string> targets;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (Statement(lines[i]).starts_with("IF ") && Contains(lines[i], "GOTO")) {
            jumps.emplace_back(i, InvertJump(lines[i]));
            targets.push_back(jumps.back().second);
        }
    }
    LineIndex below(targets);
    std::vector<std::uint32_t> endifsBefore(lines.size(), 0);
    std::vector<std::string> unplaced;
    auto jump = jumps.rbegin();
    for (std::size_t i = lines.size(); i-- > 0;) {
        if (jump != jumps.rend() && jump->first == i) {
            if (const auto at = below.Find(jump->second))
                ++endifsBefore[*at];
            else
                unplaced.push_back(std::move(jump->second));
            ++jump;
        }
        below.Record(OffsetKey(lines[i]), i);
    }
    std::ranges::reverse(unplaced);
    InsertBefore(text, endifsBefore, [](std::string_view line) { return EndifLine(OffsetKey(line)); },
                 TrailingEndifs(unplaced));
    // Merging changes no line that a search looks at, so it can wait until
    // the ENDIF lines, which stop a merge where they stand between, are in.
    for (std::size_t i = 1; i < lines.size(); ++i)
        MergeHitBy(lines[i - 1], lines[i]);
}

// Labels. Each line that still holds a "GOTO" (the unconditional jumps, now
// that the conditional ones have lost theirs) names a label, "Label" and its
// target T, and the label line "LABEL LabelT" goes in before the first line
// of the list whose offset key is T, or at the end when there is none,
// unless the line just before that place already is that label line. So
// several jumps to one target give one label line.
//
// A label line's key reads "LABE", which no jump aims at, and it holds a
// "GOTO" only when it goes at the end, named by the author line's free text:
// the walk meets those after the other lines.
void LabelJumpTargets(TidyText& text)
{
    LineList& lines = text.lines;
    // The jumps, and the targets the walk asks for: those of the jumps, and
    // those of the label lines that a target holding a "GOTO" makes, which
    // the walk meets as jumps too (each target is shorter than the one
    // before). Naming a target rewrites only the jump's own line, and leaves
    // its "GOTO", so these are the lines the walk meets as jumps. The label
    // line of a target adds no "GOTO" before the target's own, so its target
    // is the target's.
    std::vector<std::size_t> jumps;
    std::vector<std::string> targets;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!Contains(lines[i], "GOTO"))
            continue;
        jumps.push_back(i);
        std::string_view target = JumpTarget(lines[i]);
        targets.emplace_back(target);
        while (Contains(target, "GOTO")) {
            target = JumpTarget(target);
            targets.emplace_back(target);
        }
    }
    LineIndex first(targets);
    for (std::size_t i = lines.size(); i-- > 0;)
        first.Record(OffsetKey(lines[i]), i);
    // The label before a line is the one for its key: one at most.
    std::vector<std::uint32_t> labelled(lines.size(), 0);
    LineList atEnd;
    const auto nameTarget = [&](std::string& line) {
        const std::string target(JumpTarget(line));
        ReplaceAllIgnoringCase(line, "0x" + target, "Label" + target);
        std::string label = LabelLine(target);
        if (const auto place = first.Find(target)) {
            if (labelled[*place] == 0 && (*place == 0 || lines[*place - 1] != label))
                labelled[*place] = 1;
        } else if ((atEnd.empty() ? lines.back() : atEnd.back()) != label) {
            atEnd.push_back(std::move(label)); // the last use of `line`, which may lie in atEnd
        }
    };
    for (const std::size_t jump : jumps)
        nameTarget(lines[jump]);
    for (std::size_t k = 0; k < atEnd.size(); ++k)
        if (Contains(atEnd[k], "GOTO"))
            nameTarget(atEnd[k]);
    InsertBefore(
        text, labelled, [](std::string_view line) { return LabelLine(OffsetKey(line)); }, std::move(atEnd));
}

// ELSE. An unconditional jump right before an ENDIF ends the first branch of
// an inverted IF and jumps over the rest: when its label line lies below it,
// the jump line is emptied, the ENDIF becomes ELSE (keeping its four offset
// characters) and a plain "ENDIF" goes in before the label line. A backward
// jump keeps its line, and the ENDIF after it stays an ENDIF: turning it into
// ELSE would lose the loop that the jump makes.
void MakeElseBranches(TidyText& text)
{
    LineList& lines = text.lines;
    // The jumps right before an ENDIF, from the top down, with the label
    // names they give.
    std::vector<std::size_t> candidates;
    std::vector<std::string> wanted;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (Statement(lines[i]).starts_with("GOTO") && Statement(lines[i + 1]).starts_with("ENDIF")) {
            candidates.push_back(i);
            wanted.emplace_back(JumpLabel(lines[i]));
        }
    }
    // From the bottom up to the first of them, each with its label line
    // below the ENDIF. The lines this step rewrites lie above every search
    // that could meet them.
    LineIndex labels(wanted);
    std::vector<std::pair<std::size_t, std::size_t>> jumps;
    auto candidate = candidates.rbegin();
    for (std::size_t i = lines.size(); candidate != candidates.rend() && i-- > 0;) {
        if (i == *candidate) {
            if (const auto label = labels.Find(JumpLabel(lines[i])))
                jumps.emplace_back(i, *label);
            ++candidate;
        }
        if (i + 1 < lines.size() && lines[i + 1].starts_with("LABEL "))
            labels.Record(LabelName(lines[i + 1]), i + 1);
    }
    std::ranges::reverse(jumps);
    std::vector<std::uint32_t> endifsBefore(lines.size(), 0);
    for (const auto& [jump, label] : jumps) {
        // An ENDIF that went in before the next line is no ELSE candidate.
        if (endifsBefore[jump + 1] > 0)
            continue;
        lines[jump].clear();
        lines[jump + 1] = std::string(OffsetKey(lines[jump + 1])) + ": ELSE";
        text.origins[jump + 1] = text.origins[jump];
        ++endifsBefore[label];
    }
    InsertBefore(text, endifsBefore, [](std::string_view) { return std::string("ENDIF"); });
}

// Offsets. Code lines, and the ENDIF and ELSE lines made with an offset in
// front, are cut down to their statements; headings, label lines and plain
// "ENDIF" lines keep their form, and so does a code line with a five-digit
// offset.
void StripOffsets(TidyText& text)
{
    for (std::string& line : text.lines)
        if (HasOffset(line))
            line.erase(0, STATEMENT_START);
}

// Labels in use, unknown commands. A label line is emptied and kept only if
// some line still contains its name: a label whose jumps all became ELSE, or
// that nothing names, is dropped. "UNKNOWN COMMAND" lines, two-byte
// sequences that stand for no statement, are emptied too. Lines emptied
// earlier in the walk no longer count as naming a label.

namespace {

// The label names of a list, each with how often it stands in the lines now:
// a name is in use while that count is above zero. A name can stand in a
// line only where the start that all names share does ("Label" for the
// decompiler's), so only those places are looked at.
struct NameUse {
    std::vector<std::string> names; // as the label lines give them
    std::unordered_map<std::string_view, std::ptrdiff_t> uses; // by views into `names`
    std::vector<std::size_t> lengths; // of the names, sorted, each once
    std::string commonStart;
};

NameUse LabelNames(const LineList& lines)
{
    NameUse use;
    for (const std::string& line : lines)
        if (line.starts_with("LABEL") && line.size() > LABEL_NAME_START)
            use.names.emplace_back(LabelName(line));
    for (const std::string& name : use.names) {
        if (!use.uses.emplace(name, 0).second)
            continue;
        use.lengths.push_back(name.size());
        if (use.uses.size() == 1)
            use.commonStart = name;
        else
            use.commonStart.resize(static_cast<std::size_t>(
                std::ranges::mismatch(use.commonStart, name).in1 - use.commonStart.begin()));
    }
    std::ranges::sort(use.lengths);
    use.lengths.erase(std::unique(use.lengths.begin(), use.lengths.end()), use.lengths.end());
    return use;
}

// Adds `change` to the count of each name for every place it stands in `line`.
void CountNames(NameUse& use, std::string_view line, std::ptrdiff_t change)
{
    if (use.names.empty() || line.size() < use.lengths.front())
        return; // most statements are shorter than any name
    for (std::size_t at = line.find(use.commonStart); at != std::string_view::npos;
         at = line.find(use.commonStart, at + 1)) {
        for (const std::size_t length : use.lengths) {
            if (length > line.size() - at)
                break;
            if (const auto found = use.uses.find(line.substr(at, length)); found != use.uses.end())
                found->second += change;
        }
    }
}

// The empty name stands in every line.
bool IsUsed(const NameUse& use, std::string_view name)
{
    const auto found = use.uses.find(name);
    return name.empty() || (found != use.uses.end() && found->second > 0);
}

} // namespace

void DropUnusedLabels(TidyText& text)
{
    LineList& lines = text.lines;
    NameUse use = LabelNames(lines);
    for (const std::string& line : lines)
        CountNames(use, line, +1);
    for (std::string& line : lines) {
        if (line.starts_with("LABEL")) {
            const std::string_view name = LabelName(line);
            CountNames(use, line, -1);
            if (!IsUsed(use, name)) {
                line.clear();
            } else {
                if (!line.starts_with("LABEL "))
                    line = "LABEL " + std::string(name);
                CountNames(use, line, +1);
            }
        }
        if (line == UNKNOWN_COMMAND) {
            CountNames(use, line, -1);
            line.clear();
        }
    }
}

// Empty lines: the lines emptied on the way go.
void DropEmptyLines(TidyText& text)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < text.lines.size(); ++i) {
        if (text.lines[i].empty())
            continue;
        if (kept != i) {
            text.lines[kept] = std::move(text.lines[i]);
            text.origins[kept] = text.origins[i];
        }
        ++kept;
    }
    text.lines.resize(kept);
    text.origins.resize(kept);
}

// Balancing. Counts the IFs that are open; "DEFINE TYPE" starts a new type
// with none. An ENDIF closes one, or goes when none is open. Before each
// heading, label line and separator line, and before the last line of the
// list, the open IFs are closed by as many "ENDIF" lines.
void CloseOpenIfs(TidyText& text)
{
    LineList& lines = text.lines;
    // The lines close up over the deleted ones as the walk goes, and the
    // closing lines go in once it is done.
    std::vector<std::uint32_t> closings(lines.size(), 0);
    std::size_t open = 0;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line == DEFINE_TYPE)
            open = 0;
        if (line.starts_with("IF "))
            ++open;
        if (line.starts_with("ENDIF")) {
            if (open == 0)
                continue;
            --open;
        }
        // Only the current line is ever deleted, so the last line stays last.
        if (line.starts_with("DEFINE") || line.starts_with("LABEL") || line.starts_with("-") ||
            i + 1 == lines.size()) {
            closings[kept] = static_cast<std::uint32_t>(open);
            open = 0;
        }
        if (kept != i) {
            lines[kept] = std::move(lines[i]);
            text.origins[kept] = text.origins[i];
        }
        ++kept;
    }
    lines.resize(kept);
    text.origins.resize(kept);
    closings.resize(kept);
    InsertBefore(text, closings, [](std::string_view) { return std::string("ENDIF"); });
}

// Indentation and spacing. Headings, NAME lines, the author line, label
// lines and separator lines stand at the left margin and reset the width to
// two blanks. Every other line is indented by the width, which grows by two
// after a line with "IF " and shrinks by two at a line with "ENDIF"; an ELSE
// line stands two blanks further out, at the level of its IF. Headings and
// label lines get an empty line before them.

namespace {

constexpr int INDENT_STEP = 2;

// The blanks the line goes in by, with the width it leaves for the next.
std::uint32_t IndentOf(std::string_view line, int& width)
{
    if (Contains(line, "ENDIF"))
        width -= INDENT_STEP;
    const int blanks = width > 0 ? (Contains(line, "ELSE") ? width - INDENT_STEP : width) : 0;
    if (Contains(line, "IF "))
        width += INDENT_STEP;
    return static_cast<std::uint32_t>(blanks);
}

bool StandsAtTheMargin(std::string_view line)
{
    return line.starts_with("DEFINE") || line.starts_with("NAME") || line.starts_with("Author") ||
           line.starts_with("LABEL") || line.starts_with("-");
}

} // namespace

// Each line's blanks are worked out first, and a text they would take past
// the budget is refused before any is added.
void IndentAndSpace(TidyText& text)
{
    LineList& lines = text.lines;
    std::vector<std::uint32_t> blanks(lines.size(), 0);
    std::vector<std::uint32_t> spacing(lines.size(), 0);
    std::size_t cost = 0;
    int width = INDENT_STEP;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (StandsAtTheMargin(line))
            width = INDENT_STEP;
        else
            blanks[i] = IndentOf(line, width);
        if (line.starts_with("DEFINE") || line.starts_with("LABEL"))
            spacing[i] = 1;
        cost += LineCost(line) + blanks[i] + spacing[i] * LINE_COST;
    }
    CheckTextCost(cost);
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (blanks[i] > 0)
            lines[i].insert(0, blanks[i], ' ');
    InsertBefore(text, spacing, [](std::string_view) { return std::string(); });
}
