#include "app/main_actions.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "common/ascii_case.h"
#include "common/file_io.h"
#include "common/quoted.h"
#include "compiler/compile.h"
#include "converter/convert.h"
#include "files/file_kind.h"
#include "files/reference_check.h"
#include "tokens/tokenise.h"

namespace {

constexpr std::string_view FILE_LABEL_PREFIX = "Current file: ";

// Why a loaded file shows no text: the load decodes by the file's name alone.
std::string UndecodedNote(std::string_view fileName)
{
    return Quoted(fileName) + " is not decoded: " + std::string(NO_KIND_REASON);
}

// Keeps the view busy while it lives, so that every way out of the work,
// a failure included, ends the busy indication.
class BusyView {
public:
    explicit BusyView(MainView& view) : view_(view) { view_.ShowBusy(true); }
    ~BusyView() { view_.ShowBusy(false); }
    BusyView(const BusyView&) = delete;
    BusyView& operator=(const BusyView&) = delete;

private:
    MainView& view_;
};

// Memory running out while a file's bytes are made fails that file, as it
// fails a file being read or decoded.
template <class Make>
auto ForFile(const std::string& path, Make make)
{
    try {
        return make();
    } catch (const std::bad_alloc&) {
        throw FileError(FileFailure("Cannot write file", path, OUT_OF_MEMORY));
    }
}

std::string Written(const std::string& path)
{
    return Quoted(path) + " is written";
}

// Writes to `path` the bytes made of the text's lines, marks the text saved,
// and says so with what `described` tells of the bytes.
template <class Make, class Describe>
void SaveText(MainView& view, const std::string& path, Make make, Describe described)
{
    const auto bytes = ForFile(path, [&] { return make(view.CurrentLines()); });
    WriteFileAtomically(path, bytes);
    view.MarkTextSaved();
    view.ShowStatus(Written(path) + ": " + described(bytes) + ".");
}

std::string Counted(std::size_t count, std::string_view one, std::string_view many)
{
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string EditionName(bool eEdition)
{
    return eEdition ? "the e edition" : "the plain edition";
}

std::string Capitalised(std::string text)
{
    if (!text.empty())
        text[0] = FoldAscii(text[0]);
    return text;
}

// A report's lines by line of the text, as many as a screen shows, and
// the count of the rest: where reading stopped early, a count of at least
// that many.
constexpr std::size_t SCREENFUL = 12;

struct ByLine {
    std::string_view line;      // before a line's number: "line "
    std::string_view end;       // after each reason
    std::string_view one, many; // what the rest are: "fault", "faults"
    bool stoppedEarly = false;  // there may be more than the list holds
};

void AppendByLine(std::string& report, const std::vector<CompileError>& lines, const ByLine& form)
{
    for (std::size_t i = 0; i < std::min(lines.size(), SCREENFUL); ++i) {
        report.append("\n");
        if (lines[i].line != 0)
            report.append(form.line).append(std::to_string(lines[i].line)).append(": ");
        report.append(lines[i].reason).append(form.end);
    }
    if (const std::size_t rest = lines.size() - std::min(lines.size(), SCREENFUL); rest > 0)
        report.append("\n(")
            .append(form.stoppedEarly ? "at least " : "")
            .append(std::to_string(rest))
            .append(" more ")
            .append(rest == 1 ? form.one : form.many)
            .append(")");
}

// The faults of a text that does not compile, a line each, counted.
std::string FaultsByLine(const std::string& path, const std::vector<CompileError>& errors)
{
    const bool stopped = errors.size() == CompileErrors::MOST;
    std::string faults = Quoted(path) + " is not written: " + (stopped ? "at least " : "") +
                         Counted(errors.size(), "fault keeps", "faults keep") + " the text from compiling:";
    AppendByLine(faults, errors, {"line ", "", "fault", "faults", stopped});
    return faults;
}

// A file that stands where the text goes, and is not its source, stays.
void RefuseToReplace(const std::string& path, const std::string& reason)
{
    if (!reason.empty())
        throw FileError(FileFailure("Cannot write file", path, "it " + reason + "; choose another name"));
}

CompileResult CompiledOntoExistingFile(const LineList& lines, const std::string& path, bool eEdition)
{
    const QZByteArray existing = ReadRegularFile(path);
    RefuseToReplace(path, WhyNoObjectFile(existing, eEdition));
    CompileResult result = CompileScript(lines, eEdition, &existing);
    RefuseToReplace(path, WhyNotTheSource(result));
    return result;
}

} // namespace

void MainActions::FormCreate()
{
    ShowWhetherConvertApplies();
}

void MainActions::FormDropFiles(const std::vector<std::string>& paths)
{
    if (paths.empty() || !MayDiscardText())
        return;
    const std::string& path = paths.front();
    const BusyView busy(view_);
    // Everything that can fail comes before the first change, so a file that
    // cannot be read leaves the previous one loaded and shown. A script's
    // text is shown as it stands: decoding its bytes as code, and then
    // offering to save over it, would lose it.
    QZByteArray data = ReadRegularFile(path);
    const LineList lines = IsScriptText(FileNameOf(path))
                               ? SplitLines(BytesAsText(data))
                               : DecodeFile(path, data, KindOfPath(path), view_.IsTidyCodeTicked());

    loadedData_ = std::move(data);
    loadedPath_ = path;
    const std::string_view fileName = FileNameOf(path);
    view_.SetFileLabel(std::string(FILE_LABEL_PREFIX) + std::string(fileName));
    view_.ClearText();
    view_.SetTextPlaceholder(KindOfFileName(fileName) == FileKind::None ? UndecodedNote(fileName) : "");
    if (!lines.empty())
        view_.ReplaceLines(lines);
    ShowWhetherConvertApplies();
}

void MainActions::btnLoadFileClick()
{
    if (std::optional<std::string> path = view_.AskOpenPath())
        FormDropFiles({*path});
}

// A loaded text is saved over itself.
void MainActions::btnSaveAsTextClick()
{
    if (view_.LineCount() == 0)
        return;
    const std::string_view loaded = FileNameOf(loadedPath_);
    const std::string name = IsScriptText(loaded) ? std::string(loaded) : TextFileName(loaded);
    if (std::optional<std::string> path = AskSavePathBesideLoadedFile(name))
        SaveText(view_, *path, JoinLines, [](const std::string& text) {
            return Counted(static_cast<std::size_t>(std::ranges::count(text, '\n')), "line", "lines") + " of text";
        });
}

void MainActions::btnSaveAsTokenClick()
{
    if (view_.LineCount() == 0)
        return;
    const std::string name = TokenFileName(NameWithoutTextSuffix(FileNameOf(loadedPath_)));
    if (std::optional<std::string> path = AskSavePathBesideLoadedFile(name))
        SaveText(view_, *path, Tokenise, [](const QZByteArray& tokens) {
            return "the text packed into " + Counted(tokens.size(), "byte", "bytes");
        });
}

// A text that does not compile is reported with its faults by line, and
// the user may go to the first of them; nothing is written.
void MainActions::btnSaveAsObjectClick()
{
    if (view_.LineCount() == 0)
        return;
    const std::optional<std::string> path =
        AskSavePathBesideLoadedFile(ObjectFileName(NameWithoutTextSuffix(FileNameOf(loadedPath_))));
    if (!path)
        return;
    const CompiledText compiled = ForFile(*path, [&] { return Compiled(view_.CurrentLines(), *path); });
    const std::vector<CompileError>& faults = compiled.result.errors;
    if (!faults.empty()) {
        if (view_.AskToGoToFault(FaultsByLine(*path, faults), faults.front().line))
            view_.MoveCursorToLine(faults.front().line);
        return;
    }
    WriteFileAtomically(*path, compiled.result.file);
    view_.MarkTextSaved();
    view_.ShowNote(CompiledNote(*path, compiled));
}

// The edition is the one the chosen name gives, or else the loaded file's.
// A loaded object file is what the text came from: the text compiles onto
// it in its edition, the text's offsets being its addresses, and for the
// other edition the result is converted as Convert O file converts. With a
// script's text loaded, the text compiles onto the object file being saved,
// where that exists and is the text's source. A loaded token file, or none,
// gives nothing to compile onto: the text is compiled from itself alone.
MainActions::CompiledText MainActions::Compiled(const LineList& lines, const std::string& path) const
{
    const FileKind chosen = KindOfPath(path);
    const FileKind loaded = KindOfPath(loadedPath_);
    const bool eEdition = IsEEdition(IsObjectFile(chosen) ? chosen : loaded);
    const bool scriptText = IsScriptText(FileNameOf(loadedPath_));
    if (IsObjectFile(loaded) && !scriptText) {
        CompiledText compiled{CompileScript(lines, IsEEdition(loaded), &loadedData_), true, eEdition,
                              IsEEdition(loaded) != eEdition};
        if (compiled.converted && compiled.result.errors.empty())
            compiled.result.file = Convert(compiled.result.file, IsEEdition(loaded));
        return compiled;
    }
    if (scriptText && std::filesystem::is_regular_file(path))
        return {CompiledOntoExistingFile(lines, path, eEdition), true, eEdition};
    return {CompileScript(lines, eEdition), false, eEdition};
}

// What the user learns of a file compiled, as the command line tells it:
// what changed from the file it was compiled onto, and the edition it was
// converted to; the labels named by offsets that come back under other
// names; and what the text may not mean.
std::string MainActions::CompiledNote(const std::string& path, const CompiledText& compiled)
{
    // Built by appending: a sum that begins with a short literal sets off a
    // false -Wrestrict in optimised builds.
    const CompileResult& result = compiled.result;
    std::string note = Written(path);
    if (compiled.converted)
        note.append(", converted to ")
            .append(EditionName(compiled.eEdition))
            .append("; ")
            .append(result.changes.identical ? "the text leaves the loaded file as it was" : ChangesText(result.changes))
            .append(".");
    else if (compiled.ontoReference)
        note.append(". ").append(Capitalised(ChangesText(result.changes))).append(".");
    else
        note.append(", compiled from the text alone.");
    if (!result.renamed.empty())
        note.append(" On line ")
            .append(std::to_string(result.renamed.front().line))
            .append(", ")
            .append(RenamesText(result.renamed))
            .append(".");
    AppendByLine(note, result.warnings, {"Line ", ".", "warning", "warnings"});
    return note;
}

// Convert writes the loaded file anew, not the text: edits stay unsaved.
void MainActions::btnConvertClick()
{
    const FileKind kind = KindOfPath(loadedPath_);
    if (!IsObjectFile(kind) || IsScriptText(FileNameOf(loadedPath_)))
        return;
    const QZByteArray converted = Convert(loadedData_, IsEEdition(kind));
    if (converted.empty())
        return;
    const std::string_view loaded = FileNameOf(loadedPath_);
    if (std::optional<std::string> path = AskSavePathBesideLoadedFile(ConvertedFileName(loaded))) {
        WriteFileAtomically(*path, converted);
        view_.ShowStatus(Written(*path) + ": " + Quoted(loaded) + " converted to " + EditionName(!IsEEdition(kind)) +
                         ".");
    }
}

// An emptied text holds nothing to lose, and neither save would take it.
bool MainActions::MayDiscardText()
{
    if (!view_.IsTextEdited() || view_.LineCount() == 0)
        return true;
    return view_.AskToDiscardEdits();
}

std::optional<std::string> MainActions::AskSavePathBesideLoadedFile(const std::string& suggestedName)
{
    return view_.AskSavePath(std::string(DirectoryOf(loadedPath_)), suggestedName);
}

// A script's text is no object file, whatever its name's prefix.
void MainActions::ShowWhetherConvertApplies()
{
    view_.EnableConvert(IsObjectFile(KindOfPath(loadedPath_)) && !IsScriptText(FileNameOf(loadedPath_)));
}
