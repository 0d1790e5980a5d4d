// quorble-screenshot OUTPUT.png: shows the window with a made-up object file
// loaded, decoded and coloured, as `quorble-decoder FILE` shows it, and saves
// a picture of the window. For the README; tools/screenshot.sh runs it.

#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include "app/main_form.h"
#include "app/start_up.h"
#include "common/file_io.h"
#include "testing/sample_object_file.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    SetUpApplication();
    if (argc != 2) {
        std::fprintf(stderr, "Usage: quorble-screenshot OUTPUT.png\n");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);

    QTemporaryDir directory;
    const QString path = directory.filePath("O.DEMO");
    SampleOptions sample;
    sample.seed = 7;
    sample.size = 6 * 1024;
    WriteFileAtomically(path.toStdString(), GenerateObjectFile(sample));

    TQZMainForm window;
    window.show();
    OpenStartFiles(window, {path});
    // Give the window time to be mapped and painted before it is captured.
    QTimer::singleShot(1000, [&] {
        const bool saved = window.screen()->grabWindow(window.winId()).save(output);
        if (!saved)
            std::fprintf(stderr, "quorble-screenshot: cannot write %s\n", argv[1]);
        QCoreApplication::exit(saved ? EXIT_SUCCESS : EXIT_FAILURE);
    });
    return application.exec();
}
