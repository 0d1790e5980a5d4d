#include "app/application_setup.h"

#include <QApplication>
#include <QIcon>

void SetUpApplication()
{
    // The name, not the display name: a display name would be appended to
    // every window caption.
    QApplication::setApplicationName(QStringLiteral("Quorble Decoder"));
    QApplication::setDesktopFileName(QStringLiteral("quorble-decoder"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quorble-decoder.png")));
}
