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
// items [first, last) of a routine.
struct Hunk {
    // Among edits at one place: the end of a routine first, then a routine
    // added, then the start of a routine.
    enum Order : std::uint8_t { RoutineEnd, RoutineAdded, Other };

    std::size_t refStart = 0;
    std::size_t refEnd = 0;
    Order order = Other;
    std::size_t routine = 0;
    std::size_t first = 0;
    std::size_t last = 0;
    std::size_t newStart = 0;
    std::size_t newLength = 0;
};

constexpr std::string_view PAST_LAST_ADDRESS = "the code would reach past address 0xFFFF, the last a file can hold";

// The most rounds of taking the next code of the items the scan misreads:
// each round takes one more for each of them, and a line has a few at most.
constexpr int MOST_ROUNDS = 16;

class Layout {
public:
    Layout(Program& program, const Reference& reference, CompileErrors& errors)
        : program_(program), reference_(reference), loadBase_(reference.LoadBase()), errors_(errors)
    {
    }

    LaidOut Run()
    {
        FindHunks();
        for (int round = 0; !errors_.Any(); ++round) {
            Place();
            Write();
            if (errors_.Any())
                break;
            const std::vector<std::pair<std::size_t, std::size_t>> misread = FindMisread();
            if (misread.empty()) {
                WriteHeader();
                return std::move(out_);
            }
            bool taken = false;
            for (const auto& [r, i] : misread)
                taken = TakeNextCode(r, i) || taken;
            if (!taken || round + 1 == MOST_ROUNDS)
                ReportMisread(misread.front().first, misread.front().second);
        }
        return {};
    }

private:

    std::size_t LengthOf(const Item& item) const
    {
        return CodeLength(item.code);
    }

    // The line a fault about item i of routine r is told on: a line the
    // text changed, the nearest of its routine, or else its own.
    std::size_t EditedLineNear(std::size_t r, std::size_t i) const
    {
        const std::vector<Item>& items = program_.routines[r].items;
        for (std::size_t distance = 0; distance <= i || i + distance < items.size(); ++distance) {
            if (distance <= i && items[i - distance].IsNew())
                return items[i - distance].line;
            if (i + distance < items.size() && items[i + distance].IsNew())
                return items[i + distance].line;
        }
        return items[i].line;
    }

    void FindHunks()
    {
        for (std::size_t r = 0; r < program_.routines.size(); ++r) {
            const Routine& routine = program_.routines[r];
            if (!routine.start) {
                hunks_.push_back({routine.insertAt, routine.insertAt, Hunk::RoutineAdded, r, 0, routine.items.size()});
                continue;
            }
            const std::size_t end = std::max(*routine.start, routine.end);
            std::size_t gapStart = *routine.start;
            std::size_t firstNew = 0;
            for (std::size_t i = 0; i < routine.items.size(); ++i) {
                const std::optional<ScannedCode>& kept = routine.items[i].kept;
                if (!kept)
                    continue;
                if (kept->offset > gapStart || firstNew < i)
                    hunks_.push_back({gapStart, kept->offset, Hunk::Other, r, firstNew, i});
                gapStart = kept->End();
                firstNew = i + 1;
            }
            if (gapStart < end || firstNew < routine.items.size())
                hunks_.push_back({gapStart, std::max(gapStart, end), gapStart >= end ? Hunk::RoutineEnd : Hunk::Other,
                                  r, firstNew, routine.items.size()});
        }
        std::ranges::sort(hunks_, {}, [](const Hunk& h) { return std::tuple(h.refStart, h.order, h.routine); });
        for (std::size_t h = 1; h < hunks_.size(); ++h)
            if (hunks_[h].refStart < hunks_[h - 1].refEnd)
                FaultSharedCode(hunks_[h]);
        FindKeptCodeGivingWay();
    }

    void FaultSharedCode(const Hunk& hunk)
    {
        const Routine& routine = program_.routines[hunk.routine];
        const std::size_t line = hunk.first < hunk.last ? routine.items[hunk.first].line : routine.headingLine;
        errors_.Add(line, "this edit changes code that another block shows too (the two share their bytes):"
                          " edit it in one place only, or compile the text without its reference (--fresh)");
    }

    // A line kept by one routine in bytes that another's edit replaces.
    void FindKeptCodeGivingWay()
    {
        std::vector<std::pair<std::size_t, std::size_t>> replaced; // [start, end), sorted
        for (const Hunk& hunk : hunks_)
            if (hunk.refEnd > hunk.refStart)
                replaced.emplace_back(hunk.refStart, hunk.refEnd);
        for (const Routine& routine : program_.routines) {
            for (const Item& item : routine.items) {
                if (!item.kept)
                    continue;
                const auto after = std::ranges::upper_bound(replaced, std::pair(std::size_t{item.kept->offset},
                                                                                 SIZE_MAX));
                if (after != replaced.begin() && std::prev(after)->second > item.kept->offset) {
                    errors_.Add(item.line, "an edit elsewhere replaces the code of this line, which two blocks"
                                           " share: edit it in one place only, or compile without the reference"
                                           " (--fresh)");
                    return;
                }
            }
        }
    }

    // Where the reference's byte p goes: after the edits before it, moved
    // by as much as they changed the length; into an edit, to its start.
    // Places outside the file (the header, the run-time, memory after the
    // file's end) stay; the end itself goes with the code before it.
    std::size_t Map(std::size_t p) const
    {
        if (p < CODE_AREA || p > reference_.File().size())
            return p;
        const auto after =
            std::ranges::upper_bound(hunks_, p, {}, [](const Hunk& hunk) { return hunk.refStart; });
        if (after == hunks_.begin())
            return p;
        const Hunk& hunk = *std::prev(after);
        if (p < hunk.refEnd)
            return hunk.newStart;
        return p - hunk.refEnd + hunk.newStart + hunk.newLength;
    }

    void Place()
    {
        out_.offsets.assign(program_.routines.size(), {});
        out_.codes.assign(program_.routines.size(), {});
        out_.starts.assign(program_.routines.size(), 0);
        for (std::size_t r = 0; r < program_.routines.size(); ++r) {
            out_.offsets[r].assign(program_.routines[r].items.size(), 0);
            out_.codes[r].assign(program_.routines[r].items.size(), Code{});
        }
        std::int64_t delta = 0;
        std::vector<std::optional<std::size_t>> startHunk(program_.routines.size());
        for (Hunk& hunk : hunks_) {
            const Routine& routine = program_.routines[hunk.routine];
            hunk.newStart = static_cast<std::size_t>(static_cast<std::int64_t>(hunk.refStart) + delta);
            std::size_t at = hunk.newStart;
            for (std::size_t i = hunk.first; i < hunk.last; ++i) {
                out_.offsets[hunk.routine][i] = at;
                at += LengthOf(routine.items[i]);
            }
            hunk.newLength = at - hunk.newStart;
            delta += static_cast<std::int64_t>(hunk.newLength) -
                     static_cast<std::int64_t>(hunk.refEnd - hunk.refStart);
            if (!routine.start || hunk.refStart == *routine.start)
                startHunk[hunk.routine] = hunk.newStart;
        }
        for (std::size_t r = 0; r < program_.routines.size(); ++r) {
            const Routine& routine = program_.routines[r];
            for (std::size_t i = 0; i < routine.items.size(); ++i)
                if (routine.items[i].kept)
                    out_.offsets[r][i] = Map(routine.items[i].kept->offset);
            out_.starts[r] = !routine.items.empty() ? out_.offsets[r].front()
                             : startHunk[r]         ? *startHunk[r]
                                                    : Map(*routine.start);
        }
    }

    std::size_t EndOf(std::size_t r) const
    {
        const Routine& routine = program_.routines[r];
        if (routine.items.empty())
            return out_.starts[r];
        return out_.offsets[r].back() + LengthOf(routine.items.back());
    }

    std::optional<std::size_t> Resolve(const Target& target) const
    {
        switch (target.kind) {
        case Target::Kind::Item:
            return target.item < out_.offsets[target.routine].size() ? out_.offsets[target.routine][target.item]
                                                                     : EndOf(target.routine);
        case Target::Kind::Reference:
            return Map(target.offset);
        case Target::Kind::File:
            return target.offset;
        case Target::Kind::None:
            break;
        }
        return std::nullopt;
    }

    // The reference's bytes [from, to), zeros past its end.
    void CopyReference(std::size_t from, std::size_t to)
    {
        const QZByteArray& reference = reference_.File();
        const std::size_t copied = std::min(to, reference.size());
        if (from < copied)
            out_.file.insert(out_.file.end(), reference.begin() + static_cast<std::ptrdiff_t>(from),
                             reference.begin() + static_cast<std::ptrdiff_t>(copied));
        if (to > std::max(from, copied))
            out_.file.resize(out_.file.size() + to - std::max(from, copied), 0);
    }

    void Write()
    {
        out_.file.clear();
        out_.retargeted.assign(program_.routines.size(), false);
        std::size_t cursor = 0;
        for (const Hunk& hunk : hunks_) {
            CopyReference(cursor, hunk.refStart);
            out_.file.resize(out_.file.size() + hunk.newLength, 0);
            cursor = std::max(cursor, hunk.refEnd);
        }
        CopyReference(cursor, reference_.File().size());
        if (FaultPastLastAddress())
            return;
        for (std::size_t r = 0; r < program_.routines.size() && !errors_.Full(); ++r)
            for (std::size_t i = 0; i < program_.routines[r].items.size() && !errors_.Full(); ++i)
                WriteItem(r, i);
    }

    // Code the layout places past address 0xFFFF, which the game cannot
    // load, told once, on the line of the first item placed across it; or
    // a file it makes longer past there (only bytes after the code passing
    // it), on the line of the last new item. Bytes the reference already
    // holds there stay as they are.
    bool FaultPastLastAddress()
    {
        const std::size_t room = HIGHEST_ADDRESS + 1 - loadBase_;
        std::optional<std::pair<std::size_t, std::size_t>> firstAcross;
        std::optional<std::pair<std::size_t, std::size_t>> lastNew;
        const auto at = [this](const std::pair<std::size_t, std::size_t>& item) {
            return out_.offsets[item.first][item.second];
        };
        for (std::size_t r = 0; r < program_.routines.size(); ++r) {
            const std::vector<Item>& items = program_.routines[r].items;
            for (std::size_t i = 0; i < items.size(); ++i) {
                const std::pair item(r, i);
                const bool moved = !items[i].kept || items[i].kept->offset != at(item);
                if (moved && at(item) + LengthOf(items[i]) > room && (!firstAcross || at(item) < at(*firstAcross)))
                    firstAcross = item;
                if (items[i].IsNew() && (!lastNew || at(item) > at(*lastNew)))
                    lastNew = item;
            }
        }
        const bool grown = out_.file.size() > std::max(room, reference_.File().size());
        const auto blamed = firstAcross ? firstAcross : grown ? lastNew : std::nullopt;
        if (!blamed && !grown)
            return false;
        if (!blamed)
            errors_.Add(1, std::string(PAST_LAST_ADDRESS));
        else if (const Item& item = program_.routines[blamed->first].items[blamed->second]; item.IsNew())
            errors_.Add(item.line, std::string(PAST_LAST_ADDRESS));
        else
            errors_.Add(item.line, "the code written anew before this line's moves it past address 0xFFFF, the last"
                                   " a file can hold");
        return true;
    }

    void WriteItem(std::size_t r, std::size_t i)
    {
        const Item& item = program_.routines[r].items[i];
        const std::size_t at = out_.offsets[r][i];
        const std::optional<std::size_t> target = Resolve(item.target);
        Code& code = out_.codes[r][i];
        code = item.code;
        if (item.kept && !target)
            return; // its bytes are in place
        if (target) {
            if (item.kept && TargetOf(code) && Map(*TargetOf(code)) != *target)
                out_.retargeted[r] = true;
            SetTarget(code, static_cast<std::uint32_t>(*target));
        }
        std::string fault;
        const std::optional<CodeBytes> bytes = WriteCode(code, at, loadBase_, fault);
        if (!bytes) {
            if (item.kept)
                errors_.Add(EditedLineNear(r, i), "an edit here moves what the branch or jump of line " +
                                                      std::to_string(item.line) + " goes to: " + fault);
            else if (IsBranch(code.row) && item.target.kind == Target::Kind::Item && target > at)
                errors_.Add(item.line, "its block runs " + std::to_string(*target - at - LengthOf(item)) +
                                           " bytes to where it ends, and a branch reaches 127: make it shorter");
            else
                errors_.Add(item.line, fault);
            return;
        }
        std::copy_n(bytes->bytes.begin(), bytes->length, out_.file.begin() + static_cast<std::ptrdiff_t>(at));
    }

    // The new items, and items before a new one, whose code the scan reads
    // otherwise: where taking another code can mend it. (The check that
    // follows the layout reads every line.)
    std::vector<std::pair<std::size_t, std::size_t>> FindMisread() const
    {
        std::vector<std::pair<std::size_t, std::size_t>> misread;
        for (std::size_t r = 0; r < program_.routines.size(); ++r) {
            const std::vector<Item>& items = program_.routines[r].items;
            for (std::size_t i = 0; i < items.size(); ++i) {
                if (!items[i].IsNew() && (i + 1 == items.size() || !items[i + 1].IsNew()))
                    continue;
                const std::uint8_t row = items[i].code.row;
                const std::optional<std::size_t> read = MatchingTemplate(out_.file, out_.offsets[r][i]);
                if (row == Code::FALLBACK ? read.has_value() : read != row)
                    misread.emplace_back(r, i);
            }
        }
        return misread;
    }

    // The item's next code, or its successor's, where the item is new.
    bool TakeNextCode(std::size_t r, std::size_t i)
    {
        std::vector<Item>& items = program_.routines[r].items;
        for (std::size_t j = i; j < std::min(i + 2, items.size()); ++j) {
            if (items[j].IsNew() && items[j].chosen + 1 < items[j].codes.size()) {
                items[j].code = items[j].codes[++items[j].chosen];
                return true;
            }
        }
        return false;
    }

    void ReportMisread(std::size_t r, std::size_t i)
    {
        const std::string read = CodeLineAt(out_.file, out_.offsets[r][i], loadBase_);
        const std::string statement = read.substr(read.find(": ") + 2);
        errors_.Add(EditedLineNear(r, i), "the code of line " + std::to_string(program_.routines[r].items[i].line) +
                                              " and the code after it would read back as one statement, " +
                                              QuotedLine(statement) + ": change one of them");
    }

    void WriteHeaderByte(std::size_t offset, std::uint8_t value)
    {
        if (HeaderByte(out_.file, offset) == value)
            return;
        if (out_.file.size() < CODE_AREA)
            out_.file.resize(CODE_AREA, 0);
        out_.file[offset] = value;
    }

    void WriteAddress(std::size_t lowTable, int t, std::uint32_t address)
    {
        const std::size_t low = lowTable + static_cast<std::size_t>(t);
        WriteHeaderByte(low, static_cast<std::uint8_t>(address & 0xFF));
        WriteHeaderByte(low + 0x20, static_cast<std::uint8_t>(address >> 8));
    }

    // An address the text does not give goes where the byte it named went.
    std::uint32_t Mapped(std::uint32_t address) const
    {
        if (address < loadBase_ + CODE_AREA)
            return address;
        const std::size_t moved = Map(address - loadBase_) + loadBase_;
        return moved <= HIGHEST_ADDRESS ? static_cast<std::uint32_t>(moved) : address;
    }

    void WriteHeader()
    {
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
            std::array<std::uint32_t, 2> addresses = {Mapped(HeaderAddress(reference, ACTION_LOW, t)),
                                                      Mapped(HeaderAddress(reference, HITS_LOW, t))};
            for (std::size_t r = 0; r < program_.routines.size(); ++r) {
                const Routine& routine = program_.routines[r];
                if (routine.type != t)
                    continue;
                const std::size_t start = out_.starts[r] + loadBase_;
                if (!routine.removed && start > HIGHEST_ADDRESS)
                    errors_.Add(routine.headingLine, "the routine would begin past address 0xFFFF");
                addresses[routine.kind == BlockKind::Action ? 0 : 1] =
                    routine.removed ? 0 : static_cast<std::uint32_t>(start);
            }
            WriteAddress(ACTION_LOW, t, addresses[0]);
            WriteAddress(HITS_LOW, t, addresses[1]);
        }
    }

    Program& program_;
    const Reference& reference_;
    const std::uint32_t loadBase_;
    CompileErrors& errors_;
    std::vector<Hunk> hunks_;
    LaidOut out_;
};

} // namespace

LaidOut LayOut(Program& program, const Reference& reference, CompileErrors& errors)
{
    return Layout(program, reference, errors).Run();
}
