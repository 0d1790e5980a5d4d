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

// Writes to `path` what `make` gives for the text's lines, and marks the text
// saved. Memory running out while the bytes are made fails that file, as it
// fails a file being read or decoded.
template <class Make>
void SaveText(MainView& view, const std::string& path, Make make)
{
    try {
        WriteFileAtomically(path, make(view.CurrentLines()));
    } catch (const std::bad_alloc&) {
        throw FileError(FileFailure("Cannot write file", path, OUT_OF_MEMORY));
    }
    view.MarkTextSaved();
}

std::string Capitalised(std::string text)
{
    if (!text.empty())
        text[0] = FoldAscii(text[0]);
    return text;
}

// A report's lines by line of the text, as many as a screen shows, and
// the count of the rest.
constexpr std::size_t SCREENFUL = 12;

void AppendByLine(std::string& report, const std::vector<CompileError>& lines, std::string_view line,
                  std::string_view end, std::string_view rest)
{
    for (std::size_t i = 0; i < std::min(lines.size(), SCREENFUL); ++i)
        report.append("\n").append(line).append(std::to_string(lines[i].line)).append(": ").append(lines[i].reason)
            .append(end);
    if (lines.size() > SCREENFUL)
        report.append("\n(").append(std::to_string(lines.size() - SCREENFUL)).append(" more ").append(rest).append(")");
}

// The faults of a text that does not compile, a line each.
std::string FaultsByLine(const std::vector<CompileError>& errors)
{
    std::string faults = "the text does not compile:";
    AppendByLine(faults, errors, "line ", "", "faults");
    return faults;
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
        SaveText(view_, *path, JoinLines);
}

void MainActions::btnSaveAsTokenClick()
{
    if (view_.LineCount() == 0)
        return;
    const std::string name = TokenFileName(NameWithoutTextSuffix(FileNameOf(loadedPath_)));
    if (std::optional<std::string> path = AskSavePathBesideLoadedFile(name))
        SaveText(view_, *path, Tokenise);
}

void MainActions::btnSaveAsObjectClick()
{
    if (view_.LineCount() == 0)
        return;
    const std::optional<std::string> path =
        AskSavePathBesideLoadedFile(ObjectFileName(NameWithoutTextSuffix(FileNameOf(loadedPath_))));
    if (!path)
        return;
    CompileResult result;
    SaveText(view_, *path, [&](const LineList& lines) { return CompiledFile(lines, *path, result); });
    if (const std::string note = CompiledNote(result); !note.empty())
        view_.ShowNote(Quoted(*path) + " is written." + note);
}

// The file a text is compiled onto for the edition `kind`: the loaded
// object file, converted when the edition is the other; with a script's
// text loaded, the object file being saved, where it exists. A loaded token
// file, or none, gives none: the text is compiled from itself alone.
std::optional<QZByteArray> MainActions::ReferenceFor(const std::string& path, FileKind kind) const
{
    const FileKind loaded = KindOfPath(loadedPath_);
    if (IsObjectFile(loaded) && !IsScriptText(FileNameOf(loadedPath_)))
        return IsEEdition(loaded) == IsEEdition(kind) ? loadedData_ : Convert(loadedData_, IsEEdition(loaded));
    if (!IsScriptText(FileNameOf(loadedPath_)) || !std::filesystem::is_regular_file(path))
        return std::nullopt;
    if (KindOfPath(path) != kind)
        throw FileError(FileFailure("Cannot write file", path,
                                    "it is not an object file of the edition to compile onto: choose another name"));
    return ReadRegularFile(path);
}

// The edition is the one the chosen name gives, or else the loaded file's.
// A text that does not compile fails with its faults by line, the cursor on
// the first of them.
QZByteArray MainActions::CompiledFile(const LineList& lines, const std::string& path, CompileResult& result)
{
    FileKind kind = KindOfPath(path);
    if (!IsObjectFile(kind))
        kind = IsEEdition(KindOfPath(loadedPath_)) ? FileKind::EObject : FileKind::Object;
    const std::optional<QZByteArray> reference = ReferenceFor(path, kind);
    result = CompileScript(lines, IsEEdition(kind), reference ? &*reference : nullptr);
    compiledOntoReference_ = reference.has_value();
    if (result.errors.empty())
        return std::move(result.file);
    view_.MoveCursorToLine(result.errors.front().line);
    throw FileError(FileFailure("Cannot write file", path, FaultsByLine(result.errors)));
}

// What the user learns of a file compiled: what changed from the file it
// was compiled onto, and what the text may not mean; or, compiled from the
// text alone, labels that come back under other names.
std::string MainActions::CompiledNote(const CompileResult& result) const
{
    // Built by appending: a sum that begins with a short literal sets off a
    // false -Wrestrict in optimised builds.
    std::string note;
    if (compiledOntoReference_)
        note.append(" ").append(Capitalised(ChangesText(result.changes))).append(".");
    else if (!result.renamed.empty())
        note.append(" On line ")
            .append(std::to_string(result.renamed.front().line))
            .append(", ")
            .append(RenamesText(result.renamed))
            .append(".");
    AppendByLine(note, result.warnings, "Line ", ".", "warnings");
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
    if (std::optional<std::string> path = AskSavePathBesideLoadedFile(ConvertedFileName(FileNameOf(loadedPath_))))
        WriteFileAtomically(*path, converted);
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
