#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/main_view.h"
#include "common/byte_array.h"
#include "compiler/compile.h"
#include "files/file_kind.h"

// The loaded file and the window's actions on it, free of any widget
// library. Each action runs to its end; a file that cannot be read or written
// raises FileError, which is left to the caller to report. A failed action
// changes nothing: the loaded file, the label and the text stay as they were,
// and a file being saved is either written whole or left untouched. Edits
// to the text that were not saved are discarded only once the user agrees.
class MainActions {
public:
    explicit MainActions(MainView& view) : view_(view) {}

    // Sets up the view for the start, with nothing loaded.
    void FormCreate();
    // Loads the first of `paths` and shows its decoded text.
    void FormDropFiles(const std::vector<std::string>& paths);
    // Asks for one file and loads it.
    void btnLoadFileClick();
    // Saves the text area's lines, each followed by a line feed.
    void btnSaveAsTextClick();
    // Packs the text area's lines into a token file and saves it.
    void btnSaveAsTokenClick();
    // Rewrites a loaded object file for the other edition and saves it.
    void btnConvertClick();
    // Compiles the text area's lines into an object file and saves it, with
    // a note of what it did.
    void btnSaveAsObjectClick();
    // Whether the text may be discarded, as closing the window, ending the
    // program or loading another file does: when it holds no unsaved edits,
    // or the user agrees to discard them.
    bool MayDiscardText();

    // The whole contents of the last file loaded, and its path as received.
    const QZByteArray& LoadedData() const { return loadedData_; }
    const std::string& LoadedPath() const { return loadedPath_; }

private:
    // Runs the save prompt in the loaded file's directory.
    std::optional<std::string> AskSavePathBesideLoadedFile(const std::string& suggestedName);
    // Convert applies to a loaded object file alone.
    void ShowWhetherConvertApplies();
    // A text compiled for Save O file: onto a reference or from the text
    // alone, for the edition of the file written, and whether it was
    // converted to that edition from the loaded file's.
    struct CompiledText {
        CompileResult result;
        bool ontoReference = false;
        bool eEdition = false;
        bool converted = false;
    };
    CompiledText Compiled(const LineList& lines, const std::string& path) const;
    static std::string CompiledNote(const std::string& path, const CompiledText& compiled);

    MainView& view_;
    QZByteArray loadedData_;
    std::string loadedPath_;
};
