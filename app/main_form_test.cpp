#include "app/main_form.h"

#include <cstdlib>
#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFontInfo>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include "app/start_up.h"
#include "app/test_directory.h"
#include "common/file_io.h"
#include "decompiler/decompile.h"
#include "decompiler/sample_object_file.h"
#include "tokens/detokenise.h"
#include "tokens/tokenise.h"

namespace {

const QString INITIAL_LABEL = "Drag a 'T' or 'O' file here to load";

// Acts on the next modal dialog as a user would, as soon as it opens, so that
// a test never hangs in one. Fails the test if none opens while it lives, and
// closes and fails any further one: a control that ran its action twice.
class NextDialog {
public:
    explicit NextDialog(std::function<void(QWidget*)> answer) : answer_(std::move(answer))
    {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog || dialog == answered_.data())
                return;
            if (answeredOnce_) {
                ADD_FAILURE() << "a second dialog opened";
                dialog->close();
                return;
            }
            answeredOnce_ = true;
            answered_ = dialog;
            answer_(dialog);
        });
        poll_.start(10);
    }
    ~NextDialog() { EXPECT_TRUE(answeredOnce_) << "no dialog opened"; }
    NextDialog(const NextDialog&) = delete;
    NextDialog& operator=(const NextDialog&) = delete;

private:
    std::function<void(QWidget*)> answer_;
    QTimer poll_;
    QPointer<QWidget> answered_;
    bool answeredOnce_ = false;
};

QAbstractButton* ButtonLabelled(QWidget* dialog, const QString& text)
{
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
        if (button->text() == text)
            return button;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

QZByteArray SampleObjectFile(std::size_t size, bool eEdition = false, std::uint64_t seed = 1)
{
    SampleOptions options;
    options.seed = seed;
    options.size = size;
    options.eEdition = eEdition;
    return GenerateObjectFile(options);
}

QString TextOf(const LineList& lines)
{
    return QString::fromStdString(TextAreaTextOf(lines));
}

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
        {{"  IF KEY", "\r", "\xC2\xA3"}, "  IF KEY\n\r\n\xC2\xA3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextAreaTextOf(c.lines), c.text);
        EXPECT_EQ(LinesOfTextAreaText(c.text), c.lines);
    }
}

TEST(TextAreaLines, ASingleEmptyLineLeavesTheAreaEmpty)
{
    EXPECT_EQ(TextAreaTextOf({""}), "");
}

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override { form_.show(); }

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

    // Drops files where `at` lies in the window, on the widget that the
    // platform would give the drop: the nearest one there that takes drops.
    void DropFiles(const QStringList& paths, QPoint at)
    {
        QWidget* target = form_.childAt(at);
        while (target && target != &form_ && !target->acceptDrops())
            target = target->parentWidget();
        ASSERT_TRUE(target);
        const QPoint local = target->mapFrom(&form_, at);
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        mime.setUrls(urls);
        QDragEnterEvent enter(local, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(local, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
    }
    QPoint OverTheText() { return Text()->geometry().center(); }

    QString Write(const std::string& name, const QZByteArray& data)
    {
        return QString::fromStdString(files_.Write(name, data));
    }

    TestDirectory files_;
    TQZMainForm form_;
};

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
    EXPECT_TRUE(QFontInfo(Text()->font()).fixedPitch()) << Text()->font().family().toStdString();
    EXPECT_FALSE(form_.windowIcon().pixmap(64).isNull());
}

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
    EXPECT_EQ(Text()->geometry(), QRect(0, 50, 573, 402));
}

TEST_F(MainFormTest, TabVisitsTheTextAreaThenThePanelInItsOrder)
{
    QStringList order;
    QWidget* widget = Text();
    do {
        if (widget->focusPolicy() & Qt::TabFocus)
            order << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != Text());
    EXPECT_EQ(order, QStringList({"OutputDisplay", "btnConvert", "btnSaveAsText", "btnLoadFile", "cbTidyCode",
                                  "btnSaveAsToken"}));
}

TEST_F(MainFormTest, ResizingGrowsTheTextAreaWhileThePanelKeepsItsHeight)
{
    form_.resize(900, 700);
    EXPECT_EQ(Child<QWidget>("TopPanel")->geometry(), QRect(0, 0, 900, 50));
    EXPECT_EQ(Text()->geometry(), QRect(0, 50, 900, 650));
    EXPECT_EQ(Child<QWidget>("btnSaveAsToken")->geometry(), QRect(104, 24, 112, 25));
    EXPECT_EQ(Label()->geometry(), QRect(220, 26, 192, 16));
}

TEST_F(MainFormTest, LongLinesRunOnBehindAScrollBarShownOnlyWhenNeeded)
{
    const QScrollBar* across = Text()->horizontalScrollBar();
    QTest::qWait(50);
    EXPECT_FALSE(across->isVisible() || Text()->verticalScrollBar()->isVisible());

    const std::string longLine = "DEFINE TYPE" + std::string(400, ' ') + "END";
    DropFiles({Write("T.LONG", Tokenise({"Author: ME", std::string(40, '-'), longLine}))}, OverTheText());
    EXPECT_EQ(Text()->document()->findBlockByNumber(2).text().toStdString(), longLine);
    EXPECT_TRUE(QTest::qWaitFor([&] { return across->isVisible(); }));
}

TEST_F(MainFormTest, DroppingFilesAnywhereLoadsOnlyTheFirst)
{
    const QZByteArray first = SampleObjectFile(4096);
    const QStringList paths = {Write("O.FIRST", first), Write("T.SECOND", Tokenise({"Author: TWO"})),
                               Write("eO.THIRD", SampleObjectFile(2048, true, 3))};
    for (const QPoint at : {OverTheText(), QPoint(400, 10)}) {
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

    QTest::mouseClick(TidyCode(), Qt::LeftButton);
    EXPECT_FALSE(TidyCode()->isChecked());
    EXPECT_EQ(Text()->toPlainText(), tidied) << "clearing the box runs nothing";

    DropFiles({path}, OverTheText());
    EXPECT_EQ(Text()->toPlainText(), TextOf(Decompile(data, true, false)));
}

TEST_F(MainFormTest, AFailedLoadIsReportedAndKeepsThePreviousFile)
{
    DropFiles({Write("T.GAME", Tokenise({"Author: ME", std::string(40, '-'), "KILLGORVIN"}))}, OverTheText());
    const QString text = Text()->toPlainText();
    const std::string missing = files_.Path("O.MISSING");
    {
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

TEST_F(MainFormTest, EndingTheProgramFromTheErrorReportLeavesTheEventLoopWithAFailure)
{
    NextDialog report([](QWidget* dialog) { ButtonLabelled(dialog, "End Program")->click(); });
    QTimer::singleShot(0, [&] { DropFiles({files_.Path("O.MISSING").c_str()}, OverTheText()); });
    QTimer::singleShot(10000, [] { QCoreApplication::exit(EXIT_SUCCESS); });
    EXPECT_EQ(QApplication::exec(), EXIT_FAILURE);
}

TEST_F(MainFormTest, LoadFileOpensAPromptAndLoadsTheChosenFile)
{
    const QZByteArray data = Tokenise({"Author: CHOSEN"});
    const QString path = Write("T.CHOSEN", data);
    NextDialog prompt([&](QWidget* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        ASSERT_TRUE(files);
        files->selectFile(path);
        static_cast<QDialog*>(files)->accept(); // QFileDialog hides it
    });
    QTest::mouseClick(Child<QPushButton>("btnLoadFile"), Qt::LeftButton);
    EXPECT_EQ(form_.LoadedPath(), path.toStdString());
    EXPECT_EQ(Text()->toPlainText(), TextOf(Detokenise(data)));
}

TEST_F(MainFormTest, SaveButtonsSuggestANameBesideTheLoadedFile)
{
    DropFiles({Write("O.ABC", SampleObjectFile(2048))}, OverTheText());
    const std::pair<const char*, QString> suggestions[] = {
        {"btnSaveAsText", "O.ABC.txt"}, {"btnSaveAsToken", "T.ABC"}, {"btnConvert", "eO.ABC"}};
    for (const auto& [button, name] : suggestions) {
        SCOPED_TRACE(button);
        NextDialog prompt([&](QWidget* dialog) {
            auto* files = qobject_cast<QFileDialog*>(dialog);
            ASSERT_TRUE(files);
            EXPECT_EQ(files->directory().absolutePath() + "/", QString::fromStdString(files_.Directory()));
            EXPECT_EQ(files->selectedFiles(), QStringList(QString::fromStdString(files_.Path(name.toStdString()))));
            files->reject();
        });
        QTest::mouseClick(Child<QPushButton>(button), Qt::LeftButton);
    }
    EXPECT_EQ(files_.Names(), std::vector<std::string>{"O.ABC"}) << "a cancelled prompt writes nothing";
}

TEST_F(MainFormTest, TypedTextIsSavedAsUtf8)
{
    Text()->setPlainText(QString::fromUtf8("A\xC2\xA3\nB"));
    const std::string target = files_.Path("typed.txt");
    NextDialog prompt([&](QWidget* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        ASSERT_TRUE(files);
        files->selectFile(QString::fromStdString(target));
        static_cast<QDialog*>(files)->accept(); // QFileDialog hides it
    });
    QTest::mouseClick(Child<QPushButton>("btnSaveAsText"), Qt::LeftButton);
    EXPECT_EQ(ReadWholeFile(target), (QZByteArray{'A', 0xC2, 0xA3, '\n', 'B', '\n'}));
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    SetUpApplication();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
