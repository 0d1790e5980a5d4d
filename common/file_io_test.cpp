#include "common/file_io.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "testing/test_directory.h"

namespace fs = std::filesystem;

namespace {

// Runs `body` in a child process and gives its wait status.
template <class Body>
int StatusOfChild(Body body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

class FileIoTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return dir_.Path(name); }
    std::size_t EntryCount() const { return dir_.Names().size(); }

    TestDirectory dir_;
};

TEST_F(FileIoTest, WritesAndReadsBackEveryByte)
{
    QZByteArray bytes;
    for (int i = 0; i < 70000; ++i)
        bytes.push_back(static_cast<std::uint8_t>(i * 7));
    WriteFileAtomically(Path("out"), bytes);
    EXPECT_EQ(ReadWholeFile(Path("out")), bytes);
    EXPECT_EQ(EntryCount(), 1u) << "no temporary file is left behind";

    WriteFileAtomically(Path("empty"), QZByteArray{});
    EXPECT_TRUE(ReadWholeFile(Path("empty")).empty());
}

TEST_F(FileIoTest, ReplacesAnExistingFileAndKeepsItsPermissions)
{
    WriteFileAtomically(Path("out"), std::string_view("old contents"));
    fs::permissions(Path("out"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    WriteFileAtomically(Path("out"), std::string_view("new"));
    EXPECT_EQ(ReadWholeFile(Path("out")), (QZByteArray{'n', 'e', 'w'}));
    EXPECT_EQ(fs::status(Path("out")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(FileIoTest, WritesThroughALinkAndIntoDevicesInPlace)
{
    WriteFileAtomically(Path("real"), std::string_view("old"));
    fs::create_symlink(Path("real"), Path("link"));
    WriteFileAtomically(Path("link"), std::string_view("new"));
    EXPECT_TRUE(fs::is_symlink(Path("link")));
    EXPECT_EQ(ReadWholeFile(Path("real")), (QZByteArray{'n', 'e', 'w'}));
    EXPECT_EQ(EntryCount(), 2u);

    WriteFileAtomically("/dev/null", std::string_view("gone"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(FileIoTest, MissingFileNamesThePathAndTheReason)
{
    try {
        ReadWholeFile(Path("absent"));
        FAIL() << "expected FileError";
    } catch (const FileError& error) {
        EXPECT_NE(std::string(error.what()).find(Path("absent")), std::string::npos);
        EXPECT_NE(std::string(error.what()).find("No such file or directory"), std::string::npos);
    }
}

TEST_F(FileIoTest, ReadingADirectoryFails)
{
    EXPECT_THROW(ReadWholeFile(dir_.Root().string()), FileError);
}

// Expects `read` to fail with FileError whose message is `expected`.
template <class Read>
void ExpectReadFailure(Read read, const std::string& expected)
{
    try {
        read();
        ADD_FAILURE() << "expected FileError: " << expected;
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()), expected);
    }
}

TEST_F(FileIoTest, InputIsReadUpToTheLimitAndRefusedBeyondIt)
{
    const auto sparseFile = [this](const char* name, std::size_t size) {
        fs::resize_file(dir_.Write(name, std::string_view()), size);
        return Path(name);
    };
    EXPECT_EQ(ReadWholeFile(sparseFile("at-limit", INPUT_LIMIT)).size(), INPUT_LIMIT);
    const std::string over = sparseFile("over-limit", INPUT_LIMIT + 1);
    ExpectReadFailure([&] { ReadWholeFile(over); }, FileFailure("Cannot read file", over, TOO_LARGE));
    ExpectReadFailure([&] { ReadRegularFile(over); }, FileFailure("Cannot read file", over, TOO_LARGE));
    // An endless stream is read up to the limit and no further.
    ExpectReadFailure([] { ReadWholeFile("/dev/zero"); }, FileFailure("Cannot read file", "/dev/zero", TOO_LARGE));
}

TEST_F(FileIoTest, StandardInputIsBoundedToo)
{
    const int status = StatusOfChild([] {
        const int zero = ::open("/dev/zero", O_RDONLY);
        if (zero < 0 || ::dup2(zero, STDIN_FILENO) < 0)
            ::_exit(100);
        try {
            ReadStandardInput();
        } catch (const FileError& error) {
            ::_exit(std::string(error.what()) == "Cannot read standard input: " + std::string(TOO_LARGE) ? 0 : 1);
        }
        ::_exit(2);
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A pipe with no writer would block an ordinary read at its opening.
TEST_F(FileIoTest, ReadingARegularFileRefusesEverythingElseWithoutWaiting)
{
    const std::string fifo = Path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/null"), dir_.Root().string()})
        ExpectReadFailure([&] { ReadRegularFile(path); }, FileFailure("Cannot open file", path, NOT_A_REGULAR_FILE));
    EXPECT_EQ(ReadRegularFile(dir_.Write("plain", std::string_view("abc"))), (QZByteArray{'a', 'b', 'c'}));
}

TEST_F(FileIoTest, FailedWriteLeavesTargetUntouchedAndNoTemporaryFile)
{
    // The target is a directory: the temporary file is written, the rename fails.
    fs::create_directory(Path("target"));
    EXPECT_THROW(WriteFileAtomically(Path("target"), std::string_view("data")), FileError);
    EXPECT_TRUE(fs::is_directory(Path("target")));
    EXPECT_EQ(EntryCount(), 1u);

    // A directory that does not exist: nothing can be created.
    EXPECT_THROW(WriteFileAtomically(Path("missing/out"), std::string_view("data")), FileError);
}

TEST_F(FileIoTest, WriteFailingPartWayLeavesExistingFileAsItWas)
{
    WriteFileAtomically(Path("out"), std::string_view("keep"));

    // A file size limit makes the write fail after its first bytes, as a full
    // disk would.
    struct rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit tiny = saved;
    tiny.rlim_cur = 8;
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &tiny);
    bool threw = false;
    try {
        WriteFileAtomically(Path("out"), std::string(100, 'x'));
    } catch (const FileError& error) {
        threw = true;
        EXPECT_NE(std::string(error.what()).find(Path("out")), std::string::npos);
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(threw);
    EXPECT_EQ(ReadWholeFile(Path("out")), (QZByteArray{'k', 'e', 'e', 'p'}));
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(FileIoTest, SignalThatEndsAWriteRemovesItsTemporaryFile)
{
    // SIGXFSZ, the last ending signal, has a test of its own below.
    const int signals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2, SIGPIPE, SIGVTALRM, SIGPROF, SIGXCPU};
    for (int signal : signals) {
        SCOPED_TRACE(::strsignal(signal));
        WriteFileAtomically(Path("out"), std::string_view("keep"));
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            // Writes a first piece, tells the parent, and waits to be ended,
            // leaving no core dump behind where the signal would. A shell
            // may have started the tests with SIGINT and SIGQUIT ignored.
            const struct rlimit noCore {0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            std::signal(signal, SIG_DFL);
            WriteFileAtomically(Path("out"), [&](const WritePiece& write) {
                write("half of it");
                (void)!::write(ready[1], "w", 1);
                for (;;)
                    ::pause();
            });
            ::_exit(0);
        }
        char note = 0;
        ASSERT_EQ(::read(ready[0], &note, 1), 1);
        ::close(ready[0]);
        ::close(ready[1]);
        EXPECT_EQ(EntryCount(), 2u) << "the temporary file is there while the write goes on";
        ::kill(child, signal);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "the process still ends by the signal";
        EXPECT_EQ(ReadWholeFile(Path("out")), (QZByteArray{'k', 'e', 'e', 'p'}));
        EXPECT_EQ(EntryCount(), 1u);
    }
}

TEST_F(FileIoTest, FileSizeLimitEndsTheWriteWithoutDebris)
{
    WriteFileAtomically(Path("out"), std::string_view("keep"));
    const int status = StatusOfChild([&] {
        const struct rlimit tiny {8, 8};
        ::setrlimit(RLIMIT_FSIZE, &tiny);
        WriteFileAtomically(Path("out"), std::string(100, 'x'));
    });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);
    EXPECT_EQ(ReadWholeFile(Path("out")), (QZByteArray{'k', 'e', 'e', 'p'}));
    EXPECT_EQ(EntryCount(), 1u);
}

constexpr uid_t NOBODY = 65534;

// A user who may write in the folder but not to a file in it: the file is
// not replaced, as writing over it in place would fail. A folder that the
// user may not write is named as the cause. Runs as an unprivileged user in
// a child, since the tests run as root.
TEST_F(FileIoTest, UnwritableTargetOrFolderIsRefusedForAnUnprivilegedUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    fs::permissions(dir_.Root(), fs::perms::all);
    WriteFileAtomically(Path("locked"), std::string_view("keep"));
    fs::permissions(Path("locked"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_symlink(Path("locked"), Path("link-to-locked"));
    fs::create_directory(Path("sealed"));
    WriteFileAtomically(Path("sealed/open"), std::string_view("keep"));
    fs::permissions(Path("sealed/open"), fs::perms::all);
    WriteFileAtomically(Path("own"), std::string_view("old"));
    ASSERT_EQ(::chown(Path("own").c_str(), NOBODY, NOBODY), 0);
    const std::string denied = std::strerror(EACCES);
    const std::pair<std::string, std::string> refusals[] = {
        {"locked", denied},
        {"link-to-locked", denied},
        {"sealed/open", "cannot create a file in the folder \"" + Path("sealed") + "/\": " + denied},
    };

    // The child's exit status counts what went otherwise than expected.
    const int status = StatusOfChild([&] {
        if (::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0)
            ::_exit(100);
        int faults = 0;
        for (const auto& [name, reason] : refusals) {
            try {
                WriteFileAtomically(Path(name), std::string_view("new"));
                ++faults;
            } catch (const FileError& error) {
                faults += std::string(error.what()) != FileFailure("Cannot write file", Path(name), reason);
            }
        }
        try {
            WriteFileAtomically(Path("own"), std::string_view("new"));
            WriteFileAtomically(Path("fresh"), std::string_view("new"));
        } catch (const FileError&) {
            ++faults;
        }
        ::_exit(faults);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadWholeFile(Path("locked")), (QZByteArray{'k', 'e', 'e', 'p'}));
    EXPECT_EQ(ReadWholeFile(Path("sealed/open")), (QZByteArray{'k', 'e', 'e', 'p'}));
    EXPECT_EQ(ReadWholeFile(Path("own")), (QZByteArray{'n', 'e', 'w'}));
    EXPECT_EQ(ReadWholeFile(Path("fresh")), (QZByteArray{'n', 'e', 'w'}));
    EXPECT_EQ(EntryCount(), 5u) << "no temporary file is left behind";
}

// Root rewrites a file of another user's: it stays theirs, with its set-id
// bits, which a change of owner after the mode would clear.
TEST_F(FileIoTest, RewritingAnotherUsersFileKeepsItsOwnerGroupAndMode)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a file to another user";
    WriteFileAtomically(Path("theirs"), std::string_view("old"));
    ASSERT_EQ(::chown(Path("theirs").c_str(), NOBODY, NOBODY), 0);
    ASSERT_EQ(::chmod(Path("theirs").c_str(), 06750), 0);
    WriteFileAtomically(Path("theirs"), std::string_view("new"));
    struct stat after {};
    ASSERT_EQ(::stat(Path("theirs").c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, NOBODY);
    EXPECT_EQ(after.st_gid, NOBODY);
    EXPECT_EQ(after.st_mode & 07777, 06750u);
    EXPECT_EQ(ReadWholeFile(Path("theirs")), (QZByteArray{'n', 'e', 'w'}));
}

// Whoever may list the folder sees the temporary file, but none but its
// writer may read it; the finished file takes the target's mode, or a new
// file's under the creation mask.
TEST_F(FileIoTest, TheTemporaryFileIsPrivateUntilItTakesItsFinalMode)
{
    std::vector<fs::perms> whileWriting;
    const ProducePieces noteTemporaryModes = [&](const WritePiece& write) {
        for (const auto& entry : fs::directory_iterator(dir_.Root()))
            if (entry.path().filename().string().starts_with(".quorble-"))
                whileWriting.push_back(entry.status().permissions());
        write("new");
    };
    WriteFileAtomically(Path("shared"), std::string_view("old"));
    fs::permissions(Path("shared"), fs::perms(0664));
    const mode_t savedMask = ::umask(027);
    WriteFileAtomically(Path("fresh"), noteTemporaryModes);
    WriteFileAtomically(Path("shared"), noteTemporaryModes);
    ::umask(savedMask);
    const fs::perms privateMode = fs::perms::owner_read | fs::perms::owner_write;
    EXPECT_EQ(whileWriting, (std::vector<fs::perms>{privateMode, privateMode}));
    EXPECT_EQ(fs::status(Path("fresh")).permissions(), fs::perms(0640));
    EXPECT_EQ(fs::status(Path("shared")).permissions(), fs::perms(0664));
}

// Where the shell opened a descriptor to append, a write through any name of
// it appends, and the file behind it is neither emptied nor replaced.
TEST_F(FileIoTest, APathToAnOwnDescriptorIsWrittenThroughIt)
{
    const std::string log = dir_.Write("log", std::string_view("H\n"));
    fs::create_symlink("/dev/stdout", Path("out"));
    fs::create_symlink("out", Path("chain"));
    fs::create_symlink("/dev/fd", Path("descriptors"));
    struct stat before {};
    ::stat(log.c_str(), &before);
    // Each spelling of standard output or error; the last is the process's own.
    const auto streamNames = [this] {
        return std::vector<std::string>{
            "/dev/stdout", "/dev/stderr", "/dev/fd/1", "/proc/self/fd/2", "/dev/../dev/fd/1",
            Path("out"), Path("chain"), Path("descriptors/2"), "/proc/" + std::to_string(::getpid()) + "/fd/1",
        };
    };
    const int status = StatusOfChild([&] {
        const int appending = ::open(log.c_str(), O_WRONLY | O_APPEND);
        if (appending < 0 || ::dup2(appending, STDOUT_FILENO) < 0 || ::dup2(appending, STDERR_FILENO) < 0)
            ::_exit(100);
        const std::vector<std::string> names = streamNames();
        try {
            for (std::size_t i = 0; i < names.size(); ++i)
                WriteFileAtomically(names[i], std::to_string(i) + "\n");
        } catch (const FileError&) {
            ::_exit(1);
        }
    });
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::string expected = "H\n";
    for (std::size_t i = 0; i < streamNames().size(); ++i)
        expected += std::to_string(i) + "\n";
    const QZByteArray written = ReadWholeFile(log);
    EXPECT_EQ(std::string(written.begin(), written.end()), expected);
    struct stat after {};
    ::stat(log.c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file is the one the descriptor holds";
    EXPECT_EQ(EntryCount(), 4u);

    try {
        WriteFileAtomically("/dev/fd/987", std::string_view("x"));
        ADD_FAILURE() << "a closed descriptor cannot be written";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()), FileFailure("Cannot write file", "/dev/fd/987", std::strerror(EBADF)));
    }
}

} // namespace
