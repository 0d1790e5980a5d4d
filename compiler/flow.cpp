#include "compiler/flow.h"

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>

#include "common/hex.h"
#include "common/object_layout.h"
#include "common/quoted.h"
#include "decompiler/templates.h"

namespace {

using namespace object_layout;
using Kind = Entry::Kind;

bool IsTailCall(const Code& code)
{
    return EndsPath(code.row) && !TargetOf(code) && CodeLength(code) > 1;
}

bool IsEnd(const Code& code)
{
    return EndsPath(code.row) && CodeLength(code) == 1;
}

// A load that the tidied text does not show.
bool IsUnshown(std::uint8_t row)
{
    return row < PATTERNS.size() && PATTERNS[row].text == "UNKNOWN COMMAND";
}

// The statement a code stands for, as the decoder writes it, without the
// target of a branch or jump: "IF NOT KEY", "MOVE(E)", "EA".
std::string StatementOf(const Code& code)
{
    if (code.row == Code::FALLBACK)
        return Hex(code.values[0], 2);
    std::string text;
    std::size_t operand = 0;
    for (const TextPiece& piece : Templates()[code.row].text) {
        if (const auto* literal = std::get_if<std::string_view>(&piece)) {
            text += *literal;
            continue;
        }
        const Operand& written = std::get<Operand>(piece);
        const std::uint32_t value = code.values[operand++];
        if (written.form != OperandForm::BranchTarget && written.form != OperandForm::Address)
            AppendOperand(text, written.form, value, written.reference);
    }
    constexpr std::string_view TO = " GOTO ";
    if (text.ends_with(TO))
        text.resize(text.size() - TO.size());
    return text;
}

bool SameStatement(Code a, Code b)
{
    if (a.row == b.row) {
        SetTarget(a, 0);
        SetTarget(b, 0);
        if (a == b)
            return true;
    }
    return StatementOf(a) == StatementOf(b);
}

// Where the text's flow goes: a statement, a position in the text to go on
// from, or where the text says no more.
struct Place {
    enum class Kind : std::uint8_t {
        Step,      // the statement of an entry
        At,        // an entry, or a routine's end, from which the flow goes on
        Open,      // a routine's end: it runs on into what follows, which the text does not say
        Return,    // a kept tail call's: its path ends
        Reference, // a byte of the reference, wherever it went
        File,      // a file offset as it stands
        Spin,      // jumps that only jump to each other
    };
    Kind kind = Kind::Open;
    std::uint32_t routine = 0;
    std::uint32_t entry = 0;
    std::uint32_t offset = 0;

    static Place Entry(Kind kind, std::size_t routine, std::size_t entry)
    {
        return {kind, static_cast<std::uint32_t>(routine), static_cast<std::uint32_t>(entry), 0};
    }
    static Place Offset(Kind kind, std::uint32_t offset) { return {kind, 0, 0, offset}; }
};

// The ways on from a statement: none, one or two.
template <typename Way>
struct Ways {
    std::array<Way, 2> ways{};
    std::size_t count = 0;
};

// The text's flow: its statements, and where each branch and jump goes as
// the text says (the targets its reading gave them).
class TextFlow {
public:
    TextFlow(const Program& program, bool tidied) : program_(program), tidied_(tidied)
    {
        for (std::size_t r = 0; r < program.routines.size(); ++r) {
            const std::vector<::Entry>& entries = program.routines[r].entries;
            firstId_.push_back(entryCount_);
            entryCount_ += entries.size();
            for (std::size_t e = 0; e < entries.size(); ++e)
                if (entries[e].kept)
                    keptAt_.try_emplace(entries[e].kept->offset, Place::Entry(Place::Kind::At, r, e));
        }
    }

    // The first statement from an entry on: ENDIFs and LABELs are places,
    // the loads the tidied text does not show are passed over, and jumps
    // are followed.
    Place From(std::size_t r, std::size_t e) const
    {
        for (std::size_t jumps = 0;;) {
            const std::vector<::Entry>& entries = program_.routines[r].entries;
            if (e >= entries.size())
                return {};
            const ::Entry& entry = entries[e];
            if (!entry.IsCode() || (tidied_ && IsUnshown(entry.code.row))) {
                ++e;
                continue;
            }
            if (entry.kind != Kind::Goto && entry.kind != Kind::Else)
                return Place::Entry(Place::Kind::Step, r, e);
            if (++jumps > entryCount_) // more jumps than entries: they only jump to each other
                return {Place::Kind::Spin};
            const Place to = Of(entry.target);
            if (to.kind != Place::Kind::At)
                return to;
            r = to.routine;
            e = to.entry;
        }
    }

    // What a statement leads to: none for END, the two ways of a test (on
    // into its block, then where it branches), one for any other.
    Ways<Place> Next(std::size_t r, std::size_t e) const
    {
        const ::Entry& entry = program_.routines[r].entries[e];
        if (IsEnd(entry.code))
            return {};
        if (entry.kept && IsTailCall(entry.code))
            return {{Place{Place::Kind::Return}}, 1};
        const Place on = From(r, e + 1);
        if (entry.kind != Kind::If || entry.bareIf)
            return {{on}, 1};
        const Place to = Of(entry.target);
        return {{on, to.kind == Place::Kind::At ? From(to.routine, to.entry) : to}, 2};
    }

    std::size_t Id(const Place& step) const { return firstId_[step.routine] + step.entry; }
    std::size_t Size() const { return entryCount_; }

private:
    // A target as a place: a byte of the reference is the line kept from
    // there, where the text has it.
    Place Of(const ::Target& target) const
    {
        switch (target.kind) {
        case ::Target::Kind::Entry:
            return Place::Entry(Place::Kind::At, target.routine, target.entry);
        case ::Target::Kind::Reference: {
            const auto kept = keptAt_.find(target.offset);
            return kept != keptAt_.end() ? kept->second : Place::Offset(Place::Kind::Reference, target.offset);
        }
        case ::Target::Kind::File:
            return Place::Offset(Place::Kind::File, target.offset);
        case ::Target::Kind::None:
            break;
        }
        return {Place::Kind::Spin}; // no target: the reading refused the text
    }

    const Program& program_;
    const bool tidied_;
    std::size_t entryCount_ = 0; // of all routines
    std::map<std::uint32_t, Place> keptAt_; // by the reference's offset
    std::vector<std::size_t> firstId_;      // by routine, the number of the entries before it
};

// The file's flow, from the scan's reading of its bytes: what the scan of
// its blocks read at each place, and elsewhere (a jump into the middle of
// a code) what it would read there.
class FileFlow {
public:
    FileFlow(const QZByteArray& file, const DirectText& scanned, std::uint32_t loadBase, bool tidied)
        : file_(file), loadBase_(loadBase), tidied_(tidied), rowAt_(file.size(), ScannedCode::NOT_CODE)
    {
        for (const ScannedCode& code : scanned.code)
            if (code.row != ScannedCode::NOT_CODE && code.offset < rowAt_.size())
                rowAt_[code.offset] = code.row;
    }

    // The code at offset p, or nothing outside the code.
    std::optional<Code> CodeAt(std::size_t p) const
    {
        if (p < CODE_AREA || p >= file_.size())
            return std::nullopt;
        std::uint8_t row = rowAt_[p];
        if (row == ScannedCode::NOT_CODE) {
            const std::optional<std::size_t> matched = MatchingTemplate(file_, p);
            row = static_cast<std::uint8_t>(matched ? *matched : Code::FALLBACK);
        }
        const ScannedCode scanned{static_cast<std::uint32_t>(p),
                                  static_cast<std::uint8_t>(row != Code::FALLBACK ? Templates()[row].hex.length : 1), row};
        return ReadCode(scanned, file_, loadBase_);
    }

    // The places a path from p passes before its first statement (p, and
    // where the jumps and the loads the text does not show lead), and the
    // code at the last: the statement's, unless the path leaves the code
    // (none) or spins (a jump).
    struct Path {
        std::vector<std::size_t> places;
        std::optional<Code> last;

        bool Passes(std::size_t p) const { return std::ranges::find(places, p) != places.end(); }
        bool Spins() const { return last && TargetOf(*last) && !IsBranch(last->row); }
    };
    void Follow(std::size_t p, Path& path) const
    {
        path.places.assign(1, p);
        for (path.last = CodeAt(p); path.last; path.last = CodeAt(p)) {
            if (tidied_ && IsUnshown(path.last->row))
                p += CodeLength(*path.last);
            else if (TargetOf(*path.last) && !IsBranch(path.last->row))
                p = *TargetOf(*path.last);
            else
                break;
            if (path.Passes(p))
                break;
            path.places.push_back(p);
        }
    }

private:
    const QZByteArray& file_;
    const std::uint32_t loadBase_;
    const bool tidied_;
    std::vector<std::uint8_t> rowAt_; // by offset, the template the scan read there
};

// Where the file goes after a code at p: a place in it, or a return.
struct FileNext {
    bool returns = false;
    std::size_t offset = 0;
};

class FlowComparison {
public:
    FlowComparison(const Program& program, ScriptForm form, const Relocation& relocation, const QZByteArray& file,
                   const DirectText& scanned, std::uint32_t loadBase)
        : program_(program), relocation_(relocation), file_(file), loadBase_(loadBase),
          text_(program, form == ScriptForm::Tidied), flow_(file, scanned, loadBase, form == ScriptForm::Tidied),
          metAt_(text_.Size(), 0)
    {
    }

    std::vector<CompileError> Run()
    {
        for (std::size_t r = 0; r < program_.routines.size() && !fault_; ++r) {
            const Routine& routine = program_.routines[r];
            const std::uint32_t address =
                HeaderAddress(file_, routine.kind == BlockKind::Action ? ACTION_LOW : HITS_LOW, routine.type);
            if (!routine.Named()) {
                if (address != 0)
                    Fault(routine.headingLine, "the header gives this routine an address, though it has no statement");
                continue;
            }
            if (!routine.HasCode())
                continue;
            if (address < loadBase_ + CODE_AREA) {
                Fault(routine.headingLine, "the header gives this routine no address");
                continue;
            }
            Walk(text_.From(r, 0), {false, address - loadBase_}, routine.headingLine);
        }
        if (fault_)
            return {*fault_};
        return {};
    }

private:
    void Fault(std::size_t line, std::string reason)
    {
        if (!fault_)
            fault_ = CompileError{line, std::move(reason)};
    }

    std::string Said(const FileFlow::Path& path) const
    {
        return path.last ? QuotedLine(StatementOf(*path.last))
                         : "a jump out of the code, to 0x" + Hex(path.places.back(), 4);
    }

    void Walk(Place first, FileNext file, std::size_t line)
    {
        pending_.assign(1, {first, file, line});
        while (!pending_.empty() && !fault_) {
            const auto [place, next, from] = pending_.back();
            pending_.pop_back();
            Visit(place, next, from);
        }
    }

    // Whether a statement of the text was met at that place of the file
    // before; each is met at one place, as a rule.
    bool Met(const Place& step, std::size_t at)
    {
        std::uint32_t& first = metAt_[text_.Id(step)];
        if (first == 0)
            first = static_cast<std::uint32_t>(at) + 1;
        else if (first == at + 1 || !metElsewhere_.insert(text_.Id(step) << 32 | at).second)
            return true;
        return false;
    }

    void Visit(const Place& place, const FileNext& next, std::size_t from)
    {
        if (place.kind == Place::Kind::Open)
            return;
        FileFlow::Path& path = path_;
        if (next.returns)
            path = {};
        else
            flow_.Follow(next.offset, path);
        switch (place.kind) {
        case Place::Kind::Return:
            if (!next.returns && !(path.last && IsEnd(*path.last)))
                Fault(from, "the compiled code goes on after this line, which ends its path, to " + Said(path));
            return;
        case Place::Kind::Reference:
        case Place::Kind::File: {
            const std::size_t expected =
                place.kind == Place::Kind::File ? place.offset : relocation_.Map(place.offset);
            if (next.returns || !path.Passes(expected))
                Fault(from, "the compiled code does not go on to 0x" + Hex(expected, 4) + " after this line");
            return;
        }
        case Place::Kind::Spin:
            if (next.returns || !path.Spins())
                Fault(from, "the compiled code does not wait in a loop of jumps after this line, as the text does");
            return;
        default:
            break;
        }
        const ::Entry& entry = program_.routines[place.routine].entries[place.entry];
        if (next.returns) {
            if (!IsEnd(entry.code))
                Fault(from, "after this line the compiled code returns, where the text goes on to line " +
                                std::to_string(entry.line));
            return;
        }
        if (Met(place, path.places.back()))
            return;
        const std::optional<Code>& code = path.last;
        bool turned = false;
        if (!code || !(SameStatement(entry.code, *code) ||
                       (turned = IsBranch(code->row) && SameStatement(entry.code, {OppositeBranch(code->row), code->values})))) {
            Fault(from, "after this line the compiled code runs " + Said(path) + ", where the text goes on to line " +
                            std::to_string(entry.line));
            return;
        }
        Ways<FileNext> after;
        if (IsTailCall(*code))
            after.ways[after.count++] = {true, 0};
        else if (!IsEnd(*code))
            after.ways[after.count++] = {false, path.places.back() + CodeLength(*code)};
        if (IsBranch(code->row))
            after.ways[after.count++] = {false, *TargetOf(*code)};
        if (turned)
            std::swap(after.ways[0], after.ways[1]);
        const Ways<Place> text = text_.Next(place.routine, place.entry);
        if (text.count != after.count && !(text.count == 1 && text.ways[0].kind == Place::Kind::Open)) {
            Fault(entry.line, "the compiled code does not go on from this line as the text does");
            return;
        }
        for (std::size_t k = std::min(text.count, after.count); k-- > 0;) // the way on into a block first
            pending_.emplace_back(text.ways[k], after.ways[k], entry.line);
    }

    const Program& program_;
    const Relocation& relocation_;
    const QZByteArray& file_;
    const std::uint32_t loadBase_;
    TextFlow text_;
    FileFlow flow_;
    std::vector<std::tuple<Place, FileNext, std::size_t>> pending_; // to visit, with the line they come from
    FileFlow::Path path_;
    std::vector<std::uint32_t> metAt_;               // by statement: the place it was first met at, plus 1
    std::unordered_set<std::size_t> metElsewhere_;   // a statement, and another place it was met at
    std::optional<CompileError> fault_;
};

} // namespace

std::vector<CompileError> CompareFlow(const Program& program, ScriptForm form, const Relocation& relocation,
                                      const QZByteArray& file, const DirectText& scanned, std::uint32_t loadBase)
{
    return FlowComparison(program, form, relocation, file, scanned, loadBase).Run();
}
