// quorble-decoder [--help] [--version] [FILE...]: the window for decoding,
// editing, packing and converting the kit's token and object files, with the
// first FILE loaded.

#include <cstdio>
#include <cstdlib>

#include <QApplication>

#include "app/main_form.h"
#include "app/start_up.h"

namespace {

std::optional<std::string> EnvironmentVariable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

} // namespace

int main(int argc, char* argv[])
{
    // Without a display Qt would abort with a core dump; say why instead,
    // once --help and --version, which need none, are answered.
    if (const std::optional<std::string> message = MissingDisplayMessage(EnvironmentVariable)) {
        const QCoreApplication application(argc, argv);
        NameApplication();
        AnswerHelpOrVersion(application);
        std::fprintf(stderr, "%s\n", message->c_str());
        return EXIT_FAILURE;
    }
    // Qt 6 scales the designed sizes to the screen's pixel density by itself.
    QApplication application(argc, argv);
    SetUpApplication();
    const QStringList files = ReadCommandLine(application);
    TQZMainForm QZMainForm;
    QZMainForm.show();
    OpenStartFiles(QZMainForm, files);
    return application.exec();
}
