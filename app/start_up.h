#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QStringList>

class TQZMainForm;

// Reads an environment variable; nothing when it is unset.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// Why the window cannot be shown, in one line for the terminal: no X11 or
// Wayland display and no Qt platform chosen. Nothing when it can be shown.
std::optional<std::string> MissingDisplayMessage(const EnvironmentLookup& environment);

// Names the application "Quorble Decoder" (the title of its error reports)
// and ties its windows to the installed desktop entry and icon. Call once,
// right after the QApplication is created.
void SetUpApplication();

// Opens the files named on the command line in `window`: `arguments` as the
// application leaves them, the program's name first and the files after it.
// The first file is loaded as a drop of them all would load it, once the
// event loop runs, so that a file that cannot be read is reported over the
// window, which then stays empty.
void OpenStartFiles(TQZMainForm& window, const QStringList& arguments);
