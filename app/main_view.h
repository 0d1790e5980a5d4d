#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "common/line_list.h"

// What the file actions need of the window: its text area, its file-name
// label, its Tidy Code option, its Convert button, its two file prompts, its
// question before edits are discarded, its notes, its status bar and its
// report of a text that does not compile. The window provides these; tests
// provide a fake.
class MainView {
public:
    virtual ~MainView() = default;

    // Clearing or replacing the text fills it anew: it holds no edits after.
    virtual void ClearText() = 0;
    virtual void ReplaceLines(const LineList& lines) = 0;
    virtual std::size_t LineCount() const = 0;
    // The text area's lines as they stand now, with the user's edits.
    virtual LineList CurrentLines() const = 0;
    // Whether the user changed the text since it was last filled or marked saved.
    virtual bool IsTextEdited() const = 0;
    virtual void MarkTextSaved() = 0;
    // Puts the text cursor at the start of line `line` (from 1) and shows it.
    virtual void MoveCursorToLine(std::size_t line) = 0;
    // Shown in the text area while it is empty.
    virtual void SetTextPlaceholder(const std::string& text) = 0;

    virtual void SetFileLabel(const std::string& text) = 0;
    virtual bool IsTidyCodeTicked() const = 0;
    virtual void EnableConvert(bool enabled) = 0;
    // Shows that a long piece of work is under way, or that it has ended.
    virtual void ShowBusy(bool busy) = 0;

    // Asks whether the text's unsaved edits may be discarded; false when the
    // user chooses to go back.
    virtual bool AskToDiscardEdits() = 0;
    // Tells the user what a piece of work that succeeded did not do as asked.
    virtual void ShowNote(const std::string& text) = 0;
    // Says in passing, where it stays until the next, what a piece of work did.
    virtual void ShowStatus(const std::string& text) = 0;
    // Shows why the text does not compile, and offers to go to the line of
    // its first fault or to close; true when the user chooses the line.
    virtual bool AskToGoToFault(const std::string& report, std::size_t line) = 0;

    // Each prompt gives the chosen full path, or nothing when cancelled.
    virtual std::optional<std::string> AskSavePath(const std::string& initialDirectory,
                                                   const std::string& suggestedName) = 0;
    virtual std::optional<std::string> AskOpenPath() = 0;
};
