/*
 * Tests the display check through an environment lookup backed by a map. The command line is
 * tested by running the built program as a child process and checking its exit status and both
 * output streams, with and without a display.
 */
#include "app/start_up.h"

#include <map>

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

std::optional<std::string> CheckWith(const std::map<std::string, std::string>& variables)
{
    // A name missing from the map reads as unset, as an unset variable would.
    return MissingDisplayMessage([&](const char* name) -> std::optional<std::string> {
        auto found = variables.find(name);
        return found == variables.end() ? std::nullopt : std::optional(found->second);
    });
}

TEST(StartUp, AnyDisplayOrQtPlatformWillDo)
{
    // Each of the three variables is enough on its own.
    EXPECT_FALSE(CheckWith({{"DISPLAY", ":0"}}));
    EXPECT_FALSE(CheckWith({{"WAYLAND_DISPLAY", "wayland-0"}}));
    EXPECT_FALSE(CheckWith({{"QT_QPA_PLATFORM", "offscreen"}}));
}

TEST(StartUp, WithoutOneSaysHowToRunItInOneLine)
{
    // Both an empty environment and one whose DISPLAY is empty, beside an unrelated variable, must
    // give the message.
    for (const auto& variables : {std::map<std::string, std::string>{},
                                  std::map<std::string, std::string>{{"DISPLAY", ""}, {"HOME", "/root"}}}) {
        const std::optional<std::string> message = CheckWith(variables);
        ASSERT_TRUE(message);
        EXPECT_NE(message->find("xvfb-run"), std::string::npos);
        EXPECT_EQ(message->find('\n'), std::string::npos);
    }
}

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Runs the built program with `arguments`, on a display of Qt's own or with
// none at all.
Outcome RunDecoder(const QStringList& arguments, bool display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // All three variables are cleared, so the child sees only the display the test chooses; the
    // offscreen platform stands in for one.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    if (display)
        environment.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QUORBLE_DECODER_BINARY, arguments);
    // After a minute the child is killed and waited for, so that its output can still be read, and
    // the test fails.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "still running";
    }
    // A crash or a kill gives -1, which no normal exit code in these tests uses.
    const int status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return {status, process.readAllStandardOutput().toStdString(), process.readAllStandardError().toStdString()};
}

// Without a display they are answered before the lack of one is reported.
TEST(CommandLine, HelpAndVersionAnswerOnStandardOutputWithOrWithoutADisplay)
{
    for (const bool display : {true, false}) {
        SCOPED_TRACE(display ? "display" : "no display");
        const Outcome help = RunDecoder({"--help"}, display);
        EXPECT_EQ(help.status, 0);
        for (const char* part : {"Usage: ", "[FILE...]", "--version", "O.NAME"})
            EXPECT_NE(help.out.find(part), std::string::npos) << part << " in " << help.out;
        // Help asked for without a display is answered before the missing display is reported, so
        // the reason must not appear.
        EXPECT_EQ(help.err.find("no display"), std::string::npos) << help.err;

        const Outcome version = RunDecoder({"--version"}, display);
        EXPECT_EQ(version.status, 0);
        // The whole output is compared: name, a space, the version and one line feed.
        EXPECT_EQ(version.out, "Quorble Decoder " QUORBLE_VERSION "\n");
        EXPECT_EQ(version.err.find("no display"), std::string::npos) << version.err;
    }
}

TEST(CommandLine, WithoutADisplayFilesOrAnythingElseGetTheReason)
{
    // Without a display, an unknown option does not get its own report; the missing display is
    // given as the reason, with status 1.
    for (const QStringList& arguments : {QStringList{"O.GAME"}, QStringList{"--no-such-option", "O.GAME"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const Outcome run = RunDecoder(arguments, false);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("quorble-decoder: no display"), std::string::npos) << run.err;
    }
}

TEST(CommandLine, AWrongOptionIsRefusedBeforeTheWindowOpens)
{
    // With a display, the same arguments are refused as an unknown option, with status 1.
    const Outcome run = RunDecoder({"--no-such-option", "O.GAME"}, true);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Unknown option 'no-such-option'"), std::string::npos) << run.err;
}

} // namespace
