#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <QStringList>
#include <QWidget>

#include "app/main_actions.h"
#include "app/main_view.h"
#include "common/byte_array.h"
#include "common/line_list.h"

// The text area holds one string in which line feeds separate the lines (no
// line feed after the last). These turn a line list into that string and
// back. A list comes back as it went in, except a single empty line: an empty
// text area holds no lines.
std::string TextAreaTextOf(const LineList& lines);
LineList LinesOfTextAreaText(std::string_view text);

namespace Ui {
class TQZMainForm;
}

// The one window. Its design lives in main_form.ui and its wiring in the
// constructor; every event it handles runs one action of MainActions, and a
// failure escaping an action is shown in the application's error report.
// Closing the window, or ending the program from that report, first lets the
// actions ask whether unsaved edits may be discarded.
class TQZMainForm : public QWidget, private MainView {
    Q_OBJECT

public:
    explicit TQZMainForm(QWidget* parent = nullptr);
    ~TQZMainForm() override;

    const QZByteArray& LoadedData() const { return actions_.LoadedData(); }
    const std::string& LoadedPath() const { return actions_.LoadedPath(); }

    // The conversions, which use none of the window's state.
    static LineList Detokenise(const QZByteArray& data);
    static QZByteArray Tokenise(const LineList& lines);
    static LineList Decompile(const QZByteArray& data, bool eEdition, bool tidy);
    static QZByteArray Convert(const QZByteArray& data, bool eEdition);

public slots:
    void btnConvertClick();
    void btnSaveAsTextClick();
    void btnLoadFileClick();
    void btnSaveAsTokenClick();
    void btnSaveAsObjectClick();
    void FormDropFiles(const QStringList& paths);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ClearText() override;
    void ReplaceLines(const LineList& lines) override;
    std::size_t LineCount() const override;
    LineList CurrentLines() const override;
    bool IsTextEdited() const override;
    void MarkTextSaved() override;
    void MoveCursorToLine(std::size_t line) override;
    void SetTextPlaceholder(const std::string& text) override;
    void SetFileLabel(const std::string& text) override;
    bool IsTidyCodeTicked() const override;
    void EnableConvert(bool enabled) override;
    void ShowBusy(bool busy) override;
    bool AskToDiscardEdits() override;
    void ShowNote(const std::string& text) override;
    void ShowStatus(const std::string& text) override;
    bool AskToGoToFault(const std::string& report, std::size_t line) override;
    std::optional<std::string> AskSavePath(const std::string& initialDirectory,
                                           const std::string& suggestedName) override;
    std::optional<std::string> AskOpenPath() override;

    void RunReportingFailure(const std::function<void()>& action);

    std::unique_ptr<Ui::TQZMainForm> ui_;
    MainActions actions_{*this};
};
