#include "app/main_form.h"

#include <cstdlib>
#include <exception>
#include <string_view>
#include <vector>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include "app/failure_dialog.h"
#include "app/reading_aids.h"
#include "converter/convert.h"
#include "decompiler/decompile.h"
#include "tokens/detokenise.h"
#include "tokens/tokenise.h"
#include "ui_main_form.h"

namespace {

// Paths cross into the core in the file system's own encoding.
std::string PathBytes(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

QString PathText(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::optional<std::string> ChosenPath(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    return PathBytes(path);
}

QStringList LocalFiles(const QMimeData* data)
{
    QStringList paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    return paths;
}

// The designed typeface is not on every system; a proportional stand-in
// would break the decompiled columns, so the system's fixed-width font
// takes its place.
void EnsureFixedPitch(QWidget* widget)
{
    if (!QFontInfo(widget->font()).fixedPitch())
        widget->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

// Centres the client area, as the window's frame is not known before the
// window is first shown.
void CentreOnScreen(QWidget* window)
{
    if (const QScreen* screen = window->screen())
        window->setGeometry(
            QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window->size(), screen->availableGeometry()));
}

// Keys for the four buttons. Each clicks its button, so it runs just what a
// click runs.
void AddButtonKeys(QWidget* window, const Ui::TQZMainForm& ui)
{
    const std::pair<QAbstractButton*, QKeySequence> keys[] = {
        {ui.btnLoadFile, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {ui.btnSaveAsText, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {ui.btnSaveAsToken, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {ui.btnSaveAsObject, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)},
        {ui.btnConvert, QKeySequence(Qt::CTRL | Qt::Key_E)},
    };
    for (const auto& [button, key] : keys)
        QObject::connect(new QShortcut(key, window), &QShortcut::activated, button, &QAbstractButton::click);
}

} // namespace

std::string TextAreaTextOf(const LineList& lines)
{
    std::string text = JoinLines(lines);
    if (!text.empty())
        text.pop_back();
    return text;
}

LineList LinesOfTextAreaText(std::string_view text)
{
    return text.empty() ? LineList() : SplitLines(std::string(text) + '\n');
}

TQZMainForm::TQZMainForm(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::TQZMainForm>())
{
    ui_->setupUi(this);
    connect(ui_->btnLoadFile, &QPushButton::clicked, this, &TQZMainForm::btnLoadFileClick);
    connect(ui_->btnSaveAsText, &QPushButton::clicked, this, &TQZMainForm::btnSaveAsTextClick);
    connect(ui_->btnSaveAsToken, &QPushButton::clicked, this, &TQZMainForm::btnSaveAsTokenClick);
    connect(ui_->btnSaveAsObject, &QPushButton::clicked, this, &TQZMainForm::btnSaveAsObjectClick);
    connect(ui_->btnConvert, &QPushButton::clicked, this, &TQZMainForm::btnConvertClick);
    EnsureFixedPitch(ui_->OutputDisplay);
    new ReadingAids(ui_->OutputDisplay, ui_->FormLayout, this);
    AddButtonKeys(this, *ui_);
    CentreOnScreen(this);
    actions_.FormCreate();
}

TQZMainForm::~TQZMainForm() = default;

// Failures are caught here rather than left to unwind through Qt's event
// dispatch, which is not built to carry exceptions. Ending the program from
// the report discards the text as closing the window does.
void TQZMainForm::RunReportingFailure(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& failure) {
        if (ShowFailureReport(this, failure.what()) && actions_.MayDiscardText())
            QCoreApplication::exit(EXIT_FAILURE);
    }
}

LineList TQZMainForm::Detokenise(const QZByteArray& data)
{
    return ::Detokenise(data);
}

QZByteArray TQZMainForm::Tokenise(const LineList& lines)
{
    return ::Tokenise(lines);
}

LineList TQZMainForm::Decompile(const QZByteArray& data, bool eEdition, bool tidy)
{
    return ::Decompile(data, eEdition, tidy);
}

QZByteArray TQZMainForm::Convert(const QZByteArray& data, bool eEdition)
{
    return ::Convert(data, eEdition);
}

void TQZMainForm::btnConvertClick()
{
    RunReportingFailure([this] { actions_.btnConvertClick(); });
}

void TQZMainForm::btnSaveAsTextClick()
{
    RunReportingFailure([this] { actions_.btnSaveAsTextClick(); });
}

void TQZMainForm::btnLoadFileClick()
{
    RunReportingFailure([this] { actions_.btnLoadFileClick(); });
}

void TQZMainForm::btnSaveAsTokenClick()
{
    RunReportingFailure([this] { actions_.btnSaveAsTokenClick(); });
}

void TQZMainForm::btnSaveAsObjectClick()
{
    RunReportingFailure([this] { actions_.btnSaveAsObjectClick(); });
}

void TQZMainForm::FormDropFiles(const QStringList& paths)
{
    std::vector<std::string> pathBytes;
    for (const QString& path : paths)
        pathBytes.push_back(PathBytes(path));
    RunReportingFailure([this, &pathBytes] { actions_.FormDropFiles(pathBytes); });
}

void TQZMainForm::dragEnterEvent(QDragEnterEvent* event)
{
    if (!LocalFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TQZMainForm::dropEvent(QDropEvent* event)
{
    const QStringList paths = LocalFiles(event->mimeData());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    FormDropFiles(paths);
}

void TQZMainForm::closeEvent(QCloseEvent* event)
{
    event->setAccepted(actions_.MayDiscardText());
}

void TQZMainForm::ClearText()
{
    ui_->OutputDisplay->clear();
    MarkTextSaved();
}

// One assignment of the whole text: appending line by line would cost a
// document change and its notifications for each of tens of thousands of lines.
void TQZMainForm::ReplaceLines(const LineList& lines)
{
    ui_->OutputDisplay->setPlainText(QString::fromStdString(TextAreaTextOf(lines)));
    MarkTextSaved();
}

std::size_t TQZMainForm::LineCount() const
{
    const QTextDocument* document = ui_->OutputDisplay->document();
    return document->isEmpty() ? 0 : static_cast<std::size_t>(document->blockCount());
}

LineList TQZMainForm::CurrentLines() const
{
    const QByteArray text = ui_->OutputDisplay->toPlainText().toUtf8();
    return LinesOfTextAreaText(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
}

// The document's own record of changes: an edit undone is no edit.
bool TQZMainForm::IsTextEdited() const
{
    return ui_->OutputDisplay->document()->isModified();
}

void TQZMainForm::MarkTextSaved()
{
    ui_->OutputDisplay->document()->setModified(false);
}

void TQZMainForm::MoveCursorToLine(std::size_t line)
{
    const QTextBlock block = ui_->OutputDisplay->document()->findBlockByNumber(static_cast<int>(line) - 1);
    if (!block.isValid())
        return;
    ui_->OutputDisplay->setTextCursor(QTextCursor(block));
    ui_->OutputDisplay->centerCursor();
    ui_->OutputDisplay->setFocus();
}

// The text may name a file, in the file system's encoding as the label does.
void TQZMainForm::SetTextPlaceholder(const std::string& text)
{
    ui_->OutputDisplay->setPlaceholderText(PathText(text));
}

void TQZMainForm::SetFileLabel(const std::string& text)
{
    ui_->lblFileName->setText(PathText(text));
}

bool TQZMainForm::IsTidyCodeTicked() const
{
    return ui_->cbTidyCode->isChecked();
}

void TQZMainForm::EnableConvert(bool enabled)
{
    ui_->btnConvert->setEnabled(enabled);
}

// The application's cursor, over every window, until the work ends.
void TQZMainForm::ShowBusy(bool busy)
{
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

void TQZMainForm::ShowNote(const std::string& text)
{
    QMessageBox::information(this, QCoreApplication::applicationName(), QString::fromStdString(text));
}

// Paths in the text are in the file system's encoding, as the label's are.
void TQZMainForm::ShowStatus(const std::string& text)
{
    ui_->statusBar->showMessage(PathText(text));
}

bool TQZMainForm::AskToGoToFault(const std::string& report, std::size_t line)
{
    return ShowFaultReport(this, report, line);
}

bool TQZMainForm::AskToDiscardEdits()
{
    return QMessageBox::question(this, QCoreApplication::applicationName(),
                                 tr("The text holds edits that were not saved. Discard them?"),
                                 QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Cancel) ==
           QMessageBox::Discard;
}

std::optional<std::string> TQZMainForm::AskSavePath(const std::string& initialDirectory,
                                                    const std::string& suggestedName)
{
    return ChosenPath(QFileDialog::getSaveFileName(this, QString(), PathText(initialDirectory + suggestedName)));
}

std::optional<std::string> TQZMainForm::AskOpenPath()
{
    return ChosenPath(QFileDialog::getOpenFileName(this));
}
