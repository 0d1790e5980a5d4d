#include "compiler/compile.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>

#include "common/object_layout.h"
#include "common/quoted.h"
#include "common/text_form.h"
#include "compiler/layout.h"
#include "compiler/reference.h"
#include "compiler/script_text.h"
#include "compiler/untidy.h"
#include "decompiler/text_budget.h"
#include "decompiler/tidy/tidy_lines.h"

namespace {

using namespace object_layout;

constexpr std::string_view UNKNOWN_COMMAND = "UNKNOWN COMMAND";

bool FitsAuthorField(std::string_view name)
{
    return name.size() <= AUTHOR_FIELD_SIZE &&
           std::ranges::all_of(name, [](char c) { return IsPrintableAscii(static_cast<std::uint8_t>(c)); });
}

std::string RoutineName(int type, BlockKind kind)
{
    return "Character" + std::to_string(type) + (kind == BlockKind::Action ? "'s action" : "'s hits");
}

// The compiled file decoded, in both forms as far as the text needs: what
// the scan read, and the tidied text read back. A file equal to its
// reference decodes as the reference did.
class DecodedFile {
public:
    DecodedFile(const QZByteArray& file, const Reference& reference, bool eEdition, ScriptForm form)
    {
        if (file == reference.File()) {
            direct_ = &reference.Direct();
            script_ = &reference.Script();
            return;
        }
        ownDirect_ = DecompileDirect(file, eEdition);
        direct_ = &ownDirect_;
        if (form == ScriptForm::Tidied) {
            ownScript_ = ReadTidiedText(ownDirect_, ownTidied_);
            script_ = &ownScript_;
        }
    }
    DecodedFile(const DecodedFile&) = delete;
    DecodedFile& operator=(const DecodedFile&) = delete;

    const DirectText& Direct() const { return *direct_; }
    // In the tidied form.
    const ScriptText& Script() const { return *script_; }

private:
    DirectText ownDirect_;
    TidyText ownTidied_;
    ScriptText ownScript_;
    const DirectText* direct_ = nullptr;
    const ScriptText* script_ = nullptr;
};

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
// back as the code laid out, no line more or less.
void CheckScan(const Program& program, const LaidOut& laid, const DecodedFile& decoded, bool eEdition,
               Faults& faults)
{
    const DirectText& direct = decoded.Direct();
    std::size_t next = 0; // of the decoded routines
    for (std::size_t r = 0; r < program.routines.size(); ++r) {
        const Routine& routine = program.routines[r];
        if (routine.removed)
            continue;
        const DirectRoutine* read = next < direct.routines.size() ? &direct.routines[next++] : nullptr;
        if (!read || read->type != routine.type || read->kind != routine.kind) {
            faults.Add(routine.headingLine, RoutineName(routine.type, routine.kind) +
                                                " would not read back under its heading: the header cannot"
                                                " name it where it stands");
            return;
        }
        const std::vector<Item>& items = routine.items;
        for (std::size_t i = 0; i < std::max(read->lines.size(), items.size()); ++i) {
            if (i < read->lines.size() && i < items.size()) {
                const ScannedCode& scanned = direct.code[read->lines[i]];
                const Code& planned = laid.codes[r][i];
                if (scanned.offset == laid.offsets[r][i] && scanned.row == planned.row) {
                    if (ReadCode(scanned, laid.file, LoadBase(eEdition)) == planned)
                        continue;
                    // Its template is right and its bytes not: another
                    // line, of a block that shares its bytes, wrote them.
                    faults.Add(items[i].line, "this edit moves code that another block shows too (the blocks"
                                              " share their bytes): edit it in one place only, or compile"
                                              " without the reference (--fresh)");
                    return;
                }
            }
            const std::size_t line = i < items.size() ? items[i].line
                                     : items.empty()  ? routine.headingLine
                                                      : items.back().line;
            faults.Add(line, i < read->lines.size()
                                 ? "the code here would read back as " +
                                       QuotedLine(CodeLineAt(laid.file, direct.code[read->lines[i]].offset, LoadBase(eEdition))) +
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

// The tidied text read back against the text, statement for statement,
// with label names taken one for one: the decoder names each label by its
// place. UNKNOWN COMMANDs are no statement on either side: the tidy pass
// drops them, but for those past 0xFFFF, whose offsets it cannot take off.
class TidiedComparison {
public:
    TidiedComparison(const ScriptText& text, const ScriptText& decoded, const Program& program, Faults& faults)
        : text_(text), decoded_(decoded), unnamed_(program.unnamedLabels), faults_(faults)
    {
    }

    bool Run()
    {
        for (int t = 0; t < TYPE_COUNT; ++t) {
            const TypeText& type = text_.types[static_cast<std::size_t>(t)];
            const TypeText& back = decoded_.types[static_cast<std::size_t>(t)];
            for (std::size_t k = 0; k < type.routines.size(); ++k) {
                if (k >= back.routines.size() || back.routines[k].kind != type.routines[k].kind) {
                    faults_.Add(type.routines[k].headingLine, "this block would not read back as such");
                    return false;
                }
                if (!SameLines(type.routines[k].lines, back.routines[k].lines, type.routines[k].headingLine))
                    return false;
            }
        }
        return SameLines(text_.trailingLabels, decoded_.trailingLabels, 1);
    }

    std::vector<RenamedLabel> renamed;

private:
    // Of the text, a LABEL written anew that no GOTO names is no statement
    // either: the decoder shows none.
    std::vector<const TextLine*> Statements(const std::vector<TextLine>& lines, bool written) const
    {
        std::vector<const TextLine*> statements;
        for (const TextLine& line : lines)
            if (line.text != UNKNOWN_COMMAND && !(written && std::ranges::binary_search(unnamed_, line.number)))
                statements.push_back(&line);
        return statements;
    }

    bool SameLines(const std::vector<TextLine>& written, const std::vector<TextLine>& decoded, std::size_t heading)
    {
        const std::vector<const TextLine*> text = Statements(written, true);
        const std::vector<const TextLine*> back = Statements(decoded, false);
        for (std::size_t i = 0; i < std::max(text.size(), back.size()); ++i) {
            const std::size_t line = i < text.size() ? text[i]->number : text.empty() ? heading : text.back()->number;
            if (i >= text.size()) {
                faults_.Add(line, "the file would read back with " + QuotedLine(back[i]->text) + " after this line");
                return false;
            }
            if (i >= back.size()) {
                faults_.Add(line, "the file would read back without this line");
                return false;
            }
            if (!Matches(*text[i], back[i]->text)) {
                faults_.Add(line, "the file would read back with " + QuotedLine(back[i]->text) + " in place of this line");
                return false;
            }
        }
        return true;
    }

    bool Matches(const TextLine& written, std::string_view decoded)
    {
        for (const std::string_view prefix : {LABEL_PREFIX, GOTO_PREFIX}) {
            if (!written.text.starts_with(prefix) || !decoded.starts_with(prefix))
                continue;
            const std::string_view name = written.text.substr(prefix.size());
            const std::string_view decodedName = decoded.substr(prefix.size());
            const auto [forward, newName] = toDecoded_.emplace(name, decodedName);
            const auto [backward, newDecoded] = toWritten_.emplace(decodedName, name);
            if (newName && name != decodedName && NamedOffset(name))
                renamed.push_back({written.number, std::string(name), std::string(decodedName)});
            return forward->second == decodedName && backward->second == name;
        }
        return written.text == decoded;
    }

    const ScriptText& text_;
    const ScriptText& decoded_;
    const std::vector<std::size_t>& unnamed_; // line numbers, in order
    Faults& faults_;
    std::map<std::string_view, std::string_view> toDecoded_;
    std::map<std::string_view, std::string_view> toWritten_;
};

// A routine the text changed that runs on past its last line into the code
// after it: its last statement goes on, or a branch or jump goes to its end.
void WarnOfRunningOn(const Program& program, std::vector<CompileError>& warnings)
{
    for (std::size_t r = 0; r < program.routines.size(); ++r) {
        const Routine& routine = program.routines[r];
        if (routine.removed || !routine.edited)
            continue;
        const auto runsOn = [&] {
            if (routine.items.empty())
                return true;
            const Item& last = routine.items.back();
            if (!EndsPath(last.code.row))
                return true;
            return std::ranges::any_of(routine.items, [&](const Item& item) {
                return item.target.kind == Target::Kind::Item && item.target.routine == r &&
                       item.target.item == routine.items.size();
            });
        };
        if (runsOn())
            warnings.push_back({routine.items.empty() ? routine.headingLine : routine.items.back().line,
                                RoutineName(routine.type, routine.kind) +
                                    " runs on past its last line into the code after it: end it with END or a GOTO"});
    }
}

Changes ChangesFrom(const Program& program, const LaidOut& laid, const Reference& reference)
{
    Changes changes;
    changes.author = program.authorEdited && reference.Given();
    for (std::size_t t = 0; t < TYPE_COUNT; ++t) {
        const QZByteArray& file = reference.File();
        if (program.flags[t] != std::array<std::uint8_t, 3>{HeaderByte(file, FIRST_FLAGS + t),
                                                            HeaderByte(file, SECOND_FLAGS + t),
                                                            HeaderByte(file, USER_FLAGS + t)})
            changes.flags.push_back(static_cast<int>(t));
    }
    for (std::size_t r = 0; r < program.routines.size(); ++r) {
        const Routine& routine = program.routines[r];
        if (!routine.edited && !laid.retargeted[r]) {
            ++changes.keptRoutines;
            continue;
        }
        const RoutineChange::Kind kind = routine.removed  ? RoutineChange::Kind::Removed
                                         : !routine.start ? RoutineChange::Kind::Added
                                                          : RoutineChange::Kind::Edited;
        changes.routines.push_back({routine.type, routine.kind, kind});
    }
    changes.identical = laid.file == reference.File();
    return changes;
}

// The tidy pass reads the author line as any other: "GOTO 0x" in a name
// is a jump to it, which it names by a label that it adds. Such a name
// cannot come back as written.
void FaultAuthorTidied(const std::string& author, CompileErrors& errors)
{
    const std::string line = std::string(AUTHOR_PREFIX) + author;
    LineList tidied = {line};
    TidyLines(tidied);
    if (tidied.size() == 1 && tidied.front() == line)
        return;
    errors.Add(1, "the tidy pass reads this name as a jump: the file would read back with " +
                      QuotedLine(tidied.front()) + " and " + QuotedLine(tidied.back()) +
                      "; write the name otherwise, or compile the direct text");
}

CompileResult Refused(const CompileErrors& errors)
{
    CompileResult result;
    result.errors = errors.Sorted();
    return result;
}

} // namespace

CompileResult CompileScript(const LineList& lines, bool eEdition, const QZByteArray* reference)
{
    CompileErrors errors;
    const ScriptText text = ReadScriptText(lines, errors);
    if (errors.Any())
        return Refused(errors);
    try {
        Reference base(reference ? *reference : BlankObjectFile(), eEdition, text.form, reference != nullptr);
        Program program = ReadProgram(text, base, eEdition, errors);
        if (program.authorEdited && !FitsAuthorField(program.author))
            errors.Add(1, "the author's name holds at most 16 characters, each a printable ASCII character");
        else if (program.authorEdited && text.form == ScriptForm::Tidied)
            FaultAuthorTidied(program.author, errors);
        if (errors.Any())
            return Refused(errors);
        LaidOut laid = LayOut(program, base, errors);
        if (errors.Any())
            return Refused(errors);
        Faults faults(program, errors);
        if (laid.file != base.File())
            base.DropText(); // the check's decoding takes its place
        const DecodedFile decoded(laid.file, base, eEdition, text.form);
        CheckScan(program, laid, decoded, eEdition, faults);
        CompileResult result;
        if (!errors.Any() && text.form == ScriptForm::Tidied) {
            TidiedComparison comparison(text, decoded.Script(), program, faults);
            comparison.Run();
            result.renamed = std::move(comparison.renamed);
        }
        if (errors.Any())
            return Refused(errors);
        result.warnings = program.warnings;
        WarnOfRunningOn(program, result.warnings);
        std::ranges::stable_sort(result.warnings, {}, &CompileError::line);
        result.changes = ChangesFrom(program, laid, base);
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
