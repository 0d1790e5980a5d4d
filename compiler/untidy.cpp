#include "compiler/untidy.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "common/hex.h"
#include "common/quoted.h"
#include "compiler/line_diff.h"
#include "decompiler/tidy/tidy_rules.h"

namespace {

using namespace object_layout;

constexpr std::string_view LABEL_NAME_START = "Label";
constexpr std::array<BlockKind, 2> ROUTINE_KINDS = {BlockKind::Action, BlockKind::Hits};

// One line of a tidied routine, or one line it hides.
// Kept small: a routine has one for each line and each line it hides.
struct Entry {
    enum class Kind : std::uint8_t { Code, If, Else, Goto, Endif, Label };
    static constexpr std::uint32_t NONE = UINT32_MAX;

    Kind kind = Kind::Code;
    bool kept = false;
    bool bareIf = false;             // "IF HITBY" alone: an IF without a branch
    std::uint32_t line = 0;          // of the text compiled
    std::uint32_t direct = NONE;     // of code kept: the reference's direct line
    std::uint32_t codes = NONE;      // of code written anew: its codes among the reader's
    std::uint32_t shownAs = NONE;    // kept: the reference's tidied line that shows it
    std::uint32_t origin = AT_END;   // kept: where the tidy pass made it (tidy_lines.h)
    std::string_view label;          // of a Goto or a Label

    bool IsCode() const { return kind != Kind::Endif && kind != Kind::Label; }
    bool HasDirect() const { return direct != NONE; }
};

// By the first letter first: most lines are plain statements.
Entry::Kind KindOf(std::string_view text)
{
    switch (text.empty() ? '\0' : text.front()) {
    case 'E':
        return text == "ENDIF" ? Entry::Kind::Endif : text == "ELSE" ? Entry::Kind::Else : Entry::Kind::Code;
    case 'L':
        return text.starts_with(LABEL_PREFIX) ? Entry::Kind::Label : Entry::Kind::Code;
    case 'G':
        return text.starts_with(GOTO_PREFIX) ? Entry::Kind::Goto : Entry::Kind::Code;
    case 'I':
        return text.starts_with("IF ") ? Entry::Kind::If : Entry::Kind::Code;
    default:
        return Entry::Kind::Code;
    }
}

std::string_view NameIn(std::string_view text, Entry::Kind kind)
{
    return text.substr((kind == Entry::Kind::Label ? LABEL_PREFIX : GOTO_PREFIX).size());
}

// Where each IF and ELSE of a routine closes, as the tidy pass counts: an
// IF opens, an ELSE takes its IF's place, an ENDIF closes the last opened,
// and a LABEL finds none open. What closes nowhere closes at the end.
struct Structure {
    static constexpr std::size_t AT_END = SIZE_MAX;
    static constexpr std::size_t OUTSIDE = SIZE_MAX - 1; // an ELSE with no IF open

    std::vector<std::size_t> close;      // by entry: the ENDIF, ELSE or LABEL that closes it
    std::vector<std::size_t> itemsBefore; // by entry: how many code entries come before it
    std::vector<std::pair<std::size_t, std::string>> faults; // by entry

    // The item an IF's branch or an ELSE's jump goes to: the first code
    // after what closes it.
    std::size_t TargetItem(const std::vector<Entry>& entries, std::size_t e) const
    {
        const std::size_t c = close[e];
        if (c == AT_END || c == OUTSIDE)
            return itemsBefore.back();
        return itemsBefore[c] + (entries[c].kind == Entry::Kind::Else ? 1 : 0);
    }
};

Structure ReadStructure(const std::vector<Entry>& entries)
{
    Structure structure;
    structure.close.assign(entries.size(), Structure::AT_END);
    structure.itemsBefore.reserve(entries.size() + 1);
    std::vector<std::size_t> open;
    std::size_t items = 0;
    for (std::size_t e = 0; e < entries.size(); ++e) {
        structure.itemsBefore.push_back(items);
        const Entry& entry = entries[e];
        items += entry.IsCode() ? 1 : 0;
        switch (entry.kind) {
        case Entry::Kind::If:
            open.push_back(e);
            break;
        case Entry::Kind::Else:
            if (open.empty()) {
                structure.close[e] = Structure::OUTSIDE;
                structure.faults.emplace_back(e, "ELSE outside any IF: write the jump as GOTO and a LABEL");
                break;
            }
            structure.close[open.back()] = e;
            open.back() = e;
            break;
        case Entry::Kind::Endif:
            if (open.empty()) {
                structure.faults.emplace_back(e, "ENDIF without an open IF: the decoded text has none here");
                break;
            }
            structure.close[open.back()] = e;
            open.pop_back();
            break;
        case Entry::Kind::Label:
            // The tidy pass closes every IF before a LABEL; a text that has
            // one open there is told so once, its ENDIFs read as written.
            if (!open.empty())
                structure.faults.emplace_back(e, "a LABEL inside an IF block: every IF is closed before a LABEL,"
                                                 " so put its ENDIF before this line");
            break;
        default:
            break;
        }
    }
    structure.itemsBefore.push_back(items);
    for (const std::size_t opened : open)
        structure.faults.emplace_back(opened, entries[opened].kind == Entry::Kind::Else
                                                  ? "this ELSE has no ENDIF: put one where its block ends"
                                                  : "this IF has no ENDIF: put one where its block ends");
    return structure;
}

// The IFs written anew that an ELSE outside any IF may take (see
// TakeSpareIf): each whose ENDIF, and the ENDIFs right after it, come
// before a LABEL. An ELSE after that LABEL takes the nearest above not yet
// taken. Made once for a routine, so that many such ELSEs cost no more than
// one walk each.
class SpareIfs {
public:
    SpareIfs(const std::vector<Entry>& entries, const Structure& structure) : nextLabel_(entries.size() + 1)
    {
        // Backwards: the first entry from each on that is no ENDIF, and
        // the first LABEL after each.
        std::vector<std::size_t> pastEndifs(entries.size() + 1, entries.size());
        nextLabel_[entries.size()] = entries.size();
        for (std::size_t e = entries.size(); e-- > 0;) {
            pastEndifs[e] = entries[e].kind == Entry::Kind::Endif ? pastEndifs[e + 1] : e;
            nextLabel_[e] = e + 1 < entries.size() && entries[e + 1].kind == Entry::Kind::Label ? e + 1
                                                                                              : nextLabel_[e + 1];
        }
        for (std::size_t c = 0; c < entries.size(); ++c) {
            const Entry& entry = entries[c];
            const std::size_t close = structure.close[c];
            if (entry.kind != Entry::Kind::If || entry.kept || entry.bareIf || close >= entries.size() ||
                entries[close].kind != Entry::Kind::Endif)
                continue;
            const std::size_t label = pastEndifs[close + 1];
            if (label < entries.size() && entries[label].kind == Entry::Kind::Label)
                byLabel_.emplace_back(label, c);
        }
        std::ranges::sort(byLabel_);
    }

    // The IF the ELSE at entry e takes, taken; none where none is left.
    // ELSEs come in the order of the text.
    std::optional<std::size_t> Take(std::size_t e)
    {
        for (; next_ < byLabel_.size() && byLabel_[next_].first < e; ++next_)
            open_.insert(byLabel_[next_].second);
        if (open_.empty())
            return std::nullopt;
        const std::size_t c = *open_.rbegin();
        open_.erase(std::prev(open_.end()));
        return c;
    }

    // The first LABEL after entry e, or the end.
    std::size_t NextLabel(std::size_t e) const { return nextLabel_[e]; }

private:
    std::vector<std::pair<std::size_t, std::size_t>> byLabel_; // LABEL, IF
    std::size_t next_ = 0;
    std::set<std::size_t> open_; // IFs an ELSE may take
    std::vector<std::size_t> nextLabel_;
};

// A routine as the reference holds it and as the text gives it.
struct RoutinePair {
    int type = 0;
    BlockKind kind = BlockKind::Action;
    const RoutineText* text = nullptr;      // the text's, if it has it
    const RoutineText* reference = nullptr; // the reference's, if it has it
    std::vector<Entry> entries;             // the text's, tidied form
};

class ProgramReader {
public:
    ProgramReader(const ScriptText& text, const Reference& reference, bool eEdition, CompileErrors& errors)
        : text_(text), reference_(reference), eEdition_(eEdition), errors_(errors)
    {
    }

    Program Read()
    {
        program_.author = text_.author;
        program_.authorEdited = !reference_.Given() || text_.author != reference_.Script().author;
        for (int t = 0; t < TYPE_COUNT; ++t) {
            const TypeText& type = text_.types[static_cast<std::size_t>(t)];
            program_.flags[static_cast<std::size_t>(t)] = {type.firstFlags, type.secondFlags, type.userFlags};
            for (const BlockKind kind : ROUTINE_KINDS) {
                RoutinePair pair{t, kind, FindRoutine(type, kind),
                                 FindRoutine(reference_.Script().types[static_cast<std::size_t>(t)], kind), {}};
                if (pair.text || pair.reference)
                    pairs_.push_back(pair);
            }
        }
        for (RoutinePair& pair : pairs_) {
            Routine& routine = program_.routines.emplace_back();
            routine.type = pair.type;
            routine.kind = pair.kind;
            routine.headingLine = pair.text ? pair.text->headingLine : 0;
            routine.removed = pair.text == nullptr;
            if (const auto span = reference_.SpanOf(pair.type, pair.kind)) {
                routine.start = span->start;
                routine.end = span->end;
            }
        }
        PlaceNewRoutines();
        if (text_.form == ScriptForm::Direct)
            ReadDirect();
        else
            ReadTidied();
        if (moreChances_ > 0)
            program_.warnings[*chanceWarning_].reason +=
                " (and " + std::to_string(moreChances_) + (moreChances_ == 1 ? " more chance" : " more chances") +
                " likewise)";
        std::ranges::sort(program_.editedLines);
        std::ranges::sort(program_.unnamedLabels);
        return std::move(program_);
    }

private:
    // A routine the reference has not goes in before the next that it has,
    // in type order; a hits routine after its own type's action routine.
    void PlaceNewRoutines()
    {
        const std::size_t codeEnd = std::max(reference_.File().size(), CODE_AREA);
        for (std::size_t r = 0; r < program_.routines.size(); ++r) {
            Routine& routine = program_.routines[r];
            if (routine.start)
                continue;
            routine.insertAt = codeEnd;
            if (r > 0 && routine.kind == BlockKind::Hits && program_.routines[r - 1].type == routine.type &&
                program_.routines[r - 1].start) {
                routine.insertAt = program_.routines[r - 1].end;
                continue;
            }
            for (std::size_t later = r + 1; later < program_.routines.size(); ++later) {
                if (program_.routines[later].start) {
                    routine.insertAt = *program_.routines[later].start;
                    break;
                }
            }
        }
    }

    // The reference's code at one of its direct lines, and where it goes.
    const ScannedCode& ScannedAt(std::uint32_t direct) const { return reference_.Direct().code[direct]; }

    // Read once for each direct line: the way back asks of most more than once.
    const Code& ReferenceCode(std::uint32_t direct)
    {
        if (referenceCodes_.empty())
            referenceCodes_.resize(reference_.Direct().code.size());
        std::optional<Code>& code = referenceCodes_[direct];
        if (!code)
            code = ReadCode(ScannedAt(direct), reference_.File(), reference_.LoadBase());
        return *code;
    }

    std::optional<std::uint32_t> ReferenceTarget(std::uint32_t direct) { return TargetOf(ReferenceCode(direct)); }

    // A kept line's item: the reference's code, with where it was.
    void Keep(Item& item, std::uint32_t direct)
    {
        item.kept = ScannedAt(direct);
        item.code = ReferenceCode(direct);
    }

    // A place the text names by an offset, outside the lines laid out.
    Target OffsetTarget(std::uint32_t offset) const
    {
        return reference_.Given() ? Target::Reference(offset) : Target::File(offset);
    }

    static std::vector<std::string_view> Texts(const RoutineText* routine)
    {
        std::vector<std::string_view> texts;
        if (routine)
            for (const TextLine& line : routine->lines)
                texts.push_back(line.text);
        return texts;
    }

    static void MarkEdited(Routine& routine, const std::vector<std::size_t>& pairs, std::size_t referenceLines)
    {
        const std::size_t kept = static_cast<std::size_t>(std::ranges::count_if(
            pairs, [](std::size_t paired) { return paired != UNPAIRED; }));
        routine.edited = routine.edited || routine.removed || !routine.start || kept != referenceLines ||
                         kept != pairs.size();
    }

    // The direct form: every line a statement, kept or read.
    void ReadDirect()
    {
        // The lines an offset names: blocks that share code show it twice.
        std::map<std::uint32_t, std::vector<std::pair<std::size_t, std::size_t>>> named; // routine, item
        std::vector<std::vector<std::optional<std::uint32_t>>> targets(pairs_.size());
        for (std::size_t r = 0; r < pairs_.size(); ++r) {
            const RoutinePair& pair = pairs_[r];
            Routine& routine = program_.routines[r];
            const std::vector<std::string_view> original = Texts(pair.reference), edited = Texts(pair.text);
            const std::vector<std::size_t> paired = PairLines(original, edited);
            MarkEdited(routine, paired, original.size());
            std::vector<std::optional<std::uint32_t>> stated; // by item, its line's offset
            for (std::size_t i = 0; i < edited.size(); ++i) {
                const TextLine& line = pair.text->lines[i];
                const std::optional<OffsetLine> offsetLine = ReadOffsetLine(line.text);
                stated.push_back(offsetLine ? std::optional(offsetLine->offset) : std::nullopt);
                if (offsetLine)
                    named[offsetLine->offset].emplace_back(r, routine.items.size());
                Item& item = routine.items.emplace_back();
                item.line = line.number;
                if (paired[i] != UNPAIRED) {
                    const std::uint32_t direct = reference_.Origin(pair.reference->lines[paired[i]]);
                    Keep(item, direct);
                    targets[r].push_back(ReferenceTarget(direct));
                    continue;
                }
                program_.editedLines.push_back(line.number);
                const std::string_view statement = offsetLine ? offsetLine->statement : line.text;
                StatementReading reading = ReadStatement(statement, ScriptForm::Direct);
                NoteNewLine(line.number, reading);
                if (!TakeRoom(line.number, reading.codes) || Stopped())
                    return;
                item.codes = std::move(reading.codes);
                targets[r].push_back(item.codes.empty() ? std::nullopt : TargetOf(item.codes.front()));
            }
            PreferNewCodes(routine);
            PreferStatedLengths(stated, routine);
        }
        for (std::size_t r = 0; r < pairs_.size(); ++r) {
            Routine& routine = program_.routines[r];
            for (std::size_t i = 0; i < routine.items.size(); ++i) {
                if (!targets[r][i])
                    continue;
                const auto found = named.find(*targets[r][i]);
                if (found == named.end()) {
                    routine.items[i].target = OffsetTarget(*targets[r][i]);
                    continue;
                }
                // The line of its own routine, where there is one.
                const auto own = std::ranges::find(found->second, r, &std::pair<std::size_t, std::size_t>::first);
                const auto& [toRoutine, toItem] = own != found->second.end() ? *own : found->second.front();
                routine.items[i].target = Target::Item(toRoutine, toItem);
            }
        }
    }

    // A direct text's offsets say how long each line's code is: where two
    // lines in a row give theirs, the code of that length comes first.
    static void PreferStatedLengths(const std::vector<std::optional<std::uint32_t>>& stated, Routine& routine)
    {
        for (std::size_t i = 0; i + 1 < routine.items.size(); ++i) {
            const std::optional<std::uint32_t> here = stated[i], next = stated[i + 1];
            if (!routine.items[i].IsNew() || routine.items[i].codes.empty() || !here || !next || *next <= *here)
                continue;
            Item& item = routine.items[i];
            std::stable_partition(item.codes.begin(), item.codes.end(),
                                  [&](const Code& code) { return CodeLength(code) == *next - *here; });
            item.code = item.codes.front();
        }
    }

    // New statements take the code a compiler of the kit would write: the
    // last of its routine a jump where it has the choice (a tail call).
    void PreferNewCodes(Routine& routine) const
    {
        for (std::size_t i = 0; i < routine.items.size(); ++i) {
            Item& item = routine.items[i];
            if (!item.IsNew())
                continue;
            PreferCodes(item.codes, eEdition_, i + 1 == routine.items.size());
            if (!item.codes.empty())
                item.code = item.codes.front();
        }
    }

    // The tidied form.

    // The reference's routine as entries: its tidied lines, and between
    // them the direct lines they hide, each going with the tidied line after
    // it (`attached`, the number of that line, or the line count for the end).
    std::vector<Entry> ReferenceEntries(const RoutinePair& pair, std::vector<std::size_t>& attached) const
    {
        std::vector<Entry> entries;
        if (!pair.reference)
            return entries;
        static const std::vector<std::uint32_t> NONE;
        const DirectRoutine* routine = reference_.DirectRoutineOf(pair.type, pair.kind);
        const std::vector<std::uint32_t>& direct = routine ? routine->lines : NONE;
        std::size_t next = 0;
        const auto hideUpTo = [&](std::uint32_t origin, std::size_t line) {
            for (; next < direct.size() && direct[next] < origin; ++next) {
                Entry& hidden = entries.emplace_back();
                hidden.kept = true;
                hidden.direct = direct[next];
                attached.push_back(line);
            }
        };
        for (std::size_t j = 0; j < pair.reference->lines.size(); ++j) {
            const TextLine& line = pair.reference->lines[j];
            const std::uint32_t origin = reference_.Origin(line);
            hideUpTo(origin, j);
            Entry& entry = entries.emplace_back();
            entry.kind = KindOf(line.text);
            entry.kept = true;
            if (entry.kind == Entry::Kind::Label || entry.kind == Entry::Kind::Goto)
                entry.label = NameIn(line.text, entry.kind);
            entry.bareIf = line.text == BARE_HITBY;
            entry.shownAs = j;
            entry.origin = origin;
            if (entry.IsCode()) {
                if (origin >= reference_.Direct().code.size() || ScannedAt(origin).row == ScannedCode::NOT_CODE)
                    throw std::logic_error("a tidied statement that no direct code line gave");
                entry.direct = origin;
                if (next < direct.size() && direct[next] == origin)
                    ++next;
            }
            attached.push_back(j);
        }
        hideUpTo(AT_END, pair.reference->lines.size());
        return entries;
    }

    void ReadTidied()
    {
        for (const TypeText& type : text_.types)
            for (const RoutineText& routine : type.routines)
                for (const TextLine& line : routine.lines)
                    if (line.text.starts_with(GOTO_PREFIX))
                        namedLabels_.insert(line.text.substr(GOTO_PREFIX.size()));
        // The reference's routines first, for the places of its labels and
        // for which of its branches and jumps its text shows.
        std::vector<std::vector<Entry>> referenceEntries(pairs_.size());
        std::vector<std::vector<std::size_t>> attached(pairs_.size());
        for (std::size_t r = 0; r < pairs_.size(); ++r)
            referenceEntries[r] = ReferenceEntries(pairs_[r], attached[r]);
        FindShownTargets(referenceEntries);
        for (std::size_t r = 0; r < pairs_.size() && !Stopped(); ++r)
            pairs_[r].entries = TextEntries(r, referenceEntries[r], attached[r]);
        if (Stopped())
            return;
        const std::map<std::string_view, Target> labels = TextLabels();
        for (std::size_t r = 0; r < pairs_.size(); ++r)
            MakeItems(r, labels);
    }

    // A branch or jump of the reference whose target is where its text's
    // structure or label puts it: the text shows where it goes, and an
    // edit of the text moves it.
    void FindShownTargets(const std::vector<std::vector<Entry>>& referenceEntries)
    {
        std::map<std::string_view, std::size_t> labels;
        std::vector<Structure> structures;
        std::vector<std::vector<std::size_t>> offsets(referenceEntries.size()); // of each routine's items
        // Where an item of the reference's routine r stands, or its end.
        const auto position = [&](std::size_t r, std::size_t item) {
            return item < offsets[r].size() ? offsets[r][item] : program_.routines[r].end;
        };
        inheritedFaults_.resize(referenceEntries.size());
        for (std::size_t r = 0; r < referenceEntries.size(); ++r) {
            structures.push_back(ReadStructure(referenceEntries[r]));
            for (const auto& [e, fault] : structures.back().faults)
                inheritedFaults_[r].push_back(referenceEntries[r][e].shownAs);
            std::ranges::sort(inheritedFaults_[r]);
            for (const Entry& entry : referenceEntries[r])
                if (entry.IsCode())
                    offsets[r].push_back(ScannedAt(entry.direct).offset);
            for (std::size_t e = 0; e < referenceEntries[r].size(); ++e)
                if (referenceEntries[r][e].kind == Entry::Kind::Label)
                    labels.try_emplace(referenceEntries[r][e].label, position(r, structures[r].itemsBefore[e]));
        }
        for (const TextLine& label : reference_.Script().trailingLabels)
            if (const auto offset = NamedOffset(label.text.substr(LABEL_PREFIX.size())))
                labels.try_emplace(label.text.substr(LABEL_PREFIX.size()), *offset);
        for (std::size_t r = 0; r < referenceEntries.size(); ++r) {
            const std::vector<Entry>& entries = referenceEntries[r];
            for (std::size_t e = 0; e < entries.size(); ++e) {
                const Entry& entry = entries[e];
                if (!entry.HasDirect())
                    continue;
                const std::optional<std::uint32_t> target = ReferenceTarget(entry.direct);
                std::optional<std::size_t> shown;
                if (entry.kind == Entry::Kind::Goto) {
                    if (const auto found = labels.find(entry.label); found != labels.end())
                        shown = found->second;
                } else if ((entry.kind == Entry::Kind::If || entry.kind == Entry::Kind::Else) &&
                           structures[r].close[e] != Structure::OUTSIDE) {
                    shown = position(r, structures[r].TargetItem(entries, e));
                }
                if (target && shown && *shown == *target)
                    shownTargets_.push_back(entry.direct);
            }
        }
        std::ranges::sort(shownTargets_);
    }

    bool TargetShown(std::uint32_t direct) const { return std::ranges::binary_search(shownTargets_, direct); }

    // The text's routine as entries: each line paired with the reference's
    // keeps its entry, and the lines that entry's line hid; each other line
    // is read.
    std::vector<Entry> TextEntries(std::size_t r, std::vector<Entry>& referenceEntries,
                                   const std::vector<std::size_t>& attached)
    {
        const RoutinePair& pair = pairs_[r];
        const std::vector<std::string_view> original = Texts(pair.reference), edited = Texts(pair.text);
        const std::vector<std::size_t> paired = PairLines(original, edited);
        MarkEdited(program_.routines[r], paired, original.size());
        std::vector<Entry> entries;
        entries.reserve(referenceEntries.size() + edited.size());
        std::size_t hidden = 0; // the next reference entry not yet passed
        const auto keep = [&](std::size_t j, std::size_t line) {
            // The reference's entries up to line j: the ones it hides are
            // kept. Each is kept once at most.
            for (; hidden < referenceEntries.size() && attached[hidden] <= j; ++hidden) {
                if (attached[hidden] == j) {
                    referenceEntries[hidden].line = static_cast<std::uint32_t>(line);
                    Push(entries, std::move(referenceEntries[hidden]));
                }
            }
        };
        for (std::size_t i = 0; i < edited.size() && !Stopped(); ++i) {
            const TextLine& line = pair.text->lines[i];
            if (paired[i] != UNPAIRED) {
                keep(paired[i], line.number);
            } else if (IsUnnamedLabel(line.text)) {
                // The tidy pass drops a label that nothing names: it places nothing.
                program_.unnamedLabels.push_back(line.number);
            } else {
                ReadNewLine(line, entries);
            }
        }
        if (pair.text && pair.reference)
            keep(original.size(), pair.text->lines.empty() ? pair.text->headingLine : pair.text->lines.back().number);
        if (entries.size() >= 2)
            Pad(entries, entries.size() - 2);
        return entries;
    }

    bool IsUnnamedLabel(std::string_view text) const
    {
        return text.starts_with(LABEL_PREFIX) && !namedLabels_.contains(text.substr(LABEL_PREFIX.size()));
    }

    // Whether the code before the next entry leaves CONTENTS loaded, as an
    // IF CONTENTS compares it: its load, or another comparison of it.
    bool GivesContents(const std::vector<Entry>& entries) const
    {
        if (entries.empty() || !entries.back().IsCode())
            return false;
        const std::uint8_t row = RowOf(entries.back());
        return LoadsContents(row) || ComparesContents(row);
    }

    // A line that does not read is a fault; one whose text may stand for
    // several codes is told of, its chances once for all (a text written
    // in per cent holds few that are exact).
    void NoteNewLine(std::size_t line, const StatementReading& reading)
    {
        if (reading.codes.empty()) {
            errors_.Add(line, reading.fault);
        } else if (reading.inexactChance && chanceWarning_) {
            ++moreChances_;
        } else if (!reading.inexact.empty()) {
            if (reading.inexactChance)
                chanceWarning_ = program_.warnings.size();
            program_.warnings.push_back({line, reading.inexact});
        }
    }

    // Whether the code written anew still fits in the file, which reaches no
    // further than 0xFFFF or the reference's end: counted in the shortest
    // code of each line, a bound that the layout can only pass, so that a
    // text past it is refused at once, before its further lines cost time
    // and memory.
    bool TakeRoom(std::size_t line, const std::vector<Code>& codes)
    {
        if (codes.empty())
            return true;
        newBytes_ += CodeLength(*std::ranges::min_element(codes, {}, CodeLength));
        const std::size_t room = std::max<std::size_t>(HIGHEST_ADDRESS + 1 - reference_.LoadBase(),
                                                       reference_.File().size());
        if (CODE_AREA + newBytes_ <= room)
            return true;
        errors_.Add(line, "the code would reach past address 0xFFFF, the last a file can hold, by this line");
        outOfRoom_ = true;
        return false;
    }

    // Reading goes no further once the text cannot compile for want of room,
    // or once as many faults are found as are told: the rest would only
    // cost time and memory.
    bool Stopped() const { return outOfRoom_ || errors_.Full(); }

    // An entry written anew, its codes kept apart.
    Entry NewEntry(Entry::Kind kind, std::size_t line, std::vector<Code> codes)
    {
        Entry entry;
        entry.kind = kind;
        entry.line = static_cast<std::uint32_t>(line);
        if (!codes.empty()) {
            entry.codes = static_cast<std::uint32_t>(newCodes_.size());
            newCodes_.push_back(std::move(codes));
        }
        return entry;
    }

    void ReadNewLine(const TextLine& line, std::vector<Entry>& entries)
    {
        program_.editedLines.push_back(line.number);
        const Entry::Kind kind = KindOf(line.text);
        const bool jumps = kind == Entry::Kind::Goto || kind == Entry::Kind::Else;
        if (jumps && !TakeRoom(line.number, {JumpCode()}))
            return;
        Entry entry = NewEntry(kind, line.number, jumps ? std::vector<Code>{JumpCode()} : std::vector<Code>{});
        switch (entry.kind) {
        case Entry::Kind::Label:
        case Entry::Kind::Goto:
            entry.label = NameIn(line.text, entry.kind);
            Push(entries, entry);
            return;
        case Entry::Kind::Else:
        case Entry::Kind::Endif:
            Push(entries, entry);
            return;
        default:
            break;
        }
        StatementReading reading = ReadStatement(line.text, ScriptForm::Tidied);
        NoteNewLine(line.number, reading);
        if (!TakeRoom(line.number, reading.codes))
            return;
        if (reading.codes.empty()) {
            Push(entries, entry); // for the structure: its fault is told already
            return;
        }
        const auto added = [&](Code code) { Push(entries, NewEntry(Entry::Kind::Code, line.number, {code})); };
        if (reading.kind == StatementKind::HitByBranch)
            added(HitByCode());
        else if (reading.kind == StatementKind::Branch && ComparesContents(reading.codes.front().row) &&
                 !GivesContents(entries))
            added(LoadContentsCode());
        Entry read = NewEntry(kind, line.number, std::move(reading.codes));
        read.bareIf = reading.kind == StatementKind::BareIf;
        Push(entries, read);
    }

    std::uint8_t RowOf(const Entry& entry) const
    {
        if (entry.HasDirect())
            return ScannedAt(entry.direct).row;
        return entry.codes == Entry::NONE ? ScannedCode::NOT_CODE : newCodes_[entry.codes].front().row; // a line not read
    }

    // Two bytes that read as nothing where the text needs a place the code
    // would not give (see the header): after entry e, whether it needs them.
    bool NeedsPlace(const std::vector<Entry>& entries, std::size_t e) const
    {
        if (e + 1 >= entries.size())
            return false;
        const Entry& entry = entries[e];
        const Entry& next = entries[e + 1];
        const bool anyNew = !entry.kept || !next.kept;
        const bool joinedHitBy = next.IsCode() && RowOf(next) == HitByCode().row && e + 2 < entries.size() &&
                                 entries[e + 2].kind == Entry::Kind::If;
        return anyNew && ((entry.kind == Entry::Kind::Else && next.kind == Entry::Kind::Endif) ||
                          (entry.kind == Entry::Kind::Label && next.kind == Entry::Kind::Label) ||
                          (entry.kind == Entry::Kind::Label && joinedHitBy));
    }

    // Adds an entry to a routine's, and the two bytes the entry two back
    // turns out to need after it, which count toward the room under the
    // newest entry's line, by which the code has grown so far.
    void Push(std::vector<Entry>& entries, Entry entry)
    {
        entries.push_back(std::move(entry));
        if (entries.size() >= 3)
            Pad(entries, entries.size() - 3);
    }

    void Pad(std::vector<Entry>& entries, std::size_t e)
    {
        if (!NeedsPlace(entries, e) || !TakeRoom(entries.back().line, {LoadContentsCode()}))
            return;
        entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(e) + 1,
                       NewEntry(Entry::Kind::Code, entries[e].line, {LoadContentsCode()}));
    }

    // Where each label of the text stands.
    std::map<std::string_view, Target> TextLabels()
    {
        std::map<std::string_view, Target> labels;
        for (std::size_t r = 0; r < pairs_.size(); ++r) {
            std::size_t items = 0;
            for (const Entry& entry : pairs_[r].entries) {
                if (entry.kind == Entry::Kind::Label && !labels.try_emplace(entry.label, Target::Item(r, items)).second)
                    errors_.Add(entry.line, QuotedLine(std::string(LABEL_PREFIX) + std::string(entry.label)) +
                                                " stands twice: a label names one place");
                items += entry.IsCode() ? 1 : 0;
            }
        }
        // A label after the last code names no line: its name, where it is
        // an offset, is the only record of its place.
        for (const TextLine& label : text_.trailingLabels) {
            const std::string_view name = label.text.substr(LABEL_PREFIX.size());
            if (const auto offset = NamedOffset(name))
                labels.try_emplace(name, OffsetTarget(*offset));
        }
        return labels;
    }

    void MakeItems(std::size_t r, const std::map<std::string_view, Target>& labels)
    {
        std::vector<Entry>& entries = pairs_[r].entries;
        Routine& routine = program_.routines[r];
        const Structure structure = ReadStructure(entries);
        // The ENDIFs the text kept, by the offset of the line the tidy pass
        // put each in before: the place of a branch there.
        std::map<std::uint32_t, std::size_t> endifs;
        for (std::size_t e = entries.size(); e-- > 0;) {
            const Entry& entry = entries[e];
            if (entry.kind == Entry::Kind::Endif && entry.kept && entry.origin < reference_.Direct().code.size() &&
                ScannedAt(entry.origin).row != ScannedCode::NOT_CODE)
                endifs[ScannedAt(entry.origin).offset] = structure.itemsBefore[e];
        }
        std::map<std::size_t, Target> spares; // by entry: targets an ELSE outside any IF needs
        std::optional<SpareIfs> spareIfs;     // made for the first such ELSE
        for (const auto& [e, fault] : structure.faults) {
            const Entry& entry = entries[e];
            if (entry.kept && std::ranges::binary_search(inheritedFaults_[r], entry.shownAs))
                continue; // the reference's text reads so too
            if (entry.kind != Entry::Kind::Else || !TakeSpareIf(r, entries, structure, e, spareIfs, spares))
                errors_.Add(entry.line, fault);
        }
        routine.items.reserve(structure.itemsBefore.back());
        for (std::size_t e = 0; e < entries.size(); ++e) {
            Entry& entry = entries[e];
            if (!entry.IsCode())
                continue;
            Item& item = routine.items.emplace_back();
            item.line = entry.line;
            if (entry.HasDirect())
                Keep(item, entry.direct);
            else if (entry.codes != Entry::NONE)
                item.codes = std::move(newCodes_[entry.codes]);
            const auto spare = spares.find(e);
            item.target =
                spare != spares.end() ? spare->second : ItemTarget(r, entries, structure, e, labels, endifs);
        }
        PreferNewCodes(routine);
    }

    // An ELSE outside any IF comes back only where a branch goes to the
    // code after its jump, from an IF whose ENDIF the tidy pass finds
    // before a LABEL and would close there anyway. The nearest such IF
    // above written anew is taken to branch there, and the ELSE's jump goes
    // to the next LABEL, where every IF is closed, or the routine's end. The
    // text cannot say which IF the ELSE belongs to: the user is told.
    bool TakeSpareIf(std::size_t r, const std::vector<Entry>& entries, const Structure& structure, std::size_t e,
                     std::optional<SpareIfs>& spareIfs, std::map<std::size_t, Target>& spares)
    {
        if (entries[e].kept)
            return true; // its jump keeps its target
        if (!spareIfs)
            spareIfs.emplace(entries, structure);
        const std::optional<std::size_t> c = spareIfs->Take(e);
        if (!c)
            return false;
        spares[*c] = Target::Item(r, structure.itemsBefore[e] + 1);
        spares[e] = Target::Item(r, structure.itemsBefore[spareIfs->NextLabel(e)]);
        program_.warnings.push_back(
            {entries[e].line, "an ELSE outside any IF: it is compiled as the else part of the IF on line " +
                                  std::to_string(entries[*c].line) +
                                  ", which a LABEL closes; the text cannot show which IF it belongs to"});
        return true;
    }

    // Where an entry's branch or jump goes: where the text's structure or
    // label puts it, where the reference's text showed it so. Otherwise
    // where the reference's went: to the place of the ENDIF the tidy pass
    // made there for it, where the text kept one, else to that statement.
    Target ItemTarget(std::size_t r, const std::vector<Entry>& entries, const Structure& structure, std::size_t e,
                      const std::map<std::string_view, Target>& labels,
                      const std::map<std::uint32_t, std::size_t>& endifs)
    {
        const Entry& entry = entries[e];
        const std::optional<std::uint32_t> own = entry.HasDirect() ? ReferenceTarget(entry.direct) : std::nullopt;
        if (own && !TargetShown(entry.direct)) {
            const auto endif = endifs.find(*own);
            const bool branch = entry.kind == Entry::Kind::If || entry.kind == Entry::Kind::Else;
            return branch && endif != endifs.end() ? Target::Item(r, endif->second) : Target::Reference(*own);
        }
        switch (entry.kind) {
        case Entry::Kind::If:
            return entry.bareIf ? Target{} : Target::Item(r, structure.TargetItem(entries, e));
        case Entry::Kind::Else:
            return Target::Item(r, structure.TargetItem(entries, e));
        case Entry::Kind::Goto:
            if (const auto found = labels.find(entry.label); found != labels.end())
                return found->second;
            errors_.Add(entry.line, QuotedLine(std::string(GOTO_PREFIX).append(entry.label)) + " names no " +
                                        QuotedLine(std::string(LABEL_PREFIX).append(entry.label)) + " in the text");
            return {};
        default:
            return own ? Target::Reference(*own) : Target{};
        }
    }

    const ScriptText& text_;
    const Reference& reference_;
    const bool eEdition_;
    CompileErrors& errors_;
    Program program_;
    std::vector<RoutinePair> pairs_;
    std::vector<std::optional<Code>> referenceCodes_; // by direct line, as read
    std::vector<std::vector<Code>> newCodes_;         // of the entries written anew
    std::size_t newBytes_ = 0; // the least the code written anew takes
    bool outOfRoom_ = false;
    std::optional<std::size_t> chanceWarning_; // among the warnings
    std::size_t moreChances_ = 0;
    std::vector<std::uint32_t> shownTargets_; // direct lines of the reference
    std::unordered_set<std::string_view> namedLabels_; // by the text's GOTOs
    // By routine, the reference's tidied lines whose structure is already
    // at fault there (as at the end of the text, where the tidy pass closes
    // the IFs before the last line), which the text may keep.
    std::vector<std::vector<std::size_t>> inheritedFaults_;
};

} // namespace

Program ReadProgram(const ScriptText& text, const Reference& reference, bool eEdition, CompileErrors& errors)
{
    return ProgramReader(text, reference, eEdition, errors).Read();
}

std::optional<std::uint32_t> NamedOffset(std::string_view name)
{
    constexpr std::size_t FEWEST_DIGITS = 4;
    if (!name.starts_with(LABEL_NAME_START) || name.size() < LABEL_NAME_START.size() + FEWEST_DIGITS)
        return std::nullopt;
    return ReadUpperHex(name.substr(LABEL_NAME_START.size()));
}
