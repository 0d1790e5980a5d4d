#include "app/start_up.h"

#include <array>

#include <QApplication>
#include <QIcon>
#include <QTimer>

#include "app/main_form.h"

namespace {

constexpr std::array<const char*, 3> DISPLAY_VARIABLES = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};

} // namespace

std::optional<std::string> MissingDisplayMessage(const EnvironmentLookup& environment)
{
    for (const char* name : DISPLAY_VARIABLES) {
        const std::optional<std::string> value = environment(name);
        if (value && !value->empty())
            return std::nullopt;
    }
    return "quorble-decoder: no display to show the window on (DISPLAY and WAYLAND_DISPLAY are unset); "
           "run it on a desktop, or without one as: xvfb-run quorble-decoder";
}

void SetUpApplication()
{
    // The name, not the display name: a display name would be appended to
    // every window caption.
    QApplication::setApplicationName(QStringLiteral("Quorble Decoder"));
    QApplication::setDesktopFileName(QStringLiteral("quorble-decoder"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quorble-decoder.png")));
}

void OpenStartFiles(TQZMainForm& window, const QStringList& arguments)
{
    const QStringList files = arguments.mid(1);
    if (files.isEmpty())
        return;
    QTimer::singleShot(0, &window, [&window, files] { window.FormDropFiles(files); });
}
