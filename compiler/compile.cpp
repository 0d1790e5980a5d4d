#include "compiler/compile.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string_view>

#include "common/object_layout.h"
#include "common/quoted.h"
#include "common/text_form.h"
#include "compiler/flow.h"
#include "compiler/layout.h"
#include "compiler/line_diff.h"
#include "compiler/reference.h"
#include "compiler/script_text.h"
#include "compiler/untidy.h"
#include "decompiler/text_budget.h"

namespace {

using namespace object_layout;

bool FitsAuthorField(std::string_view name)
{
    return name.size() <= AUTHOR_FIELD_SIZE &&
           std::ranges::all_of(name, [](char c) { return IsPrintableAscii(static_cast<std::uint8_t>(c)); });
}

// A fault told on the line the user edited nearest to where it shows.
class Faults {
public:
    Faults(const Program& program, CompileErrors& errors) : edited_(program.editedLines), errors_(errors) {}

    void Add(std::size_t line, const std::string& reason)
    {
        const std::size_t edited = NearestEdited(line);
        errors_.Add(edited, edited == line ? reason : "line " + std::to_string(line) + ": " + reason);
    }

private:
    std::size_t NearestEdited(std::size_t line) const
    {
        if (edited_.empty())
            return line;
        const auto after = std::ranges::lower_bound(edited_, line);
        if (after == edited_.begin())
            return *after;
        if (after == edited_.end() || line - after[-1] <= *after - line)
            return after[-1];
        return *after;
    }

    const std::vector<std::size_t>& edited_;
    CompileErrors& errors_;
};

// The bytes against their forward twin, the scan: each routine must read
// back as the code laid out, no line more or less, but for the code of
// another routine after its own, which the decoder shows in the block
// before it where the header's addresses do not end that block (a routine
// the header no longer names, a hits routine of another type).
void CheckScan(const Program& program, const LaidOut& laid, const DirectText& direct, bool eEdition, Faults& faults)
{
    std::vector<std::size_t> placed; // the offsets of all code laid out
    for (const std::vector<Placed>& codes : laid.placed)
        for (const Placed& code : codes)
            placed.push_back(code.offset);
    std::ranges::sort(placed);
    std::size_t next = 0; // of the decoded routines
    for (std::size_t r = 0; r < program.routines.size(); ++r) {
        const Routine& routine = program.routines[r];
        if (!routine.Named())
            continue;
        const DirectRoutine* read = next < direct.routines.size() ? &direct.routines[next++] : nullptr;
        if (!read || read->type != routine.type || read->kind != routine.kind) {
            faults.Add(routine.headingLine, RoutineName(routine.type, routine.kind) +
                                                " would not read back under its heading: the header cannot"
                                                " name it where it stands");
            return;
        }
        const std::vector<Placed>& ownCodes = laid.placed[r];
        const auto lineOf = [&](std::size_t i) {
            return i < ownCodes.size() ? routine.entries[ownCodes[i].entry].line
                   : ownCodes.empty() ? routine.headingLine
                                      : routine.entries[ownCodes.back().entry].line;
        };
        for (std::size_t i = 0; i < std::max(read->lines.size(), ownCodes.size()); ++i) {
            if (i >= ownCodes.size() && std::ranges::binary_search(placed, direct.code[read->lines[i]].offset))
                break;
            if (i < read->lines.size() && i < ownCodes.size()) {
                const ScannedCode& scanned = direct.code[read->lines[i]];
                if (scanned.offset == ownCodes[i].offset && scanned.row == ownCodes[i].code.row) {
                    if (ReadCode(scanned, laid.file, LoadBase(eEdition)) == ownCodes[i].code)
                        continue;
                    // Its template is right and its bytes not: another
                    // line, of a block that shares its bytes, wrote them.
                    faults.Add(lineOf(i), "this edit moves code that another block shows too (the blocks share"
                                          " their bytes): edit it in one place only, or compile the text without"
                                          " its reference");
                    return;
                }
            }
            faults.Add(lineOf(i), i < read->lines.size()
                                      ? "the code here would read back as " +
                                            QuotedLine(CodeLineAt(laid.file, direct.code[read->lines[i]].offset,
                                                                  LoadBase(eEdition))) +
                                            " in " + RoutineName(routine.type, routine.kind)
                                      : "the code from this line on would not read back in " +
                                            RoutineName(routine.type, routine.kind));
            return;
        }
    }
    if (next < direct.routines.size())
        faults.Add(1, "the file would read back with a further block, " +
                          RoutineName(direct.routines[next].type, direct.routines[next].kind));
}

// How the compiled file reads back where it spells the text otherwise: in
// the tidied form, its statements with the names of labels left out (a
// text's labels are named as it likes, a decoded file's by their offsets,
// which the renames list), in the direct form the lines themselves.
class ReadBack {
public:
    ReadBack(const ScriptText& text, const ScriptText& decoded) : tidied_(text.form == ScriptForm::Tidied)
    {
        // The tidy pass reads the author line as any other: "GOTO 0x" in a
        // name is a jump, which it names by a label.
        if (decoded.author != text.author)
            Differ(1, "reads back as " + QuotedLine(std::string(AUTHOR_PREFIX) + decoded.author));
        for (std::size_t t = 0; t < TYPE_COUNT; ++t)
            for (const RoutineText& routine : text.types[t].routines) {
                const RoutineText* back = FindRoutine(decoded.types[t], routine.kind);
                if (!back)
                    Differ(routine.headingLine, "is left out when the file is decoded"); // a heading with no code
                Compare(routine.lines, Lines(back), routine.headingLine);
            }
        Compare(text.trailingLabels, decoded.trailingLabels, 1);
    }

    // "line 5 reads back as "ELSE", which runs the same (and 3 more lines
    // read back otherwise)", or "line 12 is left out when the file is
    // decoded, ...", or nothing where the file reads back as the text.
    std::optional<CompileError> Note() const
    {
        if (!first_)
            return std::nullopt;
        std::string note = "line " + std::to_string(first_->first) + " " + first_->second + ", which runs the same";
        if (more_ > 0)
            note += " (and " + std::to_string(more_) + (more_ == 1 ? " more line reads" : " more lines read") +
                    " back otherwise)";
        return CompileError{first_->first, note};
    }

    std::vector<RenamedLabel> renamed;

private:
    static const std::vector<TextLine>& Lines(const RoutineText* routine)
    {
        static const std::vector<TextLine> NONE;
        return routine ? routine->lines : NONE;
    }

    // A statement as compared: a label's name left out of a LABEL or GOTO.
    std::string_view Spelling(std::string_view text) const
    {
        if (!tidied_)
            return text;
        for (const std::string_view prefix : {LABEL_PREFIX, GOTO_PREFIX})
            if (text.starts_with(prefix))
                return prefix;
        return text;
    }

    std::vector<const TextLine*> Statements(const std::vector<TextLine>& lines) const
    {
        std::vector<const TextLine*> statements;
        for (const TextLine& line : lines)
            if (!tidied_ || line.text != "UNKNOWN COMMAND")
                statements.push_back(&line);
        return statements;
    }

    // The statements of a routine and of its reading back, paired: a line
    // the reading has not, or has another in place of, and a line the
    // reading has more, after the line before it (the heading's, `heading`).
    void Compare(const std::vector<TextLine>& written, const std::vector<TextLine>& decoded, std::size_t heading)
    {
        const std::vector<const TextLine*> text = Statements(written), back = Statements(decoded);
        std::vector<std::string_view> a, b;
        for (const TextLine* line : back)
            a.push_back(Spelling(line->text));
        for (const TextLine* line : text)
            b.push_back(Spelling(line->text));
        const std::vector<std::size_t> pairs = PairLines(a, b);
        std::vector<bool> backPaired(back.size(), false);
        for (const std::size_t paired : pairs)
            if (paired != UNPAIRED)
                backPaired[paired] = true;
        std::size_t k = 0; // the next decoded statement
        std::size_t before = heading;
        for (std::size_t i = 0; i <= text.size(); ++i) {
            const std::size_t upTo = i == text.size() ? back.size() : pairs[i] == UNPAIRED ? k : pairs[i];
            for (; k < upTo; ++k)
                Differ(before, "reads back followed by " + QuotedLine(back[k]->text));
            if (i == text.size())
                break;
            before = text[i]->number;
            if (pairs[i] != UNPAIRED) {
                NoteRename(*text[i], back[k++]->text);
            } else if (k < back.size() && !backPaired[k]) {
                Differ(before, "reads back as " + QuotedLine(back[k++]->text));
            } else {
                Differ(before, "is left out when the file is decoded");
            }
        }
    }

    void Differ(std::size_t line, std::string how)
    {
        if (first_)
            ++more_;
        else
            first_ = {line, std::move(how)};
    }

    void NoteRename(const TextLine& line, std::string_view decoded)
    {
        const std::string_view prefix = Spelling(line.text);
        if (prefix == line.text)
            return;
        const std::string_view name = line.text.substr(prefix.size()), decodedName = decoded.substr(prefix.size());
        if (name != decodedName && NamedOffset(name) && renamedNames_.insert(name).second)
            renamed.push_back({line.number, std::string(name), std::string(decodedName)});
    }

    const bool tidied_;
    std::optional<std::pair<std::size_t, std::string>> first_;
    std::size_t more_ = 0;
    std::set<std::string_view> renamedNames_;
};

// A routine the text changed that runs on past its last line into the code
// after it: its last statement goes on, or a branch or jump goes to its end.
void WarnOfRunningOn(const Program& program, std::vector<CompileError>& warnings)
{
    for (std::size_t r = 0; r < program.routines.size(); ++r) {
        const Routine& routine = program.routines[r];
        if (!routine.Named() || !routine.edited)
            continue;
        const auto last = std::ranges::find_if(routine.entries.rbegin(), routine.entries.rend(), &Entry::IsCode);
        if (last == routine.entries.rend())
            continue;
        const bool runsOn =
            !EndsPath(last->code.row) || std::ranges::any_of(routine.entries, [&](const Entry& entry) {
                return entry.target.kind == Target::Kind::Entry && entry.target.routine == r &&
                       entry.target.entry >= static_cast<std::size_t>(routine.entries.rend() - last);
            });
        if (runsOn)
            warnings.push_back({last->line, RoutineName(routine.type, routine.kind) +
                                                " runs on past its last line into the code after it: end it with"
                                                " END or a GOTO"});
    }
}

// What the text changes of its reference; of a text refused, as far as its
// reading tells (no file was laid out).
Changes ChangesFrom(const Program& program, const LaidOut* laid, const Reference& reference)
{
    Changes changes;
    changes.author = program.authorEdited && reference.Given();
    changes.flags = FlagsChanged(program, reference.File());
    for (std::size_t r = 0; r < program.routines.size(); ++r) {
        const Routine& routine = program.routines[r];
        if (!routine.edited && !(laid && laid->retargeted[r])) {
            ++changes.keptRoutines;
            continue;
        }
        const RoutineChange::Kind kind = !routine.Named() ? RoutineChange::Kind::Removed
                                         : !routine.start ? RoutineChange::Kind::Added
                                                          : RoutineChange::Kind::Edited;
        changes.routines.push_back({routine.type, routine.kind, kind});
    }
    changes.identical = laid && laid->file == reference.File();
    return changes;
}

CompileResult Refused(const CompileErrors& errors, Changes changes = {})
{
    CompileResult result;
    result.errors = errors.Sorted();
    result.changes = std::move(changes);
    return result;
}

} // namespace

CompileResult CompileScript(const LineList& lines, bool eEdition, const QZByteArray* reference)
{
    CompileErrors errors;
    // A text whose shape is at fault is read on, as far as it can be, for
    // the faults of its statements too: all are told at once.
    const ScriptText text = ReadScriptText(lines, errors);
    if (errors.Full())
        return Refused(errors);
    try {
        Reference base(reference ? *reference : BlankObjectFile(), eEdition, text.form, reference != nullptr);
        Program program = ReadProgram(text, base, eEdition, errors);
        if (program.authorEdited && !FitsAuthorField(program.author))
            errors.Add(1, "the author's name holds at most 16 characters, each a printable ASCII character");
        if (errors.Any())
            return Refused(errors, ChangesFrom(program, nullptr, base));
        if (program.asLoaded) {
            CompileResult result;
            result.file = base.File();
            result.changes.identical = true;
            result.changes.keptRoutines = program.routines.size();
            return result;
        }
        LaidOut laid = LayOut(program, base, errors);
        if (errors.Any())
            return Refused(errors, ChangesFrom(program, nullptr, base));
        CompileResult result;
        if (laid.file != base.File()) {
            base.DropText(); // the check's decoding takes its place
            Faults faults(program, errors);
            DirectText direct = DecompileDirect(laid.file, eEdition);
            CheckScan(program, laid, direct, eEdition, faults);
            if (!errors.Any() && program.CodeEdited())
                for (const CompileError& fault : CompareFlow(program, text.form, laid.relocation, laid.file, direct, LoadBase(eEdition)))
                    faults.Add(fault.line, fault.reason);
            if (errors.Any())
                return Refused(errors, ChangesFrom(program, nullptr, base));
            TidyText tidied;
            CompileErrors none; // the decoder writes the shape the reader takes
            const ScriptText decoded = text.form == ScriptForm::Tidied
                                           ? ReadTidiedText(direct, tidied)
                                           : ReadScriptText(direct.lines, none, ScriptForm::Direct);
            ReadBack readBack(text, decoded);
            if (const std::optional<CompileError> note = readBack.Note())
                result.warnings.push_back(*note);
            result.renamed = std::move(readBack.renamed);
        }
        result.warnings.insert(result.warnings.end(), program.warnings.begin(), program.warnings.end());
        WarnOfRunningOn(program, result.warnings);
        std::ranges::stable_sort(result.warnings, {}, &CompileError::line);
        result.changes = ChangesFrom(program, &laid, base);
        result.file = std::move(laid.file);
        return result;
    } catch (const TextTooLarge& tooLarge) {
        errors.Add(1, std::string("a text to compare with is too large: ") + tooLarge.what());
        return Refused(errors);
    }
}

std::string RenamesText(const std::vector<RenamedLabel>& renamed)
{
    if (renamed.empty())
        return {};
    std::string text = "LABEL " + renamed.front().name + " decodes as LABEL " + renamed.front().decodedName +
                       ", as the code before it moved";
    if (const std::size_t more = renamed.size() - 1; more == 1)
        text += " (and 1 more label named by its offset)";
    else if (more > 1)
        text += " (and " + std::to_string(more) + " more labels named by their offsets)";
    return text;
}

std::string ChangesText(const Changes& changes)
{
    if (changes.identical)
        return "the file is identical to the one it was compiled onto";
    std::vector<std::string> parts;
    if (changes.author)
        parts.emplace_back("the author");
    for (const int t : changes.flags)
        parts.push_back("Character" + std::to_string(t) + "'s flags");
    for (const RoutineChange& change : changes.routines)
        parts.push_back(RoutineName(change.type, change.routine) +
                        (change.kind == RoutineChange::Kind::Added     ? " (added)"
                         : change.kind == RoutineChange::Kind::Removed ? " (removed)"
                                                                      : ""));
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    text += parts.empty() ? "no statement changed, some code moved" : " changed";
    const std::size_t kept = changes.keptRoutines;
    text += "; " + std::to_string(kept) + (kept == 1 ? " routine" : " routines") + " kept as loaded";
    return text;
}
