/*
 * Lays out a compiled program over a reference file: the bytes of kept lines stay where the
 * reference holds them, spans of changed code give way to new code, and later bytes shift by what
 * came before. FindHunks turns routines into edits sorted by reference offset. Place uses them to
 * give each entry a new offset and builds the Relocation that maps old offsets to new ones. Write
 * rebuilds the bytes and encodes each code entry with its resolved target. Run repeats Place and
 * Write, making out-of-reach branches long and choosing other codes where the bytes read back
 * wrongly, and writes the header only once a round is clean.
 */
#include "compiler/layout.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <tuple>

#include "common/object_layout.h"
#include "common/quoted.h"
#include "common/text_form.h"
#include "decompiler/templates.h"

namespace {

using namespace object_layout;

// Where one edit goes: the reference's bytes [refStart, refEnd) give way to
// entries [first, last) of a routine.
struct Hunk {
    // Among edits at one place: the end of a routine first, then a routine
    // added, then the start of a routine.
    enum Order : std::uint8_t { RoutineEnd, RoutineAdded, Other };

    // Only refStart and refEnd are set by FindHunks; Place fills newStart and newLength each
    // round.
    Relocation::Edit edit;
    // Second sort key after refStart, so edits that share one reference offset keep a fixed order.
    Order order = Other;
    // Index into program_.routines of the routine whose entries this edit lays out.
    std::size_t routine = 0;
    // Entries [first, last) of that routine, non-code entries included; first == last lays out
    // nothing and only removes bytes.
    std::size_t first = 0;
    std::size_t last = 0;
};

// Reported when the laid-out code or file would reach past the highest address, relative to the
// load base.
constexpr std::string_view PAST_LAST_ADDRESS = "the code would reach past address 0xFFFF, the last a file can hold";

// The most rounds of taking the next code of the entries the scan misreads:
// each round takes one more for each of them, and a line has a few at most.
constexpr int MOST_ROUNDS = 16;

// A kept entry stays in its reference's bytes, but for a branch laid out
// anew in the long form.
bool InPlace(const Entry& entry)
{
    return entry.kept && !entry.longBranch;
}

// Bytes an entry takes in the new file: none for a non-code entry, and a long branch adds the
// length of the jump it carries.
std::size_t LengthOf(const Entry& entry)
{
    if (!entry.IsCode())
        return 0;
    return CodeLength(entry.code) + (entry.longBranch ? CodeLength(JumpCode()) : 0);
}

// Holds one layout run; hunks_ persists across rounds, while out_, starts_ and far_ are rebuilt by
// each Place and Write.
class Layout {
public:
    Layout(Program& program, const Reference& reference, CompileErrors& errors)
        : program_(program), reference_(reference), loadBase_(reference.LoadBase()), errors_(errors)
    {
    }

    // Every path that sets an error ends the loop and returns an empty LaidOut; only a round with
    // no far branch and no misread entry reaches WriteHeader.
    LaidOut Run()
    {
        // lengthened_ survives rounds, so a routine whose kept branch was made long stays marked
        // retargeted in every later Write.
        lengthened_.assign(program_.routines.size(), false);
        FindHunks();
        for (int misreadRounds = 0; !errors_.Any();) {
            Place();
            Write();
            if (errors_.Any())
                break;
            // far_ only collects branches written without longBranch, so each such round lengthens
            // at least one branch that was short before.
            if (!far_.empty()) {
                bool relaid = false;
                for (const auto& [r, e] : far_) {
                    Entry& entry = program_.routines[r].entries[e];
                    entry.longBranch = true;
                    // Only a kept entry changes the hunks: with longBranch set it stops being in
                    // place, so its bytes must join an edit; a new entry's growth is picked up by
                    // the next Place alone.
                    relaid = relaid || entry.kept;
                    lengthened_[r] = lengthened_[r] || entry.kept;
                }
                if (relaid) {
                    hunks_.clear();
                    FindHunks();
                }
                continue;
            }
            // Only checked once all branches reach, since lengthening changes the bytes that are
            // read back.
            const std::vector<std::pair<std::size_t, std::size_t>> misread = FindMisread();
            if (misread.empty()) {
                WriteHeader();
                return std::move(out_);
            }
            bool taken = false;
            for (const auto& [r, e] : misread)
                taken = TakeNextCode(r, e) || taken;
            // ReportMisread adds an error, which ends the loop at its next test.
            if (!taken || ++misreadRounds == MOST_ROUNDS)
                ReportMisread(misread.front().first, misread.front().second);
        }
        return {};
    }

private:
    // The line a fault about entry e of routine r is told on: a line the
    // text changed, the nearest of its routine, or else its own.
    std::size_t EditedLineNear(std::size_t r, std::size_t e) const
    {
        const std::vector<Entry>& entries = program_.routines[r].entries;
        // Searches outward, looking before e first at each distance; for example with e = 5 and
        // new entries at 3 and 8, distance 2 finds entry 3.
        for (std::size_t distance = 0; distance <= e || e + distance < entries.size(); ++distance) {
            if (distance <= e && entries[e - distance].IsNew())
                return entries[e - distance].line;
            if (e + distance < entries.size() && entries[e + distance].IsNew())
                return entries[e + distance].line;
        }
        return entries[e].line;
    }

    // Builds hunks_ from scratch for all routines, then checks that no two edits overlap and that
    // no kept line lies in replaced bytes.
    void FindHunks()
    {
        for (std::size_t r = 0; r < program_.routines.size(); ++r) {
            const Routine& routine = program_.routines[r];
            const std::vector<Entry>& entries = routine.entries;
            if (!routine.start) {
                // A routine with no start in the reference is inserted whole at insertAt, taking
                // out no reference bytes.
                hunks_.push_back({{routine.insertAt, routine.insertAt, 0, 0}, Hunk::RoutineAdded, r, 0, entries.size()});
                continue;
            }
            if (routine.removed) {
                GiveWay(r);
                continue;
            }
            // The end is never taken below the start, so a routine's span never inverts.
            const std::size_t end = std::max(*routine.start, routine.end);
            std::size_t gapStart = *routine.start;
            std::size_t firstNew = 0;
            bool anyNew = false;
            for (std::size_t e = 0; e < entries.size(); ++e) {
                const std::optional<ScannedCode>& kept = entries[e].kept;
                anyNew = anyNew || (entries[e].IsCode() && !InPlace(entries[e]));
                if (!InPlace(entries[e]))
                    continue;
                // An edit is needed where reference bytes were skipped (lines taken out) or code
                // was added since the last kept entry; kept entries at 100..103 and 110..112 with
                // nothing new between give an edit [103, 110) with no entries, removing 7 bytes.
                if (kept->offset > gapStart || anyNew)
                    hunks_.push_back({{gapStart, kept->offset, 0, 0}, Hunk::Other, r, firstNew, e});
                gapStart = kept->End();
                firstNew = e + 1;
                anyNew = false;
            }
            // The tail after the last kept entry; when no reference bytes remain it is a pure
            // insertion at the routine's end, marked RoutineEnd.
            if (gapStart < end || anyNew)
                hunks_.push_back({{gapStart, std::max(gapStart, end), 0, 0},
                                  gapStart >= end ? Hunk::RoutineEnd : Hunk::Other, r, firstNew, entries.size()});
        }
        // At one offset, code added to a routine's end goes before a routine inserted there, which
        // goes before the next routine's own edits.
        std::ranges::sort(hunks_, {}, [](const Hunk& h) { return std::tuple(h.edit.refStart, h.order, h.routine); });
        // After the sort only neighbours need comparing; two empty insertions at one offset do not
        // overlap, since refStart equals refEnd.
        for (std::size_t h = 1; h < hunks_.size(); ++h)
            if (hunks_[h].edit.refStart < hunks_[h - 1].edit.refEnd)
                FaultSharedCode(hunks_[h]);
        FindKeptCodeGivingWay();
    }

    // A routine taken out gives way whole, but for the bytes of lines that
    // another routine of its type keeps: they went there with its text.
    void GiveWay(std::size_t r)
    {
        // The spans of in-place lines of every routine of the same type, sorted, split the
        // taken-out routine's bytes into edits around them.
        const Routine& routine = program_.routines[r];
        std::vector<std::pair<std::size_t, std::size_t>> kept;
        for (const Routine& other : program_.routines)
            if (other.type == routine.type)
                for (const Entry& entry : other.entries)
                    if (InPlace(entry))
                        kept.emplace_back(entry.kept->offset, entry.kept->End());
        std::ranges::sort(kept);
        const std::size_t end = std::max(*routine.start, routine.end);
        std::size_t from = *routine.start;
        for (const auto& [start, stop] : kept) {
            if (stop <= from || start >= end)
                continue;
            if (start > from)
                hunks_.push_back({{from, start, 0, 0}, Hunk::Other, r, 0, 0});
            from = std::max(from, stop);
        }
        // The last edit carries all the routine's entries and is kept even with no bytes left to
        // remove, when there are entries to lay out.
        if (from < end || routine.entries.size() > 0)
            hunks_.push_back({{from, std::max(from, end), 0, 0}, Hunk::Other, r, 0, routine.entries.size()});
    }

    void FaultSharedCode(const Hunk& hunk)
    {
        const Routine& routine = program_.routines[hunk.routine];
        // Blames the hunk's first entry, or the routine heading when the hunk lays out no entries.
        const std::size_t line = hunk.first < hunk.last ? routine.entries[hunk.first].line : routine.headingLine;
        errors_.Add(line, "this edit changes code that another block shows too (the two share their bytes):"
                          " edit it in one place only, or compile the text without its reference");
    }

    // A line kept by one routine in bytes that another's edit replaces.
    void FindKeptCodeGivingWay()
    {
        // Built from hunks_ in its sorted order, so each span's start is no lower than the one
        // before.
        std::vector<std::pair<std::size_t, std::size_t>> replaced; // [start, end), sorted
        for (const Hunk& hunk : hunks_)
            if (hunk.edit.refEnd > hunk.edit.refStart)
                replaced.emplace_back(hunk.edit.refStart, hunk.edit.refEnd);
        for (const Routine& routine : program_.routines) {
            for (const Entry& entry : routine.entries) {
                if (!InPlace(entry))
                    continue;
                // Finds the last replaced span starting at or before the entry's offset; with
                // spans [10, 20) and a kept entry at 15, that span ends past 15, so the entry is
                // hit.
                const auto after =
                    std::ranges::upper_bound(replaced, std::pair(std::size_t{entry.kept->offset}, SIZE_MAX));
                if (after != replaced.begin() && std::prev(after)->second > entry.kept->offset) {
                    errors_.Add(entry.line, "an edit elsewhere replaces the code of this line, which two blocks"
                                            " share: edit it in one place only, or compile the text without its"
                                            " reference");
                    // Reports the first such line only.
                    return;
                }
            }
        }
    }

    // Offsets of laid-out entries follow from the edits before them; in-place entries are then
    // mapped through the relocation the edits define.
    void Place()
    {
        out_.offsets.assign(program_.routines.size(), {});
        starts_.assign(program_.routines.size(), 0);
        std::int64_t delta = 0;
        std::vector<std::optional<std::size_t>> startHunk(program_.routines.size());
        out_.relocation.edits.clear();
        out_.relocation.referenceSize = reference_.File().size();
        for (std::size_t r = 0; r < program_.routines.size(); ++r)
            out_.offsets[r].assign(program_.routines[r].entries.size(), 0);
        for (Hunk& hunk : hunks_) {
            const Routine& routine = program_.routines[hunk.routine];
            // delta is the net growth of all earlier edits; with an edit [100, 104) laid out in 7
            // bytes, delta becomes 3, and a later insertion at 200 starts at 203.
            hunk.edit.newStart = static_cast<std::size_t>(static_cast<std::int64_t>(hunk.edit.refStart) + delta);
            std::size_t at = hunk.edit.newStart;
            for (std::size_t e = hunk.first; e < hunk.last; ++e) {
                out_.offsets[hunk.routine][e] = at;
                at += LengthOf(routine.entries[e]);
            }
            hunk.edit.newLength = at - hunk.edit.newStart;
            delta += static_cast<std::int64_t>(hunk.edit.newLength) -
                     static_cast<std::int64_t>(hunk.edit.refEnd - hunk.edit.refStart);
            // A routine's first edit is recorded as its start for the case where it holds no code
            // entry.
            if (!routine.start || hunk.edit.refStart == *routine.start)
                startHunk[hunk.routine] = hunk.edit.newStart;
            out_.relocation.edits.push_back(hunk.edit);
        }
        for (std::size_t r = 0; r < program_.routines.size(); ++r) {
            const Routine& routine = program_.routines[r];
            for (std::size_t e = 0; e < routine.entries.size(); ++e)
                if (InPlace(routine.entries[e]))
                    out_.offsets[r][e] = out_.relocation.Map(routine.entries[e].kept->offset);
            // starts_ must be set before the backward pass, since EndOf falls back to it for a
            // routine without code.
            const auto firstCode = std::ranges::find_if(routine.entries, &Entry::IsCode);
            starts_[r] = firstCode != routine.entries.end()
                             ? out_.offsets[r][static_cast<std::size_t>(firstCode - routine.entries.begin())]
                         : startHunk[r] ? *startHunk[r]
                                        : out_.relocation.Map(*routine.start);
            // An ENDIF or a LABEL stands at the code after it.
            std::size_t next = EndOf(r);
            // Walks backward so each non-code entry takes the offset of the next code entry, or
            // the routine's end for those after the last code.
            for (std::size_t e = routine.entries.size(); e-- > 0;) {
                if (routine.entries[e].IsCode())
                    next = out_.offsets[r][e];
                else
                    out_.offsets[r][e] = next;
            }
        }
    }

    std::size_t EndOf(std::size_t r) const
    {
        const std::vector<Entry>& entries = program_.routines[r].entries;
        // The end of the routine's last code entry, or its start when it has none.
        for (std::size_t e = entries.size(); e-- > 0;)
            if (entries[e].IsCode())
                return out_.offsets[r][e] + LengthOf(entries[e]);
        return starts_[r];
    }

    std::optional<std::size_t> Resolve(const Target& target) const
    {
        switch (target.kind) {
        case Target::Kind::Entry:
            // An entry index past the last entry stands for the routine's end.
            return target.entry < out_.offsets[target.routine].size() ? out_.offsets[target.routine][target.entry]
                                                                      : EndOf(target.routine);
        case Target::Kind::Reference:
            // A reference offset follows its byte through the edits, while a file offset is used
            // as given.
            return out_.relocation.Map(target.offset);
        case Target::Kind::File:
            return target.offset;
        case Target::Kind::None:
            break;
        }
        return std::nullopt;
    }

    // Whether the reference's byte p lay in a routine the text took out,
    // and nothing took its place: a jump there has nowhere to go. (A jump
    // to a line an edit took out goes to what stands in its place, or the
    // code after it.)
    bool InRoutineTakenOut(std::size_t p) const
    {
        const auto laid = out_.relocation.LaidInPlaceOf(p);
        // True only when the edits in place of p lay out no bytes and p lies in the span of a
        // routine marked removed.
        return laid && laid->first == laid->second && std::ranges::any_of(program_.routines, [p](const Routine& routine) {
                   return routine.removed && routine.start && p >= *routine.start && p < routine.end;
               });
    }

    // The reference's bytes [from, to), zeros past its end.
    void CopyReference(std::size_t from, std::size_t to)
    {
        const QZByteArray& reference = reference_.File();
        // For a reference of 100 bytes, from 90 and to 110 copies bytes 90..99 and appends 10
        // zeros.
        const std::size_t copied = std::min(to, reference.size());
        if (from < copied)
            out_.file.insert(out_.file.end(), reference.begin() + static_cast<std::ptrdiff_t>(from),
                             reference.begin() + static_cast<std::ptrdiff_t>(copied));
        if (to > std::max(from, copied))
            out_.file.resize(out_.file.size() + to - std::max(from, copied), 0);
    }

    void Write()
    {
        // Each round rebuilds the file from the reference and the current edits, and fills only
        // out_.placed and far_ afresh.
        out_.file.clear();
        out_.placed.assign(program_.routines.size(), {});
        out_.retargeted = lengthened_;
        far_.clear();
        std::size_t cursor = 0;
        for (const Hunk& hunk : hunks_) {
            CopyReference(cursor, hunk.edit.refStart);
            // Room for the edit's new code is reserved as zeros, then filled by WriteEntry.
            out_.file.resize(out_.file.size() + hunk.edit.newLength, 0);
            // Taking the max keeps the cursor from moving back over bytes already copied.
            cursor = std::max(cursor, hunk.edit.refEnd);
        }
        CopyReference(cursor, reference_.File().size());
        if (FaultPastLastAddress())
            return;
        // Stops encoding once the error list is full.
        for (std::size_t r = 0; r < program_.routines.size() && !errors_.Full(); ++r)
            for (std::size_t e = 0; e < program_.routines[r].entries.size() && !errors_.Full(); ++e)
                if (program_.routines[r].entries[e].IsCode())
                    WriteEntry(r, e);
    }

    // Code the layout places past address 0xFFFF, which the game cannot
    // load, told once, on the line of the first entry placed across it; or
    // a file it makes longer past there (only bytes after the code passing
    // it), on the line of the last new entry. Bytes the reference already
    // holds there stay as they are.
    bool FaultPastLastAddress()
    {
        // The number of bytes from the load base up to and including HIGHEST_ADDRESS.
        const std::size_t room = HIGHEST_ADDRESS + 1 - loadBase_;
        std::optional<std::pair<std::size_t, std::size_t>> firstAcross;
        std::optional<std::pair<std::size_t, std::size_t>> lastNew;
        const auto at = [this](const std::pair<std::size_t, std::size_t>& entry) {
            return out_.offsets[entry.first][entry.second];
        };
        for (std::size_t r = 0; r < program_.routines.size(); ++r) {
            const std::vector<Entry>& entries = program_.routines[r].entries;
            for (std::size_t e = 0; e < entries.size(); ++e) {
                if (!entries[e].IsCode())
                    continue;
                const std::pair entry(r, e);
                // An entry counts as moved unless it is in place at the very offset the reference
                // had; code that stays where it was is not blamed.
                const bool moved = !InPlace(entries[e]) || entries[e].kept->offset != at(entry);
                if (moved && at(entry) + LengthOf(entries[e]) > room && (!firstAcross || at(entry) < at(*firstAcross)))
                    firstAcross = entry;
                if (entries[e].IsNew() && (!lastNew || at(entry) > at(*lastNew)))
                    lastNew = entry;
            }
        }
        // The file grew past the room only if it is longer than both the room and the reference,
        // so a reference already past the room is left alone.
        const bool grown = out_.file.size() > std::max(room, reference_.File().size());
        const auto blamed = firstAcross ? firstAcross : grown ? lastNew : std::nullopt;
        if (!blamed && !grown)
            return false;
        if (!blamed)
            errors_.Add(1, std::string(PAST_LAST_ADDRESS));
        else if (const Entry& entry = program_.routines[blamed->first].entries[blamed->second]; entry.IsNew())
            errors_.Add(entry.line, std::string(PAST_LAST_ADDRESS));
        else
            errors_.Add(entry.line, "the code written anew before this line's moves it past address 0xFFFF, the last"
                                    " a file can hold");
        return true;
    }

    bool Put(std::size_t r, std::uint32_t e, std::size_t at, const Code& code, std::string& fault)
    {
        // WriteCode encodes the code for offset at relative to the load base, or leaves its reason
        // in fault and gives nothing.
        const std::optional<CodeBytes> bytes = WriteCode(code, at, loadBase_, fault);
        if (!bytes)
            return false;
        std::copy_n(bytes->bytes.begin(), bytes->length, out_.file.begin() + static_cast<std::ptrdiff_t>(at));
        // Records the entry's index with each placed code; a long branch records two codes under
        // one index.
        out_.placed[r].push_back({at, code, e});
        return true;
    }

    void WriteEntry(std::size_t r, std::size_t e)
    {
        const Entry& entry = program_.routines[r].entries[e];
        const auto index = static_cast<std::uint32_t>(e);
        const std::size_t at = out_.offsets[r][e];
        const std::optional<std::size_t> target = Resolve(entry.target);
        // Checked before anything is written, since such a jump has no byte to point at.
        if (entry.target.kind == Target::Kind::Reference && InRoutineTakenOut(entry.target.offset)) {
            errors_.Add(EditedLineNear(r, e), "the jump of line " + std::to_string(entry.line) +
                                                  " goes into a routine the text took out: point it at a line");
            return;
        }
        Code code = entry.code;
        // With no target to update, the bytes copied from the reference already hold this code.
        if (InPlace(entry) && !target) {
            out_.placed[r].push_back({at, code, index}); // its bytes are in place
            return;
        }
        if (target) {
            // A kept jump whose target no longer lands where its old target went marks its routine
            // as retargeted.
            if (entry.kept && !out_.relocation.SamePlace(*TargetOf(code), *target))
                out_.retargeted[r] = true;
            SetTarget(code, static_cast<std::uint32_t>(*target));
        }
        std::string fault;
        if (entry.longBranch) {
            // The opposite branch over the jump, which goes to the target.
            Code over{OppositeBranch(code.row), code.values};
            // The opposite branch jumps to just past the jump that follows it, at +
            // LengthOf(entry), so the jump is taken only when the first branch would have been.
            SetTarget(over, static_cast<std::uint32_t>(at + LengthOf(entry)));
            Code jump = JumpCode();
            SetTarget(jump, *TargetOf(code));
            if (Put(r, index, at, over, fault) && Put(r, index, at + CodeLength(over), jump, fault))
                return;
        } else if (Put(r, index, at, code, fault)) {
            return;
        } else if (IsBranch(code.row)) {
            far_.emplace_back(r, e);
            return;
        }
        // For a kept line the fault comes from an edit moving its target, so it is told on the
        // nearest edited line.
        errors_.Add(entry.kept ? EditedLineNear(r, e) : entry.line,
                    entry.kept ? "an edit here moves what the branch or jump of line " + std::to_string(entry.line) +
                                     " goes to: " + fault
                               : fault);
    }

    // The new entries, and entries before a new one, whose code the scan
    // reads otherwise: where taking another code can mend it. (The check
    // that follows the layout reads every line.)
    std::vector<std::pair<std::size_t, std::size_t>> FindMisread() const
    {
        std::vector<std::pair<std::size_t, std::size_t>> misread;
        for (std::size_t r = 0; r < program_.routines.size(); ++r) {
            const std::vector<Entry>& entries = program_.routines[r].entries;
            for (std::size_t e = 0; e < entries.size(); ++e) {
                // Entries in place are checked only when the code after them was laid anew, since
                // new bytes after them can change how they read back.
                if (!entries[e].IsCode() || (InPlace(entries[e]) && !NextIsLaidAnew(entries, e)))
                    continue;
                // A long branch begins with the opposite branch, so that is the row expected at
                // its offset.
                const std::uint8_t row = entries[e].longBranch ? OppositeBranch(entries[e].code.row) : entries[e].code.row;
                const std::optional<std::size_t> read = MatchingTemplate(out_.file, out_.offsets[r][e]);
                // A FALLBACK code must match no template; any other code must match its own row.
                if (row == Code::FALLBACK ? read.has_value() : read != row)
                    misread.emplace_back(r, e);
            }
        }
        return misread;
    }

    static bool NextIsLaidAnew(const std::vector<Entry>& entries, std::size_t e)
    {
        for (std::size_t next = e + 1; next < entries.size(); ++next)
            if (entries[next].IsCode())
                return !InPlace(entries[next]);
        return false;
    }

    // The entry's next code, or that of the code after it, where it is new.
    bool TakeNextCode(std::size_t r, std::size_t e)
    {
        std::vector<Entry>& entries = program_.routines[r].entries;
        // Looks at most at two code entries, this one and the next, and advances the first new one
        // that still has another code to choose.
        for (std::size_t next = e, codes = 0; next < entries.size() && codes < 2; ++next) {
            Entry& entry = entries[next];
            if (!entry.IsCode())
                continue;
            ++codes;
            if (entry.IsNew() && entry.chosen + 1u < entry.codes.size()) {
                entry.code = entry.codes[++entry.chosen];
                return true;
            }
        }
        return false;
    }

    void ReportMisread(std::size_t r, std::size_t e)
    {
        // The read-back line has its prefix cut at the first ": ", leaving the statement text for
        // the message.
        const std::string read = CodeLineAt(out_.file, out_.offsets[r][e], loadBase_);
        const std::string statement = read.substr(read.find(": ") + 2);
        errors_.Add(EditedLineNear(r, e), "the code of line " + std::to_string(program_.routines[r].entries[e].line) +
                                              " and the code after it would read back as one statement, " +
                                              QuotedLine(statement) + ": change one of them");
    }

    void WriteHeaderByte(std::size_t offset, std::uint8_t value)
    {
        // An unchanged byte is left as is, so a short file is not padded for nothing.
        if (HeaderByte(out_.file, offset) == value)
            return;
        // A file shorter than the header area is padded with zeros before any header byte is
        // written into it.
        if (out_.file.size() < CODE_AREA)
            out_.file.resize(CODE_AREA, 0);
        out_.file[offset] = value;
    }

    void WriteAddress(std::size_t lowTable, int t, std::uint32_t address)
    {
        // The high-byte table lies 0x20 bytes after the low one; address 0x1234 for type 3 puts
        // 0x34 at lowTable + 3 and 0x12 at lowTable + 0x23.
        const std::size_t low = lowTable + static_cast<std::size_t>(t);
        WriteHeaderByte(low, static_cast<std::uint8_t>(address & 0xFF));
        WriteHeaderByte(low + 0x20, static_cast<std::uint8_t>(address >> 8));
    }

    // An address the text does not give goes where the byte it named went.
    std::uint32_t Mapped(std::uint32_t address) const
    {
        // Addresses below the code area, zero included, name no laid-out byte and are kept as they
        // are.
        if (address < loadBase_ + CODE_AREA)
            return address;
        const std::size_t moved = out_.relocation.Map(address - loadBase_) + loadBase_;
        // A mapped address beyond the highest address falls back to the reference's own value.
        return moved <= HIGHEST_ADDRESS ? static_cast<std::uint32_t>(moved) : address;
    }

    void WriteHeader()
    {
        // The author's bytes, then a carriage return, then zeros fill the field; a name as long as
        // the field or longer is cut with no carriage return.
        if (program_.authorEdited)
            for (std::size_t k = 0; k < AUTHOR_FIELD_SIZE; ++k)
                WriteHeaderByte(k, k < program_.author.size() ? static_cast<std::uint8_t>(program_.author[k])
                                   : k == program_.author.size() ? CARRIAGE_RETURN
                                                                  : 0);
        for (int t = 0; t < TYPE_COUNT; ++t) {
            const auto& flags = program_.flags[static_cast<std::size_t>(t)];
            WriteHeaderByte(FIRST_FLAGS + static_cast<std::size_t>(t), flags[0]);
            WriteHeaderByte(SECOND_FLAGS + static_cast<std::size_t>(t), flags[1]);
            WriteHeaderByte(USER_FLAGS + static_cast<std::size_t>(t), flags[2]);
        }
        const QZByteArray& reference = reference_.File();
        for (int t = 0; t < TYPE_COUNT; ++t) {
            // Each type starts from the reference's addresses, moved with their bytes, and a
            // routine of that type overrides its kind's slot.
            std::array<std::uint32_t, 2> addresses = {Mapped(HeaderAddress(reference, ACTION_LOW, t)),
                                                      Mapped(HeaderAddress(reference, HITS_LOW, t))};
            for (std::size_t r = 0; r < program_.routines.size(); ++r) {
                const Routine& routine = program_.routines[r];
                if (routine.type != t)
                    continue;
                const std::size_t start = starts_[r] + loadBase_;
                // Only a named routine gets its start in the header; an unnamed one writes 0.
                if (routine.Named() && start > HIGHEST_ADDRESS)
                    errors_.Add(routine.headingLine, "the routine would begin past address 0xFFFF");
                // An action routine sets the first slot and any other kind the hits slot; of two
                // routines of one type and slot, the later one wins.
                addresses[routine.kind == BlockKind::Action ? 0 : 1] =
                    routine.Named() ? static_cast<std::uint32_t>(start) : 0;
            }
            WriteAddress(ACTION_LOW, t, addresses[0]);
            WriteAddress(HITS_LOW, t, addresses[1]);
        }
    }

    Program& program_;
    const Reference& reference_;
    const std::uint32_t loadBase_;
    CompileErrors& errors_;
    // Sorted by reference start, then order, then routine, once FindHunks ends.
    std::vector<Hunk> hunks_;
    std::vector<std::size_t> starts_;                     // by routine, where its code begins
    std::vector<std::pair<std::size_t, std::size_t>> far_; // branches out of reach in this round
    std::vector<bool> lengthened_;                         // by routine: a kept branch made long
    // The result being built; Run moves it out only after a clean round.
    LaidOut out_;
};

} // namespace

// Maps an offset in the reference to the new file through the sorted edits.
std::size_t Relocation::Map(std::size_t p) const
{
    // Offsets in the header area and past the reference's end keep their value; the reference's
    // end itself still maps.
    if (p < CODE_AREA || p > referenceSize)
        return p;
    // The last edit starting at or before p; of several at one offset, the last of them.
    const auto after = std::ranges::upper_bound(edits, p, {}, &Edit::refStart);
    if (after == edits.begin())
        return p;
    const Edit& edit = *std::prev(after);
    // A byte inside replaced bytes goes to where their replacement begins.
    if (p < edit.refEnd)
        return edit.newStart;
    // Otherwise p shifts with that edit: for [100, 104) laid out at 100 in 7 bytes, p = 110 maps
    // to 110 - 104 + 100 + 7 = 113; a byte at an insertion point maps past the inserted code.
    return p - edit.refEnd + edit.newStart + edit.newLength;
}

// Gives the new span that replaces byte p, or nothing when no edit covers p.
std::optional<std::pair<std::size_t, std::size_t>> Relocation::LaidInPlaceOf(std::size_t p) const
{
    if (p < CODE_AREA || p > referenceSize)
        return std::nullopt;
    const auto after = std::ranges::upper_bound(edits, p, {}, &Edit::refStart);
    // Searches backward among edits starting at or before p for one whose reference span holds p.
    const auto replacing = std::find_if(std::make_reverse_iterator(after), edits.rend(),
                                        [p](const Edit& edit) { return p < edit.refEnd; });
    if (replacing == edits.rend())
        return std::nullopt;
    // The span covers every edit sharing that refStart, so insertions sorted at the same offset
    // count as part of the replacement.
    const auto first = std::ranges::lower_bound(edits, replacing->refStart, {}, &Edit::refStart);
    const auto last = std::ranges::upper_bound(edits, replacing->refStart, {}, &Edit::refStart);
    return std::pair(first->newStart, last[-1].newStart + last[-1].newLength);
}

bool Relocation::SamePlace(std::size_t p, std::size_t moved) const
{
    const auto laid = LaidInPlaceOf(p);
    // A replaced byte counts as the same place anywhere in its new span; an untouched byte only at
    // its mapped offset.
    return laid ? moved >= laid->first && moved < laid->second : moved == Map(p);
}

// Runs one full layout; an empty LaidOut comes back whenever errors were added.
LaidOut LayOut(Program& program, const Reference& reference, CompileErrors& errors)
{
    return Layout(program, reference, errors).Run();
}
