#include "app/main_actions.h"

#include "common/file_io.h"
#include "converter/convert.h"
#include "files/file_kind.h"
#include "tokens/tokenise.h"

namespace {

constexpr std::string_view FILE_LABEL_PREFIX = "Current file: ";

} // namespace

void MainActions::FormDropFiles(const std::vector<std::string>& paths)
{
    if (paths.empty())
        return;
    const std::string& path = paths.front();
    // Everything that can fail comes before the first change, so a file that
    // cannot be read leaves the previous one loaded and shown.
    QZByteArray data = ReadRegularFile(path);
    const LineList lines = DecodeFile(path, data, KindOfPath(path), view_.IsTidyCodeTicked());

    loadedData_ = std::move(data);
    loadedPath_ = path;
    view_.SetFileLabel(std::string(FILE_LABEL_PREFIX) + std::string(FileNameOf(path)));
    view_.ClearText();
    if (!lines.empty())
        view_.ReplaceLines(lines);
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
        WriteFileAtomically(*path, JoinLines(view_.CurrentLines()));
}

void MainActions::btnSaveAsTokenClick()
{
    if (view_.LineCount() == 0)
        return;
    if (std::optional<std::string> path = AskSavePathBesideLoadedFile(TokenFileName(FileNameOf(loadedPath_))))
        WriteFileAtomically(*path, Tokenise(view_.CurrentLines()));
}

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

std::optional<std::string> MainActions::AskSavePathBesideLoadedFile(const std::string& suggestedName)
{
    return view_.AskSavePath(std::string(DirectoryOf(loadedPath_)), suggestedName);
}
