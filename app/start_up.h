#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QStringList>

class QCoreApplication;
class TQZMainForm;

// Reads an environment variable; nothing when it is unset.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// Why the window cannot be shown, in one line for the terminal: no X11 or
// Wayland display and no Qt platform chosen. Nothing when it can be shown.
std::optional<std::string> MissingDisplayMessage(const EnvironmentLookup& environment);

// Names the application "Quorble Decoder" (the title of its error reports)
// and gives it the version that --version shows. Needs no display.
void NameApplication();

// Names the application and ties its windows to the installed desktop entry
// and icon. Call once, right after the QApplication is created.
void SetUpApplication();

// Reads the command line, [--help] [--version] [FILE...], from the arguments
// that `application` leaves (Qt's own options taken out) and gives the
// files. --help and --version are answered on standard output and end the
// program with status 0; a wrong option is reported on standard error and
// ends it with status 1.
QStringList ReadCommandLine(const QCoreApplication& application);

// Answers --help or --version as ReadCommandLine does when the command line
// asks for either, and leaves any other argument alone: for a start without a
// display, where the window's own arguments no longer matter.
void AnswerHelpOrVersion(const QCoreApplication& application);

// Opens the files named on the command line in `window`. The first file is
// loaded as a drop of them all would load it, once the event loop runs, so
// that a file that cannot be read is reported over the window, which then
// stays empty.
void OpenStartFiles(TQZMainForm& window, const QStringList& files);
