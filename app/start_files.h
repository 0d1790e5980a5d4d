#pragma once

#include <QStringList>

class TQZMainForm;

// Opens the files named on the command line in `window`: `arguments` as the
// application leaves them, the program's name first and the files after it.
// The first file is loaded as a drop of them all would load it, once the
// event loop runs, so that a file that cannot be read is reported over the
// window, which then stays empty.
void OpenStartFiles(TQZMainForm& window, const QStringList& arguments);
