// The tidy pass, its eight steps in order. A step that inserts lines counts
// them before each line while it walks and puts them all in at the end; a
// step that searches the list walks it once from the bottom up first,
// keeping for each key the nearest line below, so that every search of the
// literal pass becomes one look-up.

#include "decompiler/tidy/tidy_lines.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "decompiler/text_budget.h"
#include "decompiler/tidy/line_text.h"

namespace {

// Lines by key: an offset key (the first four characters of a line) or a
// label name. Only the keys that a step is going to ask for are kept, named
// up front: a list has a line for every few bytes of code but a jump target
// for only some of them, so the index stays small. Recorded during a walk
// from the bottom of the list up, a key holds the nearest line below the
// walk that has it; after the whole walk, the first line of the list that
// has it.
class LineIndex {
public:
    void Want(std::string_view key)
    {
        if (!lines_.contains(key))
            lines_.emplace(keys_.emplace_back(key), NONE);
    }

    void Record(std::string_view key, std::size_t line)
    {
        if (line >= NONE)
            throw std::length_error("too many lines to index");
        if (const auto found = lines_.find(key); found != lines_.end())
            found->second = static_cast<std::uint32_t>(line);
    }

    std::optional<std::size_t> Find(std::string_view key) const
    {
        const auto found = lines_.find(key);
        if (found == lines_.end() || found->second == NONE)
            return std::nullopt;
        return found->second;
    }

private:
    static constexpr std::uint32_t NONE = UINT32_MAX;

    std::deque<std::string> keys_; // where the map's keys look; a deque never moves them
    std::unordered_map<std::string_view, std::uint32_t> lines_;
};

// Puts in, before each line i, counts[i] copies of the line that
// made(lines[i]) gives, and `atEnd` after the last line. The list grows once
// and each line moves at most once, from the end down; the lines above the
// first insertion stay where they are.
template <class Make>
void InsertBefore(LineList& lines, const std::vector<std::uint32_t>& counts, Make made, LineList atEnd = {})
{
    std::size_t added = atEnd.size();
    for (const std::uint32_t count : counts)
        added += count;
    std::size_t read = lines.size();
    lines.resize(read + added);
    std::size_t write = lines.size();
    for (auto line = atEnd.rbegin(); line != atEnd.rend(); ++line)
        lines[--write] = std::move(*line);
    while (write > read) {
        --read;
        const std::string inserted = counts[read] > 0 ? made(lines[read]) : std::string();
        lines[--write] = std::move(lines[read]);
        for (std::uint32_t k = 0; k < counts[read]; ++k)
            lines[--write] = inserted;
    }
}

// Step 1, conditional jumps. A conditional jump gets the opposite condition
// and loses its " GOTO 0xT"; the end-of-block line "T: ENDIF" goes in before
// the first line below the jump whose offset key is T, or at the end of the
// list when there is none (a backward jump, or a target outside the listed
// code). The two-byte test "IF HITBY" and an IF CONTENTS comparison right
// after it are one statement, such as IF HITBY Character5.

std::string EndifLine(std::string_view target)
{
    return std::string(target) + ": ENDIF";
}

// "IF NOT c GOTO 0xT" becomes "IF c", "IF c GOTO 0xT" becomes "IF NOT c";
// gives T.
std::string InvertJump(std::string& line)
{
    if (CharsAre(line, 7, "IF NOT"))
        ReplaceAllIgnoringCase(line, " NOT", "");
    else
        ReplaceAllIgnoringCase(line, "IF ", "IF NOT ");
    std::string target(JumpTarget(line));
    ReplaceAllIgnoringCase(line, " GOTO 0x" + target, "");
    return target;
}

void MergeHitBy(std::string& previous, std::string& line)
{
    if (CharsFrom(previous, 7) == "IF HITBY" && CharsAre(line, 7, "IF CONTENTS")) {
        ReplaceAllIgnoringCase(line, "CONTENTS", "HITBY");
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
    LineList appended;
    std::vector<std::uint32_t> before;
    LineIndex firstWithKey;
    for (const std::string& target : targets)
        firstWithKey.Want(target);
    for (const std::string& target : targets) {
        if (const auto first = firstWithKey.Find(target)) {
            ++before[*first];
            continue;
        }
        appended.push_back(EndifLine(target));
        before.push_back(0);
        if (!firstWithKey.Find(OffsetKey(appended.back())))
            firstWithKey.Record(OffsetKey(appended.back()), appended.size() - 1);
    }
    InsertBefore(appended, before, [](std::string_view endif) { return EndifLine(OffsetKey(endif)); });
    return appended;
}

} // namespace

void InvertConditionalJumps(LineList& lines)
{
    // The jumps are rewritten first, which leaves their offset keys alone,
    // and then walked from the bottom up, so that the index holds the lines
    // below each.
    std::vector<std::pair<std::size_t, std::string>> jumps;
    LineIndex below;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (CharsAre(lines[i], 7, "IF ") && Contains(lines[i], "GOTO")) {
            jumps.emplace_back(i, InvertJump(lines[i]));
            below.Want(jumps.back().second);
        }
    }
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
    InsertBefore(lines, endifsBefore, [](std::string_view line) { return EndifLine(OffsetKey(line)); },
                 TrailingEndifs(unplaced));
    // Merging changes no line that a search looks at, so it can wait until
    // the ENDIF lines, which stop a merge where they stand between, are in.
    for (std::size_t i = 1; i < lines.size(); ++i)
        MergeHitBy(lines[i - 1], lines[i]);
}

// Step 2, labels. Each line that still holds a "GOTO" (after step 1, the
// unconditional jumps) names a label, "Label" and its target T, and the label
// line "LABEL LabelT" goes in before the first line of the list whose offset
// key is T, or at the end when there is none, unless the line just before
// that place already is that label line. So several jumps to one target give
// one label line.
//
// A label line's key reads "LABE", which no jump aims at, and it holds a
// "GOTO" only when it goes at the end, named by the author line's free text:
// the walk meets those after the other lines.
void LabelJumpTargets(LineList& lines)
{
    // The targets the walk asks for: those of the jumps, and those of the
    // label lines that a target holding a "GOTO" makes, which the walk meets
    // as jumps too (each target is shorter than the one before).
    LineIndex first;
    for (const std::string& line : lines) {
        if (!Contains(line, "GOTO"))
            continue;
        std::string_view target = JumpTarget(line);
        first.Want(target);
        for (std::string label; Contains(target, "GOTO");) {
            label = "LABEL Label" + std::string(target);
            target = JumpTarget(label);
            first.Want(target);
        }
    }
    for (std::size_t i = lines.size(); i-- > 0;)
        first.Record(OffsetKey(lines[i]), i);
    // The label before a line is the one for its key: one at most.
    std::vector<std::uint32_t> labelled(lines.size(), 0);
    LineList atEnd;
    const auto nameTarget = [&](std::string& line) {
        const std::string target(JumpTarget(line));
        ReplaceAllIgnoringCase(line, "0x" + target, "Label" + target);
        std::string label = "LABEL Label" + target;
        if (const auto place = first.Find(target)) {
            if (labelled[*place] == 0 && (*place == 0 || lines[*place - 1] != label))
                labelled[*place] = 1;
        } else if ((atEnd.empty() ? lines.back() : atEnd.back()) != label) {
            atEnd.push_back(std::move(label)); // the last use of `line`, which may lie in atEnd
        }
    };
    for (std::string& line : lines)
        if (Contains(line, "GOTO"))
            nameTarget(line);
    for (std::size_t k = 0; k < atEnd.size(); ++k)
        if (Contains(atEnd[k], "GOTO"))
            nameTarget(atEnd[k]);
    InsertBefore(
        lines, labelled, [](std::string_view line) { return "LABEL Label" + std::string(OffsetKey(line)); },
        std::move(atEnd));
}

// Step 3, ELSE. An unconditional jump right before an ENDIF ends the first
// branch of an inverted IF and jumps over the rest: when its label line lies
// below it, the jump line is emptied, the ENDIF becomes ELSE (keeping its
// four offset characters) and a plain "ENDIF" goes in before the label line.
// A backward jump keeps its line, and the ENDIF after it stays an ENDIF:
// turning it into ELSE would lose the loop that the jump makes.
void MakeElseBranches(LineList& lines)
{
    const auto isJumpBeforeEndif = [&](std::size_t i) {
        return i + 1 < lines.size() && CharsAre(lines[i], 7, "GOTO") && CharsAre(lines[i + 1], 7, "ENDIF");
    };
    // From the bottom up, each such jump with its label line below the ENDIF.
    // The lines this step rewrites lie above every search that could meet
    // them.
    std::vector<std::pair<std::size_t, std::size_t>> jumps;
    LineIndex labels;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (isJumpBeforeEndif(i))
            labels.Want(CharsFrom(lines[i], 12));
    for (std::size_t i = lines.size(); i-- > 0;) {
        if (isJumpBeforeEndif(i))
            if (const auto label = labels.Find(CharsFrom(lines[i], 12)))
                jumps.emplace_back(i, *label);
        if (i + 1 < lines.size() && StartsWith(lines[i + 1], "LABEL "))
            labels.Record(CharsFrom(lines[i + 1], 7), i + 1);
    }
    std::ranges::reverse(jumps);
    std::vector<std::uint32_t> endifsBefore(lines.size(), 0);
    for (const auto& [jump, label] : jumps) {
        // An ENDIF that went in before the next line is no ELSE candidate.
        if (endifsBefore[jump + 1] > 0)
            continue;
        lines[jump].clear();
        lines[jump + 1] = std::string(CharsAt(lines[jump + 1], 1, 4)) + ": ELSE";
        ++endifsBefore[label];
    }
    InsertBefore(lines, endifsBefore, [](std::string_view) { return std::string("ENDIF"); });
}

// Step 4, offsets. Only code lines, and the ENDIF and ELSE lines made with an
// offset in front, have ":" as their fifth character; headings, label lines
// and plain "ENDIF" lines keep their form. A code line with a five-digit
// offset has a digit there and keeps its offset.
void StripOffsets(LineList& lines)
{
    for (std::string& line : lines)
        if (line.size() > 4 && line[4] == ':')
            line.erase(0, 6);
}

// Step 5, labels in use and unknown commands. A label line is emptied and
// kept only if some line still contains its name: a label whose jumps all
// became ELSE, or that nothing names, is dropped. "UNKNOWN COMMAND" lines,
// two-byte sequences that stand for no statement, are emptied too. Lines
// emptied earlier in the walk no longer count as naming a label.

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
        if (StartsWith(line, "LABEL") && line.size() > 6)
            use.names.emplace_back(CharsFrom(line, 7));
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

void DropUnusedLabels(LineList& lines)
{
    NameUse use = LabelNames(lines);
    for (const std::string& line : lines)
        CountNames(use, line, +1);
    for (std::string& line : lines) {
        if (StartsWith(line, "LABEL")) {
            const std::string_view name = CharsFrom(line, 7);
            CountNames(use, line, -1);
            if (!IsUsed(use, name)) {
                line.clear();
            } else {
                if (!StartsWith(line, "LABEL "))
                    line = "LABEL " + std::string(name);
                CountNames(use, line, +1);
            }
        }
        if (line == "UNKNOWN COMMAND") {
            CountNames(use, line, -1);
            line.clear();
        }
    }
}

// Step 6, empty lines: the lines emptied on the way go.
void DropEmptyLines(LineList& lines)
{
    std::erase_if(lines, [](const std::string& line) { return line.empty(); });
}

// Step 7, balancing. Counts the IFs that are open; "DEFINE TYPE" starts a new
// type with none. An ENDIF closes one, or goes when none is open. Before each
// heading, label line and separator line, and before the last line of the
// list, the open IFs are closed by as many "ENDIF" lines.
void CloseOpenIfs(LineList& lines)
{
    // The lines close up over the deleted ones as the walk goes, and the
    // closing lines go in once it is done.
    std::vector<std::uint32_t> closings(lines.size(), 0);
    std::size_t open = 0;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line == "DEFINE TYPE")
            open = 0;
        if (StartsWith(line, "IF "))
            ++open;
        if (StartsWith(line, "ENDIF")) {
            if (open == 0)
                continue;
            --open;
        }
        // Only the current line is ever deleted, so the last line stays last.
        if (StartsWith(line, "DEFINE") || StartsWith(line, "LABEL") || StartsWith(line, "-") || i + 1 == lines.size()) {
            closings[kept] = static_cast<std::uint32_t>(open);
            open = 0;
        }
        if (kept != i)
            lines[kept] = std::move(lines[i]);
        ++kept;
    }
    lines.resize(kept);
    closings.resize(kept);
    InsertBefore(lines, closings, [](std::string_view) { return std::string("ENDIF"); });
}

// Step 8, indentation and spacing. Headings, NAME lines, the author line,
// label lines and separator lines stand at the left margin and reset the
// width to two blanks. Every other line is indented by the width, which
// grows by two after a line with "IF " and shrinks by two at a line with
// "ENDIF"; an ELSE line stands two blanks further out, at the level of its
// IF. Headings and label lines get an empty line before them.

namespace {

constexpr int INDENT_STEP = 2;

// Which of the words that set the indentation a line contains, anywhere.
struct BlockWords {
    bool endif = false;    // "ENDIF": one level less from this line on
    bool elseWord = false; // "ELSE": this line one level out
    bool ifWord = false;   // "IF ": one level more after this line
};

// One pass over the line, where a search per word would read it three times.
BlockWords FindBlockWords(std::string_view line)
{
    BlockWords words;
    for (std::size_t at = 0; at < line.size(); ++at) {
        const std::string_view rest = line.substr(at);
        if (line[at] == 'E') {
            words.endif = words.endif || StartsWith(rest, "ENDIF");
            words.elseWord = words.elseWord || StartsWith(rest, "ELSE");
        } else if (line[at] == 'I') {
            words.ifWord = words.ifWord || StartsWith(rest, "IF ");
        }
    }
    return words;
}

// The blanks the line goes in by, with the width it leaves for the next.
std::uint32_t IndentOf(std::string_view line, int& width)
{
    const BlockWords words = FindBlockWords(line);
    if (words.endif)
        width -= INDENT_STEP;
    const int blanks = width > 0 ? (words.elseWord ? width - INDENT_STEP : width) : 0;
    if (words.ifWord)
        width += INDENT_STEP;
    return static_cast<std::uint32_t>(blanks);
}

} // namespace

// Indentation is the one step whose text can grow faster than the list: each
// line's blanks are worked out first, and a text they would take past the
// budget is refused before any is added.
void IndentAndSpace(LineList& lines)
{
    std::vector<std::uint32_t> blanks(lines.size(), 0);
    std::vector<std::uint32_t> spacing(lines.size(), 0);
    std::size_t cost = TextCost(lines);
    int width = INDENT_STEP;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (StartsWith(line, "DEFINE") || StartsWith(line, "NAME") || StartsWith(line, "Author") ||
            StartsWith(line, "LABEL") || StartsWith(line, "-"))
            width = INDENT_STEP;
        else
            blanks[i] = IndentOf(line, width);
        if (StartsWith(line, "DEFINE") || StartsWith(line, "LABEL"))
            spacing[i] = 1;
        cost += blanks[i] + spacing[i] * LINE_COST;
    }
    CheckTextCost(cost);
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (blanks[i] > 0)
            lines[i].insert(0, blanks[i], ' ');
    InsertBefore(lines, spacing, [](std::string_view) { return std::string(); });
}

// The text is weighed after every step, since steps 1, 2, 3 and 7 add lines.
void TidyLines(LineList& lines)
{
    for (const TidyStep step : TIDY_STEPS) {
        step(lines);
        CheckTextCost(TextCost(lines));
    }
}
