#include "compiler/untidy.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/hex.h"
#include "common/quoted.h"
#include "compiler/line_diff.h"
#include "compiler/structure.h"
#include "decompiler/tidy/tidy_rules.h"

namespace {

using namespace object_layout;
using Kind = Entry::Kind;

constexpr std::string_view LABEL_NAME_START = "Label";
constexpr std::array<BlockKind, 2> ROUTINE_KINDS = {BlockKind::Action, BlockKind::Hits};

// By the first letter first: most lines are plain statements.
Kind KindOf(std::string_view text)
{
    switch (text.empty() ? '\0' : text.front()) {
    case 'E':
        return text == "ENDIF" ? Kind::Endif : text == "ELSE" ? Kind::Else : Kind::Code;
    case 'L':
        return text.starts_with(LABEL_PREFIX) ? Kind::Label : Kind::Code;
    case 'G':
        return text.starts_with(GOTO_PREFIX) ? Kind::Goto : Kind::Code;
    case 'I':
        return text.starts_with("IF ") ? Kind::If : Kind::Code;
    default:
        return Kind::Code;
    }
}

// What a code does next, as an entry: a branch is an IF, a jump a GOTO.
Kind KindOfCode(const Code& code)
{
    return IsBranch(code.row) ? Kind::If : TargetOf(code) ? Kind::Goto : Kind::Code;
}

std::string_view NameIn(std::string_view text, Kind kind)
{
    return text.substr((kind == Kind::Label ? LABEL_PREFIX : GOTO_PREFIX).size());
}

// A routine as the text gives it and as the reference holds it.
struct RoutinePair {
    int type = 0;
    BlockKind kind = BlockKind::Action;
    const RoutineText* text = nullptr;      // the text's, if it has it
    const RoutineText* reference = nullptr; // the reference's, if it has it
};

// A line of the text paired with a line of the reference, of a routine of
// the same type: its lines may go from the hits routine to the action
// when the DEFINE HITS between them goes.
struct Paired {
    static constexpr std::size_t NONE = SIZE_MAX;
    std::size_t routine = NONE;
    std::size_t line = 0;
};

// The reference's tidied routine as entries: its lines, and between them
// the direct lines they hide, each going with the line after it.
struct ReferenceRoutine {
    std::vector<Entry> entries;
    std::vector<std::uint32_t> attached; // by entry: its line's number among the routine's, the count after the last
    std::vector<bool> faulty;            // by entry: the reference's own structure is at fault there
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
                                 FindRoutine(reference_.Script().types[static_cast<std::size_t>(t)], kind)};
                if (pair.text || pair.reference)
                    pairs_.push_back(pair);
            }
        }
        for (const RoutinePair& pair : pairs_) {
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
        const std::vector<std::vector<Paired>> paired = PairTypes();
        if (AsLoaded()) {
            program_.asLoaded = true;
            return std::move(program_);
        }
        if (text_.form == ScriptForm::Direct)
            ReadDirect(paired);
        else
            ReadTidied(paired);
        if (Stopped())
            return std::move(program_);
        RemoveEmptiedRoutines();
        if (moreChances_ > 0)
            program_.warnings[*chanceWarning_].reason +=
                " (and " + std::to_string(moreChances_) + (moreChances_ == 1 ? " more chance" : " more chances") +
                " likewise)";
        if (!std::ranges::is_sorted(program_.editedLines))
            std::ranges::sort(program_.editedLines);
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

    // Whether the text is its reference's, left as it was: every routine,
    // the author and the flags. The reference is then the file compiled.
    bool AsLoaded() const
    {
        return reference_.Given() && !program_.authorEdited && FlagsChanged(program_, reference_.File()).empty() &&
               std::ranges::none_of(program_.routines, &Routine::edited);
    }

    // A heading with no statement under it names no code: the header says
    // so with 0, and onto a reference that had code there the routine is
    // taken out. A routine the reference holds as empty keeps its address.
    // Where a jump the text keeps goes into the code taken out, the code
    // stays, for that jump, and the header names it no more.
    void RemoveEmptiedRoutines()
    {
        for (std::size_t r = 0; r < program_.routines.size(); ++r) {
            Routine& routine = program_.routines[r];
            if (routine.removed || routine.HasCode() || (routine.start && !routine.edited))
                continue;
            routine.edited = routine.start.has_value();
            const std::optional<std::size_t> jumpIn = routine.start ? JumpInto(*routine.start, routine.end) : std::nullopt;
            if (!jumpIn) {
                routine.removed = true;
                continue;
            }
            routine.headerless = true;
            for (const std::uint32_t direct : reference_.DirectRoutineOf(routine.type, routine.kind)->lines) {
                Entry& entry = routine.entries.emplace_back(Kept(direct, Kind::Code, routine.headingLine));
                entry.kind = KindOfCode(entry.code);
                entry.keepsTarget = TargetOf(entry.code).has_value();
                if (entry.keepsTarget)
                    entry.target = Target::Reference(*TargetOf(entry.code));
            }
            program_.warnings.push_back({routine.headingLine, RoutineName(routine.type, routine.kind) +
                                                                  " has no statement and is taken out of the header,"
                                                                  " but its code stays: the jump of line " +
                                                                  std::to_string(*jumpIn) + " goes into it"});
        }
    }

    // The line of a jump the text keeps into the reference's bytes [start, end).
    std::optional<std::size_t> JumpInto(std::size_t start, std::size_t end) const
    {
        for (const Routine& routine : program_.routines)
            for (const Entry& entry : routine.entries)
                if (entry.target.kind == Target::Kind::Reference && entry.target.offset >= start &&
                    entry.target.offset < end)
                    return entry.line;
        return std::nullopt;
    }

    const ScannedCode& ScannedAt(std::uint32_t direct) const { return reference_.Direct().code[direct]; }

    // A kept line's entry: the reference's code, with where it was.
    Entry Kept(std::uint32_t direct, Kind kind, std::size_t line) const
    {
        Entry entry;
        entry.kind = kind;
        entry.line = static_cast<std::uint32_t>(line);
        entry.kept = ScannedAt(direct);
        entry.code = ReadCode(*entry.kept, reference_.File(), reference_.LoadBase());
        return entry;
    }

    // Each routine's lines paired with the reference's, type by type: the
    // routines of a type in a row, as a decoded text has them.
    std::vector<std::vector<Paired>> PairTypes()
    {
        std::vector<std::vector<Paired>> paired(pairs_.size());
        for (std::size_t first = 0, last = 0; first < pairs_.size(); first = last) {
            while (last < pairs_.size() && pairs_[last].type == pairs_[first].type)
                ++last;
            std::vector<std::string_view> original, edited;
            std::vector<Paired> from;
            for (std::size_t r = first; r < last; ++r) {
                for (std::size_t j = 0; pairs_[r].reference && j < pairs_[r].reference->lines.size(); ++j) {
                    original.push_back(pairs_[r].reference->lines[j].text);
                    from.push_back({r, j});
                }
                for (std::size_t i = 0; pairs_[r].text && i < pairs_[r].text->lines.size(); ++i)
                    edited.push_back(pairs_[r].text->lines[i].text);
            }
            const std::vector<std::size_t> pairs = PairLines(original, edited);
            for (std::size_t r = first, k = 0; r < last; ++r)
                for (std::size_t i = 0; pairs_[r].text && i < pairs_[r].text->lines.size(); ++i, ++k)
                    paired[r].push_back(pairs[k] != UNPAIRED ? from[pairs[k]] : Paired{});
            for (std::size_t r = first; r < last; ++r)
                MarkEdited(r, paired[r]);
        }
        return paired;
    }

    // A routine is left as it was when each of its lines is one of its
    // reference's, in order, and none is missing.
    void MarkEdited(std::size_t r, const std::vector<Paired>& paired)
    {
        Routine& routine = program_.routines[r];
        const std::size_t referenceLines = pairs_[r].reference ? pairs_[r].reference->lines.size() : 0;
        const bool asItWas = paired.size() == referenceLines && std::ranges::all_of(paired, [r](const Paired& line) {
                                 return line.routine == r;
                             });
        routine.edited = routine.removed || !routine.start || !asItWas;
    }

    // A place outside the code laid out: the header, or an address the
    // file does not reach (the run-time's own routines). It stays.
    bool OutsideCode(std::uint32_t offset) const
    {
        const std::uint32_t address = offset + reference_.LoadBase(); // modulo 2^32, as the decoder writes it
        return address < reference_.LoadBase() + CODE_AREA || address > HIGHEST_ADDRESS;
    }

    void FaultNoLine(std::size_t line, std::uint32_t offset)
    {
        errors_.Add(line, "0x" + Hex(offset, 4) + " is no line of the text; point the jump at a line that is");
    }

    // The direct form: every line a statement, kept or read; its offset
    // names it.
    void ReadDirect(const std::vector<std::vector<Paired>>& paired)
    {
        std::vector<std::vector<std::optional<std::uint32_t>>> stated(pairs_.size()); // by entry, its line's offset
        for (std::size_t r = 0; r < pairs_.size() && !Stopped(); ++r) {
            Routine& routine = program_.routines[r];
            for (std::size_t i = 0; i < paired[r].size(); ++i) {
                const TextLine& line = pairs_[r].text->lines[i];
                const std::optional<OffsetLine> offsetLine = ReadOffsetLine(line.text);
                stated[r].push_back(offsetLine ? std::optional(offsetLine->offset) : std::nullopt);
                if (const Paired& from = paired[r][i]; from.routine != Paired::NONE) {
                    const std::uint32_t direct = reference_.Origin(pairs_[from.routine].reference->lines[from.line]);
                    routine.entries.push_back(Kept(direct, Kind::Code, line.number));
                    routine.entries.back().kind = KindOfCode(routine.entries.back().code);
                    continue;
                }
                program_.editedLines.push_back(line.number);
                const StatementReading& reading = Reading(offsetLine ? offsetLine->statement : line.text);
                NoteNewLine(line.number, reading);
                if (!TakeRoom(line.number, reading.codes))
                    return;
                Entry& entry = routine.entries.emplace_back();
                entry.line = static_cast<std::uint32_t>(line.number);
                entry.kind = reading.kind == StatementKind::Branch ? Kind::If
                             : reading.kind == StatementKind::Jump ? Kind::Goto
                                                                   : Kind::Code;
                entry.codes = reading.codes;
            }
            PreferNewCodes(routine);
            PreferStatedLengths(stated[r], routine);
        }
        if (!Stopped())
            AimDirectJumps(stated);
    }

    // A direct text's offsets say how long each line's code is: where two
    // lines in a row give theirs, the code of that length comes first.
    static void PreferStatedLengths(const std::vector<std::optional<std::uint32_t>>& stated, Routine& routine)
    {
        for (std::size_t e = 0; e + 1 < routine.entries.size(); ++e) {
            Entry& entry = routine.entries[e];
            const std::optional<std::uint32_t> here = stated[e], next = stated[e + 1];
            if (!entry.IsNew() || entry.codes.empty() || !here || !next || *next <= *here)
                continue;
            std::stable_partition(entry.codes.begin(), entry.codes.end(),
                                  [&](const Code& code) { return CodeLength(code) == *next - *here; });
            entry.code = entry.codes.front();
        }
    }

    // Each branch and jump goes to the line its offset names, of its own
    // routine where there is one, or to the end of the routine whose last
    // line ends there, unless a line of the reference that the text dropped
    // stood there.
    void AimDirectJumps(const std::vector<std::vector<std::optional<std::uint32_t>>>& stated)
    {
        std::map<std::uint32_t, std::vector<Target>> lines, ends;
        for (std::size_t r = 0; r < pairs_.size(); ++r) {
            const std::vector<Entry>& entries = program_.routines[r].entries;
            for (std::size_t e = 0; e < entries.size(); ++e)
                if (stated[r][e])
                    lines[*stated[r][e]].push_back(Target::At(r, e));
            if (!entries.empty() && stated[r].back())
                ends[*stated[r].back() + static_cast<std::uint32_t>(CodeLength(entries.back().code))].push_back(
                    Target::At(r, entries.size()));
        }
        std::vector<std::uint32_t> referenceLines; // the offsets of the reference's code lines, sorted
        for (const ScannedCode& code : reference_.Direct().code)
            if (code.row != ScannedCode::NOT_CODE)
                referenceLines.push_back(code.offset);
        std::ranges::sort(referenceLines);
        for (std::size_t r = 0; r < pairs_.size(); ++r) {
            for (Entry& entry : program_.routines[r].entries) {
                const std::optional<std::uint32_t> offset = TargetOf(entry.code);
                if (!offset)
                    continue;
                const auto named = [&](const std::map<std::uint32_t, std::vector<Target>>& places) {
                    const auto found = places.find(*offset);
                    if (found == places.end())
                        return false;
                    const auto own = std::ranges::find(found->second, r, &Target::routine);
                    entry.target = own != found->second.end() ? *own : found->second.front();
                    return true;
                };
                const bool gone = std::ranges::binary_search(referenceLines, *offset);
                if (named(lines) || (!gone && named(ends)))
                    continue;
                if (!gone && OutsideCode(*offset))
                    entry.target = Target::File(*offset);
                else if (!gone && entry.kept)
                    entry.target = Target::Reference(*offset);
                else
                    FaultNoLine(entry.line, *offset);
            }
        }
    }

    // New statements take the code a compiler of the kit would write: the
    // last of its routine a jump where it has the choice (a tail call).
    void PreferNewCodes(Routine& routine) const
    {
        std::size_t last = routine.entries.size();
        while (last > 0 && !routine.entries[last - 1].IsCode())
            --last;
        for (std::size_t e = 0; e < routine.entries.size(); ++e) {
            Entry& entry = routine.entries[e];
            if (!entry.IsNew() || entry.codes.empty())
                continue;
            PreferCodes(entry.codes, eEdition_, e + 1 == last);
            entry.code = entry.codes.front();
        }
    }

    // The tidied form.

    std::vector<ReferenceRoutine> ReferenceRoutines() const
    {
        std::vector<ReferenceRoutine> routines(pairs_.size());
        for (std::size_t r = 0; r < pairs_.size(); ++r)
            if (pairs_[r].reference)
                routines[r] = ReferenceEntries(pairs_[r]);
        return routines;
    }

    ReferenceRoutine ReferenceEntries(const RoutinePair& pair) const
    {
        ReferenceRoutine routine;
        static const std::vector<std::uint32_t> NO_LINES;
        const DirectRoutine* directRoutine = reference_.DirectRoutineOf(pair.type, pair.kind);
        const std::vector<std::uint32_t>& direct = directRoutine ? directRoutine->lines : NO_LINES;
        std::size_t next = 0;
        const auto hideUpTo = [&](std::uint32_t origin, std::size_t line) {
            for (; next < direct.size() && direct[next] < origin; ++next) {
                routine.entries.push_back(Kept(direct[next], Kind::Code, 0));
                routine.attached.push_back(static_cast<std::uint32_t>(line));
            }
        };
        for (std::size_t j = 0; j < pair.reference->lines.size(); ++j) {
            const TextLine& line = pair.reference->lines[j];
            const std::uint32_t origin = reference_.Origin(line);
            hideUpTo(origin, j);
            const Kind kind = KindOf(line.text);
            Entry entry;
            entry.kind = kind;
            if (entry.IsCode()) {
                if (origin >= reference_.Direct().code.size() || ScannedAt(origin).row == ScannedCode::NOT_CODE)
                    throw std::logic_error("a tidied statement that no direct code line gave");
                entry = Kept(origin, kind, 0);
                if (next < direct.size() && direct[next] == origin)
                    ++next;
            }
            if (kind == Kind::Label || kind == Kind::Goto)
                entry.label = NameIn(line.text, kind);
            if (kind == Kind::Endif && origin < reference_.Direct().code.size() &&
                ScannedAt(origin).row != ScannedCode::NOT_CODE)
                entry.madeFor = ScannedAt(origin).offset;
            entry.bareIf = line.text == BARE_HITBY;
            routine.entries.push_back(entry);
            routine.attached.push_back(static_cast<std::uint32_t>(j));
        }
        hideUpTo(AT_END, pair.reference->lines.size());
        routine.faulty.assign(routine.entries.size(), false);
        return routine;
    }

    // Where each entry of a reference routine stands: the offset of the
    // first code at or after it, or the routine's end.
    static std::vector<std::uint32_t> Places(const std::vector<Entry>& entries, std::size_t end)
    {
        std::vector<std::uint32_t> places(entries.size() + 1);
        places.back() = static_cast<std::uint32_t>(end);
        for (std::size_t e = entries.size(); e-- > 0;)
            places[e] = entries[e].kept ? entries[e].kept->offset : places[e + 1];
        return places;
    }

    // Where the reference's labels stand.
    std::map<std::string_view, std::uint32_t> ReferenceLabels(const std::vector<ReferenceRoutine>& routines) const
    {
        std::map<std::string_view, std::uint32_t> labels;
        for (std::size_t r = 0; r < routines.size(); ++r) {
            const std::vector<std::uint32_t> places = Places(routines[r].entries, program_.routines[r].end);
            for (std::size_t e = 0; e < routines[r].entries.size(); ++e)
                if (routines[r].entries[e].kind == Kind::Label)
                    labels.try_emplace(routines[r].entries[e].label, places[e]);
        }
        for (const TextLine& label : reference_.Script().trailingLabels)
            if (const auto offset = NamedOffset(label.text.substr(LABEL_PREFIX.size())))
                labels.try_emplace(label.text.substr(LABEL_PREFIX.size()), *offset);
        return labels;
    }

    // Marks the branches and jumps of a reference routine whose text does
    // not show where they go: their IF, ELSE or GOTO would put them
    // elsewhere. A routine the text leaves as it is keeps its branches'
    // places (its structure is the reference's); a GOTO follows its label,
    // wherever the text now has it, where the label showed its place.
    void MarkHiddenTargets(ReferenceRoutine& routine, std::size_t r, bool edited,
                           const std::map<std::string_view, std::uint32_t>& labels) const
    {
        std::vector<Entry>& entries = routine.entries;
        const std::vector<std::uint32_t> places = Places(entries, program_.routines[r].end);
        const Structure structure = edited ? ReadStructure(entries) : Structure{};
        for (const auto& [e, fault] : structure.faults)
            routine.faulty[e] = true;
        for (std::size_t e = 0; e < entries.size(); ++e) {
            Entry& entry = entries[e];
            const std::optional<std::uint32_t> own = entry.IsCode() ? TargetOf(entry.code) : std::nullopt;
            if (!own)
                continue;
            std::optional<std::uint32_t> shown;
            if (entry.kind == Kind::Goto) {
                if (const auto label = labels.find(entry.label); label != labels.end())
                    shown = label->second;
            } else if (edited && (entry.kind == Kind::If || entry.kind == Kind::Else) &&
                       structure.target[e] != Structure::NONE) {
                shown = places[structure.target[e]];
            }
            entry.keepsTarget = shown != own;
        }
    }

    void ReadTidied(const std::vector<std::vector<Paired>>& paired)
    {
        std::vector<ReferenceRoutine> referenceRoutines = ReferenceRoutines();
        const std::map<std::string_view, std::uint32_t> referenceLabels = ReferenceLabels(referenceRoutines);
        std::vector<std::vector<bool>> inherited(pairs_.size()); // by routine and entry: a fault the reference has
        for (std::size_t r = 0; r < pairs_.size(); ++r)
            MarkHiddenTargets(referenceRoutines[r], r, program_.routines[r].edited, referenceLabels);
        std::vector<std::size_t> next(pairs_.size(), 0); // by routine, its first reference entry not yet passed
        for (std::size_t r = 0; r < pairs_.size() && !Stopped(); ++r)
            TextEntries(r, paired[r], referenceRoutines, next, inherited[r]);
        if (Stopped())
            return;
        for (Routine& routine : program_.routines)
            PreferNewCodes(routine);
        const std::map<std::string_view, Target> labels = TextLabels();
        for (std::size_t r = 0; r < pairs_.size(); ++r)
            AimTidied(r, labels, inherited[r]);
    }

    // The text's routine as entries: each line paired with the reference's
    // keeps its entry, and the entries that line hid; each other line is
    // read.
    void TextEntries(std::size_t r, const std::vector<Paired>& paired, std::vector<ReferenceRoutine>& references,
                     std::vector<std::size_t>& next, std::vector<bool>& inherited)
    {
        const RoutinePair& pair = pairs_[r];
        std::vector<Entry>& entries = program_.routines[r].entries;
        entries.reserve(paired.size() + references[r].entries.size());
        // The reference's entries that go with line j of its routine from,
        // which the text's line keeps: its names are read from the text's
        // line, which outlives the reference's.
        const auto keep = [&](std::size_t from, std::size_t j, const TextLine& line) {
            ReferenceRoutine& reference = references[from];
            for (std::size_t& k = next[from]; k < reference.entries.size() && reference.attached[k] <= j; ++k) {
                if (reference.attached[k] != j)
                    continue;
                reference.entries[k].line = static_cast<std::uint32_t>(line.number);
                if (!reference.entries[k].label.empty())
                    reference.entries[k].label = NameIn(line.text, reference.entries[k].kind);
                entries.push_back(std::move(reference.entries[k]));
                inherited.resize(entries.size(), false);
                inherited.back() = reference.faulty[k];
            }
        };
        for (std::size_t i = 0; i < paired.size() && !Stopped(); ++i) {
            const TextLine& line = pair.text->lines[i];
            if (paired[i].routine != Paired::NONE)
                keep(paired[i].routine, paired[i].line, line);
            else
                ReadNewLine(line, entries);
        }
        if (pair.text && pair.reference)
            keep(r, pair.reference->lines.size(),
                 pair.text->lines.empty() ? TextLine{pair.text->headingLine, {}} : pair.text->lines.back());
        inherited.resize(entries.size(), false);
    }

    // Whether the code before the next entry leaves CONTENTS loaded, as an
    // IF CONTENTS compares it: its load, or another comparison of it.
    static bool GivesContents(const std::vector<Entry>& entries)
    {
        if (entries.empty() || !entries.back().IsCode())
            return false;
        const Entry& last = entries.back();
        const std::uint8_t row = last.kept ? last.kept->row : last.codes.empty() ? Code::FALLBACK : last.codes.front().row;
        return LoadsContents(row) || ComparesContents(row);
    }

    // A statement's reading, read once for each text: a script says many of
    // its statements again and again. (So many texts are kept, at most,
    // that a text of all different lines takes no more memory than that.)
    const StatementReading& Reading(std::string_view text)
    {
        constexpr std::size_t MOST_KEPT = std::size_t{1} << 16;
        if (const auto found = readings_.find(text); found != readings_.end())
            return found->second;
        StatementReading reading = ReadStatement(text, text_.form);
        if (readings_.size() == MOST_KEPT) {
            unkept_ = std::move(reading);
            return unkept_;
        }
        return readings_.emplace(text, std::move(reading)).first->second;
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

    static Entry NewEntry(Kind kind, std::size_t line, std::vector<Code> codes)
    {
        Entry entry;
        entry.kind = kind;
        entry.line = static_cast<std::uint32_t>(line);
        entry.codes = std::move(codes);
        return entry;
    }

    void ReadNewLine(const TextLine& line, std::vector<Entry>& entries)
    {
        program_.editedLines.push_back(line.number);
        const Kind kind = KindAsMeant(line);
        if (kind == Kind::Label || kind == Kind::Endif) {
            entries.push_back(NewEntry(kind, line.number, {}));
            entries.back().label = kind == Kind::Label ? NameIn(line.text, kind) : std::string_view();
            return;
        }
        if (kind == Kind::Goto || kind == Kind::Else) {
            if (TakeRoom(line.number, {JumpCode()})) {
                entries.push_back(NewEntry(kind, line.number, {JumpCode()}));
                entries.back().label = kind == Kind::Goto ? NameIn(line.text, kind) : std::string_view();
            }
            return;
        }
        const StatementReading& reading = Reading(line.text);
        NoteNewLine(line.number, reading);
        if (!TakeRoom(line.number, reading.codes))
            return;
        if (reading.kind == StatementKind::HitByBranch)
            entries.push_back(NewEntry(Kind::Code, line.number, {HitByCode()}));
        else if (reading.kind == StatementKind::Branch && !reading.codes.empty() &&
                 ComparesContents(reading.codes.front().row) && !GivesContents(entries))
            entries.push_back(NewEntry(Kind::Code, line.number, {LoadContentsCode()}));
        entries.push_back(NewEntry(kind, line.number, reading.codes));
        entries.back().bareIf = reading.kind == StatementKind::BareIf;
    }

    // A line's kind; an IF, ELSE, ENDIF, GOTO or LABEL in the wrong case is
    // told, and read as meant, so that the blocks after it still close.
    Kind KindAsMeant(const TextLine& line)
    {
        const Kind kind = KindOf(line.text);
        if (kind != Kind::Code || !std::islower(static_cast<unsigned char>(line.text.front())))
            return kind;
        constexpr std::size_t LONGEST_WORD = 6; // "LABEL "
        std::string start(line.text.substr(0, LONGEST_WORD));
        for (char& c : start)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const Kind meant = KindOf(start + std::string(line.text.substr(start.size())));
        if (meant == Kind::Code)
            return kind;
        if (meant != Kind::If)
            errors_.Add(line.number, Reading(line.text).fault);
        return meant;
    }

    // Where each label of the text stands. A LABEL after the last code is
    // the place its name gives, of the file the text came from: the decoder
    // puts there the labels of places no line starts, as of a jump to a
    // joined IF HITBY. Compiled alone, the text's other labels tell where
    // that place is, if anywhere, which is told.
    std::map<std::string_view, Target> TextLabels()
    {
        std::map<std::string_view, Target> labels;
        for (std::size_t r = 0; r < pairs_.size(); ++r)
            for (std::size_t e = 0; e < program_.routines[r].entries.size(); ++e) {
                const Entry& entry = program_.routines[r].entries[e];
                if (entry.kind == Kind::Label && !labels.try_emplace(entry.label, Target::At(r, e)).second)
                    errors_.Add(entry.line, QuotedLine(std::string(LABEL_PREFIX) + std::string(entry.label)) +
                                                " stands twice: a label names one place");
            }
        const auto last = std::ranges::find_if(program_.routines.rbegin(), program_.routines.rend(),
                                               [](const Routine& routine) { return routine.headingLine > 0; });
        const PlacesByLabels places(program_);
        for (const TextLine& label : text_.trailingLabels) {
            const std::string_view name = label.text.substr(LABEL_PREFIX.size());
            if (const auto offset = NamedOffset(name))
                labels.try_emplace(name, reference_.Given() ? Target::Reference(*offset)
                                         : OutsideCode(*offset) ? Target::File(*offset)
                                                                : PlaceByLabels(places, label, *offset));
            else if (last != program_.routines.rend() && label.number > last->headingLine)
                labels.try_emplace(name, Target::At(program_.routines.size() - 1 -
                                                        static_cast<std::size_t>(last - program_.routines.rbegin()),
                                                    last->entries.size()));
        }
        return labels;
    }

    // A text compiled alone: the place the labels before an offset tell.
    Target PlaceByLabels(const PlacesByLabels& places, const TextLine& label, std::uint32_t offset)
    {
        const std::optional<Target> place = places.Find(offset);
        if (!place) {
            errors_.Add(label.number, QuotedLine(label.text) + " stands after the last code, at no line: it names"
                                      " offset 0x" + Hex(offset, 4) + " of the file the text was decoded from, which"
                                      " the labels before it do not place; put the LABEL before the line to go to");
            return {};
        }
        const Entry& entry = program_.routines[place->routine].entries[place->entry];
        program_.warnings.push_back({label.number, QuotedLine(label.text) + " stands after the last code, at no"
                                                   " line: the labels before it put offset 0x" + Hex(offset, 4) +
                                                   " at line " + std::to_string(entry.line) + ", where it goes"});
        return *place;
    }

    // Each branch and jump goes where its IF, ELSE or LABEL puts it, or,
    // kept where its reference's text did not show that, where it went.
    void AimTidied(std::size_t r, const std::map<std::string_view, Target>& labels, const std::vector<bool>& inherited)
    {
        Routine& routine = program_.routines[r];
        std::vector<Entry>& entries = routine.entries;
        const Structure structure = routine.edited ? ReadStructure(entries) : Structure{};
        for (const auto& [e, fault] : structure.faults)
            if (!(inherited[e] || (entries[e].kept && entries[e].keepsTarget)))
                errors_.Add(entries[e].line, fault);
        for (const auto& [e, c] : structure.adopted)
            if (!entries[e].kept)
                program_.warnings.push_back(
                    {entries[e].line, "an ELSE outside any IF: it is compiled as the else part of the IF on line " +
                                          std::to_string(entries[c].line) +
                                          ", which a LABEL closes; the text cannot show which IF it belongs to"});
        for (const std::size_t e : structure.doubled)
            if (!entries[e].kept)
                program_.warnings.push_back({entries[e].line, "a second ELSE in one IF block: the else part before"
                                                              " it ends here, and jumps past this one's"});
        const std::map<std::uint32_t, std::uint32_t> endifs = KeptEndifs(entries);
        for (std::size_t e = 0; e < entries.size(); ++e) {
            Entry& entry = entries[e];
            if (entry.kept && entry.keepsTarget) {
                const std::uint32_t own = *TargetOf(entry.code);
                const auto endif = entry.kind == Kind::Goto ? endifs.end() : endifs.find(own);
                entry.target = endif != endifs.end() ? Target::At(r, endif->second) : Target::Reference(own);
                continue;
            }
            if (((entry.kind == Kind::If && !entry.bareIf) || entry.kind == Kind::Else) && e < structure.target.size()) {
                entry.target = Target::At(r, structure.target[e]);
            } else if (entry.kind == Kind::Goto) {
                const auto found = labels.find(entry.label);
                if (found == labels.end())
                    errors_.Add(entry.line, QuotedLine(std::string(GOTO_PREFIX).append(entry.label)) + " names no " +
                                                QuotedLine(std::string(LABEL_PREFIX).append(entry.label)) +
                                                " in the text");
                else
                    entry.target = found->second;
            }
        }
    }

    const ScriptText& text_;
    const Reference& reference_;
    const bool eEdition_;
    CompileErrors& errors_;
    Program program_;
    std::vector<RoutinePair> pairs_;
    std::unordered_map<std::string_view, StatementReading> readings_; // by text
    StatementReading unkept_;
    std::size_t newBytes_ = 0; // the least the code written anew takes
    bool outOfRoom_ = false;
    std::optional<std::size_t> chanceWarning_; // among the warnings
    std::size_t moreChances_ = 0;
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

PlacesByLabels::PlacesByLabels(const Program& program) : program_(program)
{
    // The code begins with the first routine, as the kit lays it out.
    const auto first = std::ranges::find_if(program.routines, &Routine::HasCode);
    if (first != program.routines.end())
        anchors_.push_back({static_cast<std::uint32_t>(CODE_AREA), static_cast<std::size_t>(first - program.routines.begin()), 0});
    for (std::size_t r = 0; r < program.routines.size(); ++r) {
        const std::vector<Entry>& entries = program.routines[r].entries;
        for (std::size_t e = 0; e < entries.size(); ++e)
            if (entries[e].kind == Kind::Label)
                if (const auto offset = NamedOffset(entries[e].label))
                    anchors_.push_back({*offset, r, e});
    }
    std::ranges::sort(anchors_, {}, &Anchor::offset);
}

std::optional<Target> PlacesByLabels::Find(std::uint32_t offset) const
{
    // How far the count may stray: the code the tidied text hides, and
    // the loads a text compiled alone adds, are a few bytes here and there.
    constexpr std::size_t STRAY = 32;
    const auto after = std::ranges::upper_bound(anchors_, offset, {}, &Anchor::offset);
    if (after == anchors_.begin())
        return std::nullopt;
    const Anchor& anchor = after[-1];
    const std::pair<std::size_t, std::size_t> nextAnchor =
        after != anchors_.end() ? std::pair(after->routine, after->entry) : std::pair(SIZE_MAX, SIZE_MAX);
    std::optional<Target> nearest;
    std::size_t nearestDistance = STRAY + 1;
    std::size_t at = anchor.offset;
    for (std::size_t r = anchor.routine, e = anchor.entry; r < program_.routines.size() && at <= offset + STRAY;
         ++r, e = 0) {
        const std::vector<Entry>& entries = program_.routines[r].entries;
        for (; e < entries.size() && at <= offset + STRAY; ++e) {
            if (nextAnchor == std::pair(r, e))
                return nearest;
            if (!entries[e].IsCode())
                continue;
            const bool joinedHitBy = entries[e].code.row == HitByCode().row && e + 1 < entries.size() &&
                                     entries[e + 1].kind == Kind::If && entries[e + 1].line == entries[e].line;
            const std::size_t distance = at > offset ? at - offset : offset - at;
            if (joinedHitBy && distance < nearestDistance) {
                nearest = Target::At(r, e);
                nearestDistance = distance;
            }
            at += CodeLength(entries[e].code);
        }
    }
    return nearest;
}
