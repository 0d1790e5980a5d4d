#include "app/main_actions.h"

#include <new>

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

// The faults of a text that does not compile, a line each.
std::string FaultsByLine(const std::vector<CompileError>& errors)
{
    std::string faults = "the text does not compile:";
    for (const CompileError& error : errors)
        faults += "\nline " + std::to_string(error.line) + ": " + error.reason;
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
    // cannot be read leaves the previous one loaded and shown.
    QZByteArray data = ReadRegularFile(path);
    const LineList lines = DecodeFile(path, data, KindOfPath(path), view_.IsTidyCodeTicked());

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

void MainActions::btnSaveAsTextClick()
{
    if (view_.LineCount() == 0)
        return;
    if (std::optional<std::string> path = AskSavePathBesideLoadedFile(TextFileName(FileNameOf(loadedPath_))))
        SaveText(view_, *path, JoinLines);
}

void MainActions::btnSaveAsTokenClick()
{
    if (view_.LineCount() == 0)
        return;
    if (std::optional<std::string> path = AskSavePathBesideLoadedFile(TokenFileName(FileNameOf(loadedPath_))))
        SaveText(view_, *path, Tokenise);
}

void MainActions::btnSaveAsObjectClick()
{
    if (view_.LineCount() == 0)
        return;
    const std::optional<std::string> path = AskSavePathBesideLoadedFile(ObjectFileName(FileNameOf(loadedPath_)));
    if (!path)
        return;
    std::vector<RenamedLabel> renamed;
    SaveText(view_, *path, [&](const LineList& lines) { return CompiledFile(lines, *path, renamed); });
    if (!renamed.empty())
        view_.ShowNote(Quoted(*path) + " is written. On line " + std::to_string(renamed.front().line) + ", " +
                       RenamesText(renamed) + ".");
}

// The edition is the one the chosen name gives, or else the loaded file's.
// A text that does not compile fails with its faults by line, the cursor on
// the first of them.
QZByteArray MainActions::CompiledFile(const LineList& lines, const std::string& path,
                                      std::vector<RenamedLabel>& renamed)
{
    FileKind kind = KindOfPath(path);
    if (kind == FileKind::None)
        kind = KindOfPath(loadedPath_);
    CompileResult result = CompileScript(lines, IsEEdition(kind));
    if (result.errors.empty()) {
        renamed = std::move(result.renamed);
        return std::move(result.file);
    }
    view_.MoveCursorToLine(result.errors.front().line);
    throw FileError(FileFailure("Cannot write file", path, FaultsByLine(result.errors)));
}

// Convert writes the loaded file anew, not the text: edits stay unsaved.
void MainActions::btnConvertClick()
{
    const FileKind kind = KindOfPath(loadedPath_);
    if (!IsObjectFile(kind))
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

void MainActions::ShowWhetherConvertApplies()
{
    view_.EnableConvert(IsObjectFile(KindOfPath(loadedPath_)));
}
