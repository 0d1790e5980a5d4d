/*
 * Drives the main window through Qt's test tools and GoogleTest, the way a user would: dropping
 * files, clicking buttons, pressing keys and answering dialogs. Each test gets a fresh
 * MainFormTest fixture, with a shown window and a directory of sample files it writes. Modal
 * dialogs would block the test, so a NextDialog object answers each one in the order it opens.
 * Tests that need the real event loop queue their work with single-shot timers, call
 * QApplication::exec and read its exit status. ReadingTest adds helpers for cursor places, key
 * presses and line colours.
 */
#include "app/main_form.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include "app/start_up.h"
#include "testing/test_directory.h"
#include "common/file_io.h"
#include "decompiler/decompile.h"
#include "testing/sample_object_file.h"
#include "tokens/detokenise.h"
#include "tokens/tokenise.h"

namespace {

// The file label's text before any file loads; several tests expect it back after a failed or
// empty start.
const QString INITIAL_LABEL = "Drag a 'T' or 'O' file here to load";

// Acts on the next modal dialogs as a user would, one answer each in turn, as
// soon as each opens, so that a test never hangs in one. Fails the test if
// fewer open while it lives, and closes and fails any further one: a control
// that ran its action twice, or a question that was not to be asked.
class NextDialog {
public:
    using Answer = std::function<void(QWidget*)>;

    // A single answer is just a list of one, so both forms share one polling loop.
    explicit NextDialog(Answer answer) : NextDialog(std::vector<Answer>{std::move(answer)}) {}
    explicit NextDialog(std::vector<Answer> answers) : answers_(std::move(answers))
    {
        // The timer fires inside the nested event loop that a modal dialog runs. That is how an
        // answer can reach a dialog whose exec call has not returned yet.
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            QWidget* dialog = QApplication::activeModalWidget();
            // A dialog stays the active modal widget for a moment after it is answered. The
            // QPointer keeps that dialog from being counted twice, and it becomes null once the
            // dialog is deleted.
            if (!dialog || dialog == answered_.data())
                return;
            // Once every answer is spent, any further dialog is closed rather than left open, so
            // the test fails instead of hanging.
            if (next_ == answers_.size()) {
                ADD_FAILURE() << "one dialog too many opened: " << dialog->metaObject()->className();
                dialog->close();
                return;
            }
            // Recorded before the answer runs, because the answer may close the dialog before the
            // next poll.
            answered_ = dialog;
            answers_[next_++](dialog);
        });
        // Polls every 10 ms until the object dies; the connection dies with poll_, so the lambda
        // never outlives this.
        poll_.start(10);
    }
    // Checked when the scope ends, which is why the tests wrap an action and its NextDialog in a
    // block of their own.
    ~NextDialog() { EXPECT_EQ(next_, answers_.size()) << "too few dialogs opened"; }
    NextDialog(const NextDialog&) = delete;
    NextDialog& operator=(const NextDialog&) = delete;

private:
    std::vector<Answer> answers_;
    std::size_t next_ = 0;
    QTimer poll_;
    QPointer<QWidget> answered_;
};

// Chooses `path` in a file prompt and confirms it.
void ChooseFile(QWidget* dialog, const QString& path)
{
    // A file prompt is expected here; ASSERT only returns from this helper, and the caller goes
    // on.
    auto* files = qobject_cast<QFileDialog*>(dialog);
    ASSERT_TRUE(files);
    files->selectFile(path);
    static_cast<QDialog*>(files)->accept(); // QFileDialog hides it
}

// Answers the question whether to discard unsaved edits.
NextDialog::Answer AnswerDiscard(QMessageBox::StandardButton answer)
{
    // The title is the application's name and the text is the question AskToDiscardEdits asks, so
    // another message box here fails the test.
    return [answer](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->windowTitle(), "Quorble Decoder");
        EXPECT_TRUE(box->text().contains("not saved")) << box->text().toStdString();
        box->button(answer)->click();
    };
}

// Finds a button by its caption, which works for the custom buttons of the failure and fault
// reports. It fails the test and returns null when no button matches.
QAbstractButton* ButtonLabelled(QWidget* dialog, const QString& text)
{
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
        if (button->text() == text)
            return button;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

// Object files of a chosen size and edition; the seed lets a test ask for a second file that is
// not the same as the first.
QZByteArray SampleObjectFile(std::size_t size, bool eEdition = false, std::uint64_t seed = 1)
{
    SampleOptions options;
    options.seed = seed;
    options.size = size;
    options.eEdition = eEdition;
    return GenerateObjectFile(options);
}

// What the text area shows for a list, built with the same TextAreaTextOf that ReplaceLines uses,
// so the comparisons follow the form's own joining.
QString TextOf(const LineList& lines)
{
    return QString::fromStdString(TextAreaTextOf(lines));
}

// Each row is checked both ways: the list gives the text, and the text gives back the list. An
// empty last line shows up as a trailing line feed, and the escaped bytes pass through unchanged.
TEST(TextAreaLines, LineFeedsSeparateTheLinesAndEveryListComesBack)
{
    const struct {
        LineList lines;
        std::string text;
    } cases[] = {
        {{}, ""},
        {{"A"}, "A"},
        {{"A", "B"}, "A\nB"},
        {{"A", ""}, "A\n"},
        {{"", "", ""}, "\n\n"},
        {{"  IF KEY", "\t", "\xC2\xA3"}, "  IF KEY\n\t\n\xC2\xA3"}, // the area holds no CR: each starts a line
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextAreaTextOf(c.lines), c.text);
        EXPECT_EQ(LinesOfTextAreaText(c.text), c.lines);
    }
}

// Kept out of the round-trip table because reading "" back gives an empty list, not a list of one
// empty line.
TEST(TextAreaLines, ASingleEmptyLineLeavesTheAreaEmpty)
{
    EXPECT_EQ(TextAreaTextOf({""}), "");
}

// GoogleTest builds a new fixture for each test, so each test starts with a new window. files_ is
// declared before form_, so the window is destroyed before the directory.
class MainFormTest : public ::testing::Test {
protected:
    // Shown so that geometry, focus, visibility and painting work as they do for a user.
    void SetUp() override { form_.show(); }

    // Looks a widget up by its designed object name. It uses EXPECT rather than ASSERT so that it
    // can return a value; a missing widget comes back null.
    template <typename Widget>
    Widget* Child(const char* name)
    {
        Widget* widget = form_.findChild<Widget*>(name);
        EXPECT_TRUE(widget) << name;
        return widget;
    }
    QPlainTextEdit* Text() { return Child<QPlainTextEdit>("OutputDisplay"); }
    QLabel* Label() { return Child<QLabel>("lblFileName"); }
    QCheckBox* TidyCode() { return Child<QCheckBox>("cbTidyCode"); }
    QStatusBar* StatusBar() { return Child<QStatusBar>("statusBar"); }

    // Drops files where `at` lies in the window, on the widget that the
    // platform would give the drop: the nearest one there that takes drops.
    void DropFiles(const QStringList& paths, QPoint at)
    {
        // Starts from the deepest widget under the point and walks up to the first one that
        // accepts drops. It stops at the window itself, whose drag and drop handlers load the
        // files.
        QWidget* target = form_.childAt(at);
        while (target && target != &form_ && !target->acceptDrops())
            target = target->parentWidget();
        ASSERT_TRUE(target);
        // Drop events carry positions local to the widget that receives them.
        const QPoint local = target->mapFrom(&form_, at);
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        mime.setUrls(urls);
        // The enter event is sent first, as on a real drag. Both go through sendEvent, so any load
        // has finished before this returns; only a modal dialog it opens runs a nested loop.
        QDragEnterEvent enter(local, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(local, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
    }
    // In the text area's parent's coordinates, which the layout test shows are the window's own.
    QPoint OverTheText() { return Text()->geometry().center(); }

    // Returns the full path of the written file, ready to drop or to choose in a prompt.
    QString Write(const std::string& name, const QZByteArray& data)
    {
        return QString::fromStdString(files_.Write(name, data));
    }

    TestDirectory files_;
    TQZMainForm form_;
};

// The centre may be a pixel out, because halving odd sizes rounds. A non-proportional font is
// required even where the designed typeface is missing, as EnsureFixedPitch arranges.
TEST_F(MainFormTest, StartsEmptyWithTidyCodeTickedInTheMiddleOfTheScreen)
{
    EXPECT_EQ(form_.windowTitle(), "Quorble File Decoder V1.00");
    EXPECT_EQ(form_.size(), QSize(573, 452));
    const QPoint offCentre = form_.geometry().center() - form_.screen()->availableGeometry().center();
    EXPECT_LE(offCentre.manhattanLength(), 1) << offCentre.x() << ", " << offCentre.y();
    EXPECT_EQ(Label()->text(), INITIAL_LABEL);
    EXPECT_TRUE(TidyCode()->isChecked());
    EXPECT_TRUE(Text()->toPlainText().isEmpty());
    EXPECT_FALSE(Text()->isReadOnly());
    EXPECT_FALSE(Child<QPushButton>("btnConvert")->isEnabled()) << "nothing to convert";
    EXPECT_TRUE(QFontInfo(Text()->font()).fixedPitch()) << Text()->font().family().toStdString();
    EXPECT_FALSE(form_.windowIcon().pixmap(64).isNull());
}

// Geometries are relative to the top panel, and the expected values are pinned from the design.
// The text area and the status bar share the 402 pixels below the panel's 50.
TEST_F(MainFormTest, ControlsHaveTheirDesignedPlacesCaptionsAndHints)
{
    struct Control {
        const char* name;
        QRect geometry;
        QString caption;
        QString hint;
    };
    const Control controls[] = {
        {"btnConvert", {0, 0, 104, 25}, "Convert O file", "Converts a loaded 'O.' file to 'eO.' file and vice versa."},
        {"btnSaveAsText", {0, 24, 104, 25}, "Save Text File", "Saves the output as a text file"},
        {"btnLoadFile", {104, 0, 112, 25}, "Load File", "Loads either a 'O' or 'T' file"},
        {"cbTidyCode", {220, 4, 80, 18}, "Tidy Code", "Tidy up the code or leave as direct decompile"},
        {"btnSaveAsToken", {104, 24, 112, 25}, "Save Token File", "Saves the output as a 'T' file"},
        {"btnSaveAsObject", {412, 24, 112, 25}, "Save O file", "Compiles the output into an 'O' file"},
    };
    for (const Control& control : controls) {
        SCOPED_TRACE(control.name);
        const QAbstractButton* button = Child<QAbstractButton>(control.name);
        EXPECT_EQ(button->parentWidget()->objectName(), "TopPanel");
        EXPECT_EQ(button->geometry(), control.geometry);
        EXPECT_EQ(button->text(), control.caption);
        EXPECT_EQ(button->toolTip(), control.hint);
    }
    EXPECT_EQ(Label()->geometry(), QRect(220, 26, 192, 16));
    EXPECT_TRUE(Label()->toolTip().isEmpty());
    EXPECT_EQ(Child<QWidget>("TopPanel")->geometry(), QRect(0, 0, 573, 50));
    // The status bar's height depends on the platform style, so it is measured and the text area's
    // expected height is worked out from it.
    const int statusHeight = StatusBar()->height();
    EXPECT_GT(statusHeight, 0);
    EXPECT_EQ(Text()->geometry(), QRect(0, 50, 573, 402 - statusHeight));
    EXPECT_EQ(StatusBar()->geometry(), QRect(0, 452 - statusHeight, 573, statusHeight));
}

// Walks the focus chain once round from the text area, listing only widgets that take focus by
// Tab. Labels and panels in the chain are skipped.
TEST_F(MainFormTest, TabVisitsTheTextAreaThenThePanelInItsOrder)
{
    QStringList order;
    QWidget* widget = Text();
    // A do-while loop, so the starting widget is listed before the walk comes back round to it.
    do {
        if (widget->focusPolicy() & Qt::TabFocus)
            order << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != Text());
    EXPECT_EQ(order, QStringList({"OutputDisplay", "btnConvert", "btnSaveAsText", "btnLoadFile", "cbTidyCode",
                                  "btnSaveAsToken", "btnSaveAsObject"}));
}

// The extra 350 pixels of width and 248 of height all go to the text area.
TEST_F(MainFormTest, ResizingGrowsTheTextAreaWhileThePanelAndTheStatusBarKeepTheirHeights)
{
    const int statusHeight = StatusBar()->height();
    form_.resize(900, 700);
    EXPECT_EQ(Child<QWidget>("TopPanel")->geometry(), QRect(0, 0, 900, 50));
    EXPECT_EQ(Text()->geometry(), QRect(0, 50, 900, 650 - statusHeight));
    EXPECT_EQ(StatusBar()->geometry(), QRect(0, 700 - statusHeight, 900, statusHeight));
    // Controls keep their places from the top left corner, so widening the window does not move
    // them.
    EXPECT_EQ(Child<QWidget>("btnSaveAsToken")->geometry(), QRect(104, 24, 112, 25));
    EXPECT_EQ(Label()->geometry(), QRect(220, 26, 192, 16));
}

TEST_F(MainFormTest, LongLinesRunOnBehindAScrollBarShownOnlyWhenNeeded)
{
    const QScrollBar* across = Text()->horizontalScrollBar();
    // Gives the layout time to settle, so that scroll bars are judged on the real viewport.
    QTest::qWait(50);
    EXPECT_FALSE(across->isVisible() || Text()->verticalScrollBar()->isVisible());

    // 400 spaces make the line wider than the 573-pixel window. The line must come back whole as
    // the third block, and the horizontal scroll bar then appears.
    const std::string longLine = "DEFINE TYPE" + std::string(400, ' ') + "END";
    DropFiles({Write("T.LONG", Tokenise({"Author: ME", std::string(40, '-'), longLine}))}, OverTheText());
    EXPECT_EQ(Text()->document()->findBlockByNumber(2).text().toStdString(), longLine);
    // The scroll bar is shown only after layout runs, so the test waits for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return across->isVisible(); }));
}

// The same three files are dropped twice: once on the text area and once on the top panel at (400,
// 10), which lies in the panel's 50-pixel height.
TEST_F(MainFormTest, DroppingFilesAnywhereLoadsOnlyTheFirst)
{
    const QZByteArray first = SampleObjectFile(4096);
    const QStringList paths = {Write("O.FIRST", first), Write("T.SECOND", Tokenise({"Author: TWO"})),
                               Write("eO.THIRD", SampleObjectFile(2048, true, 3))};
    for (const QPoint at : {OverTheText(), QPoint(400, 10)}) {
        // Emptied first, so the text checked below must come from this drop and not from the
        // previous round.
        Text()->clear();
        DropFiles(paths, at);
        EXPECT_EQ(form_.LoadedPath(), paths[0].toStdString());
        EXPECT_EQ(form_.LoadedData(), first);
        EXPECT_EQ(Label()->text(), "Current file: O.FIRST");
        EXPECT_EQ(Text()->toPlainText(), TextOf(Decompile(first, false, true)));
    }
}

TEST_F(MainFormTest, TidyCodeIsReadAtTheNextLoad)
{
    const QZByteArray data = SampleObjectFile(4096, true);
    const QString path = Write("eO.GAME", data);
    DropFiles({path}, OverTheText());
    const QString tidied = Text()->toPlainText();
    ASSERT_EQ(tidied, TextOf(Decompile(data, true, true)));

    // A real mouse click, so the box toggles as a user's click would toggle it.
    QTest::mouseClick(TidyCode(), Qt::LeftButton);
    EXPECT_FALSE(TidyCode()->isChecked());
    EXPECT_EQ(Text()->toPlainText(), tidied) << "clearing the box runs nothing";

    DropFiles({path}, OverTheText());
    EXPECT_EQ(Text()->toPlainText(), TextOf(Decompile(data, true, false)));
}

// A missing file is dropped after a good one. The report shows the missing path, and choosing
// Continue leaves the label, the text and LoadedPath as they were.
TEST_F(MainFormTest, AFailedLoadIsReportedAndKeepsThePreviousFile)
{
    DropFiles({Write("T.GAME", Tokenise({"Author: ME", std::string(40, '-'), "KILLGORVIN"}))}, OverTheText());
    const QString text = Text()->toPlainText();
    const std::string missing = files_.Path("O.MISSING");
    {
        // This block's NextDialog checks, when the block ends, that exactly one report opened.
        NextDialog report([&](QWidget* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            ASSERT_TRUE(box);
            EXPECT_EQ(box->windowTitle(), "Quorble Decoder");
            EXPECT_TRUE(box->text().contains(QString::fromStdString(missing))) << box->text().toStdString();
            EXPECT_TRUE(box->text().endsWith('.'));
            EXPECT_TRUE(ButtonLabelled(box, "End Program"));
            ButtonLabelled(box, "Continue")->click();
        });
        DropFiles({QString::fromStdString(missing)}, OverTheText());
    }
    EXPECT_EQ(Label()->text(), "Current file: T.GAME");
    EXPECT_EQ(Text()->toPlainText(), text);
    EXPECT_EQ(form_.LoadedPath(), files_.Path("T.GAME"));
}

// A text that does not compile is reported with its faults by line, and
// nothing is written. The report offers to go to the first fault's line or
// to close, nothing more.
TEST_F(MainFormTest, ATextThatDoesNotCompileIsReportedByLineAndOffersItsLine)
{
    // The line inserted under the first action heading is one the compiler rejects.
    DropFiles({Write("O.ABC", SampleObjectFile(2048))}, OverTheText());
    const QTextBlock heading = Text()->document()->find("DEFINE ACTION").block();
    ASSERT_TRUE(heading.isValid());
    const int faulty = heading.blockNumber() + 1;
    // Inserting at the start of the next block, with its own line feed, makes FROBNICATE a whole
    // new line.
    QTextCursor(heading.next()).insertText("FROBNICATE\n");
    const std::string target = files_.Path("O.NEW");
    // Both answers are tried on the same edited text: Close must leave the cursor where it was,
    // and Go to Line must move it to the fault.
    for (const QString& answer : {QString("Close"), QString("Go to Line %1").arg(faulty + 1)}) {
        SCOPED_TRACE(answer.toStdString());
        // Put at the start first, so that Close is seen to leave the cursor on block 0.
        Text()->moveCursor(QTextCursor::Start);
        NextDialog answers({[&](QWidget* dialog) { ChooseFile(dialog, QString::fromStdString(target)); },
                            [&](QWidget* dialog) {
                                auto* box = qobject_cast<QMessageBox*>(dialog);
                                ASSERT_TRUE(box);
                                const QString fault =
                                    QString("line %1: unknown statement \"FROBNICATE\"").arg(faulty + 1);
                                EXPECT_TRUE(box->text().contains(fault)) << box->text().toStdString();
                                EXPECT_EQ(box->buttons().size(), 2);
                                ButtonLabelled(box, answer)->click();
                            }});
        QTest::mouseClick(Child<QPushButton>("btnSaveAsObject"), Qt::LeftButton);
        EXPECT_EQ(Text()->textCursor().blockNumber(), answer == "Close" ? 0 : faulty);
    }
    // Only the dropped file is in the directory, so neither round wrote O.NEW.
    EXPECT_EQ(files_.Names(), std::vector<std::string>{"O.ABC"});
}

// An edit saved with Save O file, under any name: the file is compiled onto
// the loaded one, and a note says which routine changed and how many were
// kept.
TEST_F(MainFormTest, SaveOFileWritesTheEditOntoTheLoadedFileAndSaysWhatChanged)
{
    // The note is copied before Ok is clicked, because the message box goes away with the click.
    const QZByteArray loaded = SampleObjectFile(2048);
    DropFiles({Write("O.ABC", loaded)}, OverTheText());
    const QTextBlock heading = Text()->document()->find("DEFINE ACTION").block();
    ASSERT_TRUE(heading.isValid());
    QTextCursor(heading.next()).insertText("  SCORE(9)\n");
    const std::string target = files_.Path("O.NEW");
    NextDialog answers({[&](QWidget* dialog) { ChooseFile(dialog, QString::fromStdString(target)); },
                        [](QWidget* dialog) {
                            auto* box = qobject_cast<QMessageBox*>(dialog);
                            ASSERT_TRUE(box);
                            const QString note = box->text();
                            box->button(QMessageBox::Ok)->click();
                            EXPECT_TRUE(note.contains("'s action changed; ")) << note.toStdString();
                            EXPECT_TRUE(note.contains(" routines kept as loaded.")) << note.toStdString();
                        }});
    QTest::mouseClick(Child<QPushButton>("btnSaveAsObject"), Qt::LeftButton);
    const QZByteArray saved = ReadWholeFile(target);
    EXPECT_EQ(saved.size(), loaded.size() + 5) << "SCORE(9) is five bytes";
    EXPECT_NE(Decompile(saved, false, true), Decompile(loaded, false, true));
}

// Unedited, the text saved for the other edition is the loaded file
// converted, and the note says so.
TEST_F(MainFormTest, SaveOFileForTheOtherEditionWritesTheLoadedFileConverted)
{
    // The target's name puts it in the e edition while the loaded file is not, and the text is
    // unedited.
    const QZByteArray loaded = SampleObjectFile(2048);
    DropFiles({Write("O.ABC", loaded)}, OverTheText());
    const std::string target = files_.Path("eO.ABC");
    QString note;
    NextDialog answers({[&](QWidget* dialog) { ChooseFile(dialog, QString::fromStdString(target)); },
                        [&](QWidget* dialog) {
                            auto* box = qobject_cast<QMessageBox*>(dialog);
                            ASSERT_TRUE(box);
                            // Taken out before Ok, while the box still exists.
                            note = box->text();
                            box->button(QMessageBox::Ok)->click();
                        }});
    QTest::mouseClick(Child<QPushButton>("btnSaveAsObject"), Qt::LeftButton);
    EXPECT_EQ(ReadWholeFile(target), TQZMainForm::Convert(loaded, false));
    EXPECT_TRUE(note.contains(", converted to the e edition; the text leaves the loaded file as it was."))
        << note.toStdString();
}

// Save Text File, Save Token File and Convert O file say in the status bar
// what they wrote.
TEST_F(MainFormTest, SavesSayInTheStatusBarWhatTheyWrote)
{
    // Each of these saves writes a file in the test directory; the status text is checked only for
    // the part naming what was written.
    DropFiles({Write("O.ABC", SampleObjectFile(2048))}, OverTheText());
    const std::pair<const char*, const char*> saves[] = {
        {"btnSaveAsText", "O.ABC.txt\" is written: "},
        {"btnSaveAsToken", "T.ABC\" is written: the text packed into "},
        {"btnConvert", "eO.ABC\" is written: \"O.ABC\" converted to the e edition."},
    };
    for (const auto& [button, status] : saves) {
        SCOPED_TRACE(button);
        // Accepts the prompt as it opens, so each save writes under its suggested name.
        NextDialog prompt([](QWidget* dialog) { static_cast<QDialog*>(qobject_cast<QFileDialog*>(dialog))->accept(); });
        QTest::mouseClick(Child<QPushButton>(button), Qt::LeftButton);
        EXPECT_TRUE(StatusBar()->currentMessage().contains(status)) << StatusBar()->currentMessage().toStdString();
    }
}

// RunReportingFailure calls QCoreApplication::exit from inside an event handler, so the drop must
// run under exec, not straight from the test.
TEST_F(MainFormTest, EndingTheProgramFromTheErrorReportLeavesTheEventLoopWithAFailure)
{
    NextDialog report([](QWidget* dialog) { ButtonLabelled(dialog, "End Program")->click(); });
    // Queued so that it runs once exec has started its loop.
    QTimer::singleShot(0, [&] { DropFiles({files_.Path("O.MISSING").c_str()}, OverTheText()); });
    // Makes exec return with a success status if the report never ends the program, so the check
    // fails rather than hangs.
    QTimer::singleShot(10000, [] { QCoreApplication::exit(EXIT_SUCCESS); });
    EXPECT_EQ(QApplication::exec(), EXIT_FAILURE);
}

// Ending from the report of a failed save of edited text: going on asks
// nothing; ending asks whether to discard the edits, and going back there
// keeps the program running.
TEST_F(MainFormTest, EndingTheProgramFromTheErrorReportAsksBeforeDiscardingEdits)
{
    // A status of its own, distinct from success and failure, that the test itself sets to show
    // the program went on running.
    static constexpr int STILL_RUNNING = 42;
    struct Case {
        const char* report;
        std::optional<QMessageBox::StandardButton> question;
        int status;
    };
    const Case cases[] = {
        {"Continue", std::nullopt, STILL_RUNNING},
        {"End Program", QMessageBox::Cancel, STILL_RUNNING},
        {"End Program", QMessageBox::Discard, EXIT_FAILURE},
    };
    // A path inside a directory that does not exist, so the text save fails and the error report
    // opens.
    const QString unwritable = QString::fromStdString(files_.Path("missing/out.txt"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.report) + (c.question == QMessageBox::Discard ? ", discard" : ""));
        // Typing after setPlainText is what makes the text count as edited; the typed X lands at
        // the start.
        Text()->setPlainText("Author: ME");
        QTest::keyClicks(Text(), "X");
        // Prompt, then report, then, only when a case expects one, the discard question.
        // NextDialog fails the case if any other dialog opens or one of these does not.
        std::vector<NextDialog::Answer> answers = {
            [&](QWidget* dialog) { ChooseFile(dialog, unwritable); },
            [&](QWidget* report) { ButtonLabelled(report, c.report)->click(); },
        };
        if (c.question)
            answers.push_back(AnswerDiscard(*c.question));
        NextDialog dialogs(answers);
        QObject timers; // a timer left pending ends with its case
        QTimer::singleShot(0, &timers, [&] {
            QTest::mouseClick(Child<QPushButton>("btnSaveAsText"), Qt::LeftButton);
            // Quitting from the timer after 100 ms shows that the program was still running once
            // the report had closed.
            if (c.status == STILL_RUNNING)
                QTimer::singleShot(100, &timers, [] { QCoreApplication::exit(STILL_RUNNING); });
        });
        // A safety exit with a status that matches no case.
        QTimer::singleShot(10000, &timers, [] { QCoreApplication::exit(-1); });
        EXPECT_EQ(QApplication::exec(), c.status);
        // No answer discards the text in the window itself, so it keeps the typed X in every case.
        EXPECT_EQ(Text()->toPlainText(), "XAuthor: ME");
    }
}

// Closing the last window would normally quit the application under the tests, so that is switched
// off here and restored at the end.
TEST_F(MainFormTest, ClosingWithUnsavedEditsAsksAndGoingBackKeepsTheWindowOpen)
{
    const bool quitOnClose = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    DropFiles({Write("O.GAME", SampleObjectFile(2048))}, OverTheText());
    QTest::qWait(50); // shown and coloured, which changes nothing
    {
        // An empty list: any dialog that opens while this lives fails the test.
        NextDialog none(std::vector<NextDialog::Answer>{});
        EXPECT_TRUE(form_.close()) << "a text only loaded goes without a question";
    }
    form_.show();
    // One typed key is enough to make close ask the question.
    QTest::keyClicks(Text(), "X");
    {
        // Cancel makes closeEvent refuse the close, so close returns false and the window stays
        // shown.
        NextDialog question(AnswerDiscard(QMessageBox::Cancel));
        EXPECT_FALSE(form_.close());
    }
    EXPECT_TRUE(form_.isVisible());
    EXPECT_TRUE(Text()->toPlainText().startsWith("X"));
    {
        // Discard lets the close go ahead and hides the window.
        NextDialog question(AnswerDiscard(QMessageBox::Discard));
        EXPECT_TRUE(form_.close());
    }
    EXPECT_FALSE(form_.isVisible());
    // Restored, because the setting is application-wide and outlives this test.
    QApplication::setQuitOnLastWindowClosed(quitOnClose);
}

// Convert is enabled only after an object file loads. A name the loader does not recognise leaves
// the text empty and says why in the placeholder text.
TEST_F(MainFormTest, ConvertIsOfferedForAnObjectFileAndAnUndecodedFileSaysWhy)
{
    auto* convert = Child<QPushButton>("btnConvert");
    DropFiles({Write("O.GAME", SampleObjectFile(2048))}, OverTheText());
    EXPECT_TRUE(convert->isEnabled());
    EXPECT_TRUE(Text()->placeholderText().isEmpty());

    DropFiles({Write("readme", SampleObjectFile(2048))}, OverTheText());
    EXPECT_FALSE(convert->isEnabled());
    EXPECT_TRUE(Text()->toPlainText().isEmpty());
    EXPECT_TRUE(Text()->placeholderText().startsWith("\"readme\" is not decoded: its file name begins with none of"))
        << Text()->placeholderText().toStdString();

    // A token file loads but disables Convert again and clears the placeholder.
    DropFiles({Write("T.GAME", Tokenise({"Author: ME"}))}, OverTheText());
    EXPECT_FALSE(convert->isEnabled());
    EXPECT_TRUE(Text()->placeholderText().isEmpty());
}

// The cursor says the window is at work while the text is filled, and is the
// usual one again once the load ends, also when it fails.
TEST_F(MainFormTest, ALoadShowsABusyCursorUntilItEndsAFailureIncluded)
{
    // True while an override cursor showing the wait shape is set; no override at all counts as
    // not busy.
    auto isBusy = [] {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        return cursor && cursor->shape() == Qt::WaitCursor;
    };
    // Records the cursor at each change to the document, which includes the single setPlainText
    // that ReplaceLines makes.
    std::vector<bool> busyWhileFilling;
    QObject watcher;
    QObject::connect(Text()->document(), &QTextDocument::contentsChanged, &watcher,
                     [&] { busyWhileFilling.push_back(isBusy()); });
    DropFiles({Write("O.GAME", SampleObjectFile(2048))}, OverTheText());
    ASSERT_FALSE(busyWhileFilling.empty());
    EXPECT_EQ(std::count(busyWhileFilling.begin(), busyWhileFilling.end(), false), 0);
    // No override cursor remains, so ShowBusy's set and restore calls are balanced.
    EXPECT_FALSE(QGuiApplication::overrideCursor());
    {
        // The report runs while the failed load is still unwinding, yet it must show the usual
        // cursor.
        NextDialog report([&](QWidget* dialog) {
            EXPECT_FALSE(QGuiApplication::overrideCursor()) << "the report shows the usual cursor";
            ButtonLabelled(dialog, "Continue")->click();
        });
        DropFiles({QString::fromStdString(files_.Path("O.MISSING"))}, OverTheText());
    }
    EXPECT_FALSE(QGuiApplication::overrideCursor());
}

// The prompt's chosen token file is loaded as if it had been dropped.
TEST_F(MainFormTest, LoadFileOpensAPromptAndLoadsTheChosenFile)
{
    const QZByteArray data = Tokenise({"Author: CHOSEN"});
    const QString path = Write("T.CHOSEN", data);
    NextDialog prompt([&](QWidget* dialog) { ChooseFile(dialog, path); });
    QTest::mouseClick(Child<QPushButton>("btnLoadFile"), Qt::LeftButton);
    EXPECT_EQ(form_.LoadedPath(), path.toStdString());
    EXPECT_EQ(Text()->toPlainText(), TextOf(Detokenise(data)));
}

TEST_F(MainFormTest, SaveButtonsSuggestANameBesideTheLoadedFile)
{
    DropFiles({Write("O.ABC", SampleObjectFile(2048))}, OverTheText());
    const std::pair<const char*, QString> suggestions[] = {
        {"btnSaveAsText", "O.ABC.txt"}, {"btnSaveAsToken", "T.ABC"}, {"btnConvert", "eO.ABC"},
        {"btnSaveAsObject", "O.ABC"}};
    for (const auto& [button, name] : suggestions) {
        SCOPED_TRACE(button);
        NextDialog prompt([&](QWidget* dialog) {
            auto* files = qobject_cast<QFileDialog*>(dialog);
            ASSERT_TRUE(files);
            // The directory's path lacks the trailing separator that files_.Directory() has, so
            // one is added before comparing.
            EXPECT_EQ(files->directory().absolutePath() + "/", QString::fromStdString(files_.Directory()));
            EXPECT_EQ(files->selectedFiles(), QStringList(QString::fromStdString(files_.Path(name.toStdString()))));
            // Rejecting the prompt makes AskSavePath give no path, so nothing is written.
            files->reject();
        });
        QTest::mouseClick(Child<QPushButton>(button), Qt::LeftButton);
    }
    EXPECT_EQ(files_.Names(), std::vector<std::string>{"O.ABC"}) << "a cancelled prompt writes nothing";
}

// Text typed with no file loaded is saved as the UTF-8 bytes of the area's text.
TEST_F(MainFormTest, TypedTextIsSavedAsUtf8)
{
    Text()->setPlainText(QString::fromUtf8("A\xC2\xA3\nB"));
    const std::string target = files_.Path("typed.txt");
    NextDialog prompt([&](QWidget* dialog) { ChooseFile(dialog, QString::fromStdString(target)); });
    QTest::mouseClick(Child<QPushButton>("btnSaveAsText"), Qt::LeftButton);
    // The saved file ends each line with a line feed, the last one included, unlike the text
    // area's string.
    EXPECT_EQ(ReadWholeFile(target), (QZByteArray{'A', 0xC2, 0xA3, '\n', 'B', '\n'}));
}

// Only the first named file is loaded, with one name or with two.
TEST_F(MainFormTest, StartsWithTheFirstFileNamedOnTheCommandLine)
{
    const QZByteArray first = SampleObjectFile(2048);
    const QString firstPath = Write("O.FIRST", first);
    const QString secondPath = Write("T.SECOND", Tokenise({"Author: TWO"}));
    for (const QStringList& files : {QStringList{firstPath}, QStringList{firstPath, secondPath}}) {
        SCOPED_TRACE(files.join(' ').toStdString());
        // A window of its own, apart from the fixture's, so each round starts from a new window.
        TQZMainForm window;
        window.show();
        OpenStartFiles(window, files);
        // OpenStartFiles loads after control returns to the event loop, so the test waits for
        // LoadedPath to fill.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.LoadedPath().empty(); }));
        EXPECT_EQ(window.LoadedPath(), firstPath.toStdString());
        EXPECT_EQ(window.LoadedData(), first);
        EXPECT_EQ(window.findChild<QCheckBox*>("cbTidyCode")->isChecked(), true);
        EXPECT_EQ(window.findChild<QPlainTextEdit*>("OutputDisplay")->toPlainText(),
                  TextOf(Decompile(first, false, true)));
    }
}

// The report must open with the window already shown, and afterwards the window is left exactly as
// it started.
TEST_F(MainFormTest, AFileThatCannotBeReadAtStartIsReportedOverTheEmptyWindow)
{
    const QString missing = QString::fromStdString(files_.Path("O.MISSING"));
    bool reported = false;
    NextDialog report([&](QWidget* dialog) {
        EXPECT_TRUE(form_.isVisible());
        EXPECT_TRUE(qobject_cast<QMessageBox*>(dialog)->text().contains(missing));
        reported = true;
        ButtonLabelled(dialog, "Continue")->click();
    });
    OpenStartFiles(form_, {missing});
    EXPECT_FALSE(reported) << "the file is opened once the event loop runs";
    ASSERT_TRUE(QTest::qWaitFor([&] { return reported; }));
    EXPECT_EQ(Label()->text(), INITIAL_LABEL);
    EXPECT_TRUE(Text()->toPlainText().isEmpty());
    EXPECT_TRUE(form_.isVisible());
}

// With no names, nothing is loaded and the label keeps its first text.
TEST_F(MainFormTest, NoFileAtStartLeavesTheWindowAsItStarts)
{
    OpenStartFiles(form_, {});
    // Lets any queued start-up work run before the checks.
    QTest::qWait(20);
    EXPECT_EQ(Label()->text(), INITIAL_LABEL);
    EXPECT_TRUE(form_.LoadedPath().empty());
}

// Reading aids work on the text area's text, whatever put it there.
class ReadingTest : public MainFormTest {
protected:
    // Key presses go to the focus widget only in an active window, so each test waits for
    // activation.
    void SetUp() override
    {
        MainFormTest::SetUp();
        form_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
    }

    // Lines are joined with line feeds as the text area holds them. The short wait lets the area
    // paint, which is when lines get coloured.
    void ShowText(const QStringList& lines)
    {
        Text()->setPlainText(lines.join('\n'));
        Text()->setFocus();
        QTest::qWait(20); // painted, and the lines shown coloured
    }
    QTextBlock Line(int number) { return Text()->document()->findBlockByNumber(number); }
    // Line and column both count from 0, with the column counted within the block.
    QTextCursor CursorAt(int line, int column)
    {
        QTextCursor cursor(Line(line));
        cursor.setPosition(Line(line).position() + column);
        return cursor;
    }
    void PutCursor(int line, int column) { Text()->setTextCursor(CursorAt(line, column)); }
    // Where the current selection begins, as a line and a column; the find bar and jumps leave the
    // match selected.
    std::pair<int, int> MatchStart()
    {
        const QTextCursor cursor = Text()->textCursor();
        const QTextBlock block = Text()->document()->findBlock(cursor.selectionStart());
        return {block.blockNumber(), cursor.selectionStart() - block.position()};
    }
    // Where the cursor itself is, as a line and a column.
    std::pair<int, int> Cursor() { return {Text()->textCursor().blockNumber(), Text()->textCursor().positionInBlock()}; }
    // A key as the user presses it, to the window, made active again when a
    // dialog has left it inactive.
    void Press(QKeyCombination key)
    {
        // A dialog can leave the window inactive, and its keys would then be lost.
        form_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
        QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
    }

    // The format the layout gives a character of a line; nothing where the
    // character keeps the text area's own.
    std::optional<QTextCharFormat> FormatAt(int line, int column)
    {
        // Looks only at the layout's extra formats, which are where the colouring goes. Text in
        // the area's own format has no range and comes back as nullopt.
        for (const QTextLayout::FormatRange& range : Line(line).layout()->formats())
            if (column >= range.start && column < range.start + range.length)
                return range.format;
        return std::nullopt;
    }
};

// The trailing numbers are the 0-based line numbers that the reading tests use.
const QStringList SCRIPT = {
    "Author: ME",                               // 0
    "----------------------------------------", // 1
    "NAME Character0",                          // 2
    "  IF KEY GOTO Label0112",                  // 3
    "    SCORE(100) plain",                     // 4
    "  LABEL Label0112",                        // 5
    "00F0: GOTO 0x0112",                        // 6
};

// Every place in a kind must share the first place's format, and that format must differ from
// every earlier kind's.
TEST_F(ReadingTest, ColoursSortTheWordsAndLeaveTheTextAsItIs)
{
    ShowText(SCRIPT);
    EXPECT_EQ(Text()->toPlainText(), SCRIPT.join('\n'));
    struct Place {
        int line;
        int column;
    };
    // Places of the same kind share a format; each kind has its own.
    const std::vector<std::vector<Place>> kinds = {
        {{0, 0}, {0, 9}, {1, 39}},  // author and separator lines
        {{2, 0}, {2, 14}},          // heading
        {{3, 2}, {3, 9}, {6, 6}},   // IF, GOTO
        {{3, 5}, {4, 4}},           // KEY, SCORE
        {{3, 14}, {5, 2}, {5, 16}}, // label names and the LABEL line
        {{4, 10}, {6, 0}, {6, 11}}, // 100, the offset, the target
    };
    // Formats from kinds already checked, against which each new kind must differ.
    std::vector<QTextCharFormat> formats;
    for (const std::vector<Place>& places : kinds) {
        const std::optional<QTextCharFormat> first = FormatAt(places[0].line, places[0].column);
        ASSERT_TRUE(first) << places[0].line << ":" << places[0].column;
        for (const Place& place : places)
            EXPECT_EQ(FormatAt(place.line, place.column), first) << place.line << ":" << place.column;
        for (const QTextCharFormat& other : formats)
            EXPECT_NE(*first, other) << places[0].line << ":" << places[0].column;
        formats.push_back(*first);
    }
    // An indent, the space between words and a plain word keep the area's own format.
    for (const Place plain : {Place{3, 4}, Place{4, 15}, Place{4, 3}})
        EXPECT_EQ(FormatAt(plain.line, plain.column), std::nullopt) << plain.line << ":" << plain.column;
}

// Each colour must stand out from the background of a light and of a dark
// theme alike.
TEST_F(ReadingTest, ColoursComeFromThePaletteAndStayReadableOnADarkOne)
{
    // Each palette is tried on a new window, so the colours come from the palette in force when
    // the window is made.
    const QPalette light = QApplication::palette();
    QPalette dark = light;
    for (const auto& [role, colour] : {std::pair{QPalette::Base, QColor(0x1E, 0x1E, 0x1E)},
                                       {QPalette::Text, QColor(0xE8, 0xE8, 0xE8)},
                                       {QPalette::Link, QColor(0x4E, 0xA1, 0xFF)},
                                       {QPalette::PlaceholderText, QColor(0x90, 0x90, 0x90)}})
        dark.setColor(role, colour);
    for (const QPalette& palette : {light, dark}) {
        QApplication::setPalette(palette);
        TQZMainForm window;
        window.show();
        auto* text = window.findChild<QPlainTextEdit*>("OutputDisplay");
        text->setPlainText(SCRIPT.join('\n'));
        // Colouring happens after the text is set, so the test waits until the last line has
        // formats.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !text->document()->lastBlock().layout()->formats().isEmpty(); }));
        // Each coloured foreground must differ from the base's lightness by at least 80, on the
        // light and the dark palette alike.
        const int background = palette.color(QPalette::Base).lightness();
        for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next())
            for (const QTextLayout::FormatRange& range : block.layout()->formats())
                EXPECT_GE(std::abs(range.format.foreground().color().lightness() - background), 80)
                    << block.text().toStdString() << " at " << range.start << " on a background of " << background;
    }
    // The palette is application-wide, so it is put back for the tests that follow.
    QApplication::setPalette(light);
}

// A long script is coloured as it comes into view, and an edited line anew.
TEST_F(ReadingTest, LinesAreColouredAsTheyAreShownAndAgainWhenEdited)
{
    // 20000 more lines put the end far out of view, so the last line is never drawn until the area
    // scrolls there.
    QStringList lines = SCRIPT;
    for (int i = 0; i < 20000; ++i)
        lines << "  KILLGORVIN";
    ShowText(lines);
    const int last = static_cast<int>(lines.size()) - 1;
    // A line in view is coloured, and one never shown is not.
    EXPECT_TRUE(FormatAt(3, 2));
    EXPECT_FALSE(FormatAt(last, 2)) << "a line never shown";

    // Scrolling to the end brings the last line into view, which then gets its colours.
    Text()->verticalScrollBar()->setValue(Text()->verticalScrollBar()->maximum());
    EXPECT_TRUE(QTest::qWaitFor([&] { return FormatAt(last, 2).has_value(); }));

    // Typing "IF " at column 4 turns the line into "    IF SCORE(100) plain". The new IF takes
    // IF's format, and SCORE, now at column 7, keeps its own.
    PutCursor(4, 4);
    QTest::keyClicks(Text(), "IF ");
    EXPECT_EQ(Line(4).text(), "    IF SCORE(100) plain");
    EXPECT_TRUE(QTest::qWaitFor([&] { return FormatAt(4, 4) == FormatAt(3, 2); }));
    EXPECT_EQ(FormatAt(4, 7), FormatAt(3, 5)) << "SCORE, moved along";
}

TEST_F(ReadingTest, TheFindBarFindsAsYouTypeGoesOnAndBackAndWraps)
{
    auto* bar = Child<QWidget>("FindBar");
    auto* field = Child<QLineEdit>("findText");
    auto* status = Child<QLabel>("findStatus");
    EXPECT_FALSE(bar->isVisible()) << "hidden at start";
    ShowText(SCRIPT);
    PutCursor(2, 0);

    Press(Qt::CTRL | Qt::Key_F);
    ASSERT_TRUE(bar->isVisible());
    EXPECT_TRUE(field->hasFocus());
    // The bar sits right below the text area, with no gap between them.
    EXPECT_EQ(Text()->geometry().bottom() + 1, bar->geometry().top()) << "under the text area";

    QTest::keyClicks(field, "lab");
    EXPECT_EQ(MatchStart(), std::make_pair(3, 14)) << "the first match after the cursor, selected";
    EXPECT_EQ(Text()->textCursor().selectedText(), "Lab");
    QTest::keyClicks(field, "EL0");
    EXPECT_EQ(Text()->textCursor().selectedText(), "Label0") << "the match grows as the text does";

    const std::pair<QKeyCombination, std::pair<int, int>> steps[] = {
        {Qt::Key_Return, {5, 8}},              // in "LABEL Label0112", "LABEL" is no match
        {Qt::Key_Enter, {3, 14}},              // round the end to the top
        {Qt::Key_F3, {5, 8}},
        {Qt::SHIFT | Qt::Key_Return, {3, 14}},
        {Qt::SHIFT | Qt::Key_F3, {5, 8}},      // round the top to the end
    };
    for (const auto& [key, place] : steps) {
        Press(key);
        EXPECT_EQ(MatchStart(), place) << QKeySequence(key).toString().toStdString();
        EXPECT_TRUE(status->text().isEmpty());
    }

    // "labEL09" matches nothing. The status says so, while the last match stays selected and the
    // text is unchanged.
    QTest::keyClicks(field, "9");
    EXPECT_EQ(status->text(), "No matches");
    EXPECT_EQ(MatchStart(), std::make_pair(5, 8)) << "the cursor stays";
    EXPECT_EQ(Text()->toPlainText(), SCRIPT.join('\n'));

    Press(Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(Text()->hasFocus());
}

// A match that is the only one, on the starting line, is found round the end
// either way.
TEST_F(ReadingTest, TheFindBarWrapsRoundToTheStartingLine)
{
    // With the only match on the cursor's own line, going either way wraps right round back to
    // that same match.
    auto* field = Child<QLineEdit>("findText");
    ShowText(SCRIPT);
    PutCursor(4, 5);
    Press(Qt::CTRL | Qt::Key_F);
    QTest::keyClicks(field, "score(");
    EXPECT_EQ(MatchStart(), std::make_pair(4, 4)) << "typed past its start";
    for (const QKeyCombination key : {QKeyCombination(Qt::Key_Return), Qt::SHIFT | Qt::Key_Return}) {
        Press(key);
        EXPECT_EQ(MatchStart(), std::make_pair(4, 4)) << QKeySequence(key).toString().toStdString();
        EXPECT_EQ(Text()->textCursor().selectedText(), "SCORE(");
    }
}

// Each jump lands its target line in the middle of the view, within one line's height, and
// Alt+Left steps back through the places that were left.
TEST_F(ReadingTest, FollowingAJumpGoesToItsLineCentredAndAltLeftComesBack)
{
    QStringList lines = SCRIPT;
    // Inserted at 4, so the label and the lines after it move 300 down.
    for (int i = 0; i < 300; ++i)
        lines.insert(4, "    KILLGORVIN"); // keeps the label out of view
    // The index of "0112: END", the line that a jump to 0x0112 reaches. The 300 lines after it let
    // that line be centred.
    const int code = static_cast<int>(lines.size());
    lines << "0112: END";
    for (int i = 0; i < 300; ++i)
        lines << "  END";
    ShowText(lines);
    const int label = static_cast<int>(lines.indexOf("  LABEL Label0112"));
    const int direct = static_cast<int>(lines.indexOf("00F0: GOTO 0x0112"));

    // Checks the cursor's line and that its rectangle is centred in the viewport, within one font
    // height.
    auto expectCentredOn = [&](int line) {
        EXPECT_EQ(Text()->textCursor().blockNumber(), line);
        const int middle = Text()->viewport()->height() / 2;
        EXPECT_LE(std::abs(Text()->cursorRect().center().y() - middle), Text()->fontMetrics().height());
    };

    // F12 follows the label name under the cursor to its LABEL line.
    PutCursor(3, 16); // on Label0112 of "GOTO Label0112"
    Press(Qt::Key_F12);
    expectCentredOn(label);

    // A Ctrl+click on the address in the GOTO line follows it to the line that starts with that
    // address.
    PutCursor(direct, 0);
    const QRect target = Text()->cursorRect(CursorAt(direct, 13)); // on 0x0112
    QTest::mouseClick(Text()->viewport(), Qt::LeftButton, Qt::ControlModifier, target.center());
    expectCentredOn(code);

    // The first step back returns to where the click put the cursor, column 13; the second returns
    // to where F12 was pressed.
    Press(Qt::ALT | Qt::Key_Left);
    EXPECT_EQ(Cursor(), std::make_pair(direct, 13));
    Press(Qt::ALT | Qt::Key_Left);
    EXPECT_EQ(Cursor(), std::make_pair(3, 16));
    Press(Qt::ALT | Qt::Key_Left);
    EXPECT_EQ(Cursor(), std::make_pair(3, 16)) << "nothing left to go back to";
}

// Labels and addresses with no matching line, a space, and SCORE all leave the cursor where it
// was.
TEST_F(ReadingTest, AJumpWhoseTargetHasNoLineOrAPlaceWithNoJumpGoesNowhere)
{
    ShowText(SCRIPT + QStringList{"  IF KEY GOTO Label0999", "GOTO 0x0999"});
    for (const auto& [line, column] : {std::pair{7, 16}, {8, 7}, {3, 4}, {4, 6}}) {
        PutCursor(line, column);
        Press(Qt::Key_F12);
        EXPECT_EQ(Cursor(), std::make_pair(line, column));
    }
    // A jump that goes nowhere records nothing, so stepping back stays put on the last place.
    Press(Qt::ALT | Qt::Key_Left);
    EXPECT_EQ(Cursor(), std::make_pair(4, 6));
}

// Each key clicks its button, whose action opens its prompt, from the text
// area as from anywhere in the window.
TEST_F(ReadingTest, EachButtonsKeyRunsWhatItsClickRuns)
{
    // Suggestions are derived from the loaded O.ABC; the open prompt suggests nothing.
    DropFiles({Write("O.ABC", SampleObjectFile(2048))}, OverTheText());
    struct Key {
        QKeyCombination key;
        QFileDialog::AcceptMode mode;
        QString suggestion;
    };
    const Key keys[] = {
        {Qt::CTRL | Qt::Key_O, QFileDialog::AcceptOpen, ""},
        {Qt::CTRL | Qt::Key_S, QFileDialog::AcceptSave, "O.ABC.txt"},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_S, QFileDialog::AcceptSave, "T.ABC"},
        {Qt::CTRL | Qt::Key_E, QFileDialog::AcceptSave, "eO.ABC"},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_O, QFileDialog::AcceptSave, "O.ABC"},
    };
    for (const Key& key : keys) {
        SCOPED_TRACE(QKeySequence(key.key).toString().toStdString());
        Text()->setFocus();
        NextDialog prompt([&](QWidget* dialog) {
            auto* files = qobject_cast<QFileDialog*>(dialog);
            ASSERT_TRUE(files);
            EXPECT_EQ(files->acceptMode(), key.mode);
            // The open prompt is checked only for its mode.
            if (!key.suggestion.isEmpty()) {
                EXPECT_EQ(files->selectedFiles(),
                          QStringList(QString::fromStdString(files_.Path(key.suggestion.toStdString()))));
            }
            // Rejected, so no key writes or loads anything.
            files->reject();
        });
        Press(key.key);
    }
}

// The button keys and jump keys must leave the text area's built-in keys for moving, selecting,
// copying, pasting and undoing working as before.
TEST_F(ReadingTest, TheTextAreasOwnEditingKeysStillWork)
{
    ShowText({"ab", "cd"});
    PutCursor(1, 2);
    Press(Qt::CTRL | Qt::Key_Home);
    EXPECT_EQ(Cursor(), std::make_pair(0, 0));
    Press(Qt::CTRL | Qt::Key_A);
    // A selection's text marks each line break between blocks with QChar::ParagraphSeparator, not
    // a line feed.
    EXPECT_EQ(Text()->textCursor().selectedText(), QString("ab") + QChar::ParagraphSeparator + "cd");
    Press(Qt::CTRL | Qt::Key_C);
    Press(Qt::CTRL | Qt::Key_End);
    Press(Qt::CTRL | Qt::Key_V);
    EXPECT_EQ(Text()->toPlainText(), "ab\ncdab\ncd");
    // Undo takes back the whole paste in one step.
    Press(Qt::CTRL | Qt::Key_Z);
    EXPECT_EQ(Text()->toPlainText(), "ab\ncd");
}

} // namespace

int main(int argc, char* argv[])
{
    // QApplication is made first: it takes Qt's own options out of argc and argv, so GoogleTest
    // sees only what is left.
    QApplication application(argc, argv);
    SetUpApplication();
    ::testing::InitGoogleTest(&argc, argv);
    // Runs every test inside this one application, so application-wide settings changed by a test
    // are put back by that test.
    return RUN_ALL_TESTS();
}
