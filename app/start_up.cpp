/*
 * Prepares the application before its window opens: it looks for a display in the environment,
 * names the application and reads the command line. ReadCommandLine uses the parser's process,
 * which exits on help, version or a wrong option. AnswerHelpOrVersion only parses, and calls
 * process just when one of the answered options is set, so other arguments are left alone.
 * OpenStartFiles queues a drop of the files it is given.
 */
#include "app/start_up.h"

#include <array>

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QTimer>

#include "app/main_form.h"

namespace {

constexpr std::array<const char*, 3> DISPLAY_VARIABLES = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};

// The options that Qt's parser answers by itself; each long name stands for
// its short one too.
constexpr std::array<const char*, 3> ANSWERED_OPTIONS = {"help", "help-all", "version"};

void DescribeCommandLine(QCommandLineParser& parser)
{
    parser.setApplicationDescription(
        QStringLiteral("Shows the token files (T.NAME, eT.NAME) and object files (O.NAME, eO.NAME) of\n"
                       "the game kit as text in a window, to read, edit, save, pack into a token file or\n"
                       "convert to the other edition."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("FILE"),
        QStringLiteral("A file to load at start; of several, the first is loaded, as a drop of them all would be."),
        QStringLiteral("[FILE...]"));
}

} // namespace

std::optional<std::string> MissingDisplayMessage(const EnvironmentLookup& environment)
{
    // Any one variable with a non-empty value is enough; a variable set to an empty string counts
    // as unset.
    for (const char* name : DISPLAY_VARIABLES) {
        const std::optional<std::string> value = environment(name);
        if (value && !value->empty())
            return std::nullopt;
    }
    // One line with no line feed, for the terminal.
    return "quorble-decoder: no display to show the window on (DISPLAY and WAYLAND_DISPLAY are unset); "
           "run it on a desktop, or without one as: xvfb-run quorble-decoder";
}

void NameApplication()
{
    // The name, not the display name: a display name would be appended to
    // every window caption.
    QCoreApplication::setApplicationName(QStringLiteral("Quorble Decoder"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORBLE_VERSION));
}

void SetUpApplication()
{
    NameApplication();
    QApplication::setDesktopFileName(QStringLiteral("quorble-decoder"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quorble-decoder.png")));
}

QStringList ReadCommandLine(const QCoreApplication& application)
{
    QCommandLineParser parser;
    DescribeCommandLine(parser);
    parser.process(application);
    return parser.positionalArguments();
}

void AnswerHelpOrVersion(const QCoreApplication& application)
{
    QCommandLineParser parser;
    DescribeCommandLine(parser);
    // parse, unlike process, does not exit on an unknown option, so a wrong option here does not
    // end the program.
    parser.parse(QCoreApplication::arguments());
    for (const char* option : ANSWERED_OPTIONS)
        if (parser.isSet(QLatin1String(option)))
            parser.process(application);
}

void OpenStartFiles(TQZMainForm& window, const QStringList& files)
{
    if (files.isEmpty())
        return;
    // The window is the timer's context, so the drop is dropped if the window is gone first. The
    // files are captured by value because the caller's list may not outlive the call.
    QTimer::singleShot(0, &window, [&window, files] { window.FormDropFiles(files); });
}
