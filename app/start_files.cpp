/*
 * Skips the program's name, then hands any remaining arguments to the window as one drop, queued
 * for the event loop.
 */
#include "app/start_files.h"

#include <QTimer>

#include "app/main_form.h"

void OpenStartFiles(TQZMainForm& window, const QStringList& arguments)
{
    const QStringList files = arguments.mid(1);
    if (files.isEmpty())
        return;
    QTimer::singleShot(0, &window, [&window, files] { window.FormDropFiles(files); });
}
