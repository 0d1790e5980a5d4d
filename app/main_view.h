#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "common/line_list.h"

// What the file actions need of the window: its text area, its file-name
// label, its Tidy Code option and its two file prompts. The window provides
// these; tests provide a fake.
class MainView {
public:
    virtual ~MainView() = default;

    virtual void ClearText() = 0;
    virtual void ReplaceLines(const LineList& lines) = 0;
    virtual std::size_t LineCount() const = 0;
    // The text area's lines as they stand now, with the user's edits.
    virtual LineList CurrentLines() const = 0;

    virtual void SetFileLabel(const std::string& text) = 0;
    virtual bool IsTidyCodeTicked() const = 0;

    // Each prompt gives the chosen full path, or nothing when cancelled.
    virtual std::optional<std::string> AskSavePath(const std::string& initialDirectory,
                                                   const std::string& suggestedName) = 0;
    virtual std::optional<std::string> AskOpenPath() = 0;
};
