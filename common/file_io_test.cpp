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
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(::strsignal(signal));
        WriteFileAtomically(Path("out"), std::string_view("keep"));
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            // Writes a first piece, tells the parent, and waits to be ended.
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

// A user who may write in the folder but not to a file in it: the file is
// not replaced, as writing over it in place would fail. Runs as an
// unprivileged user in a child, since the tests run as root.
TEST_F(FileIoTest, UnwritableTargetIsRefusedForAnUnprivilegedUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    constexpr uid_t NOBODY = 65534;
    fs::permissions(dir_.Root(), fs::perms::all);
    WriteFileAtomically(Path("locked"), std::string_view("keep"));
    fs::permissions(Path("locked"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_symlink(Path("locked"), Path("link-to-locked"));
    WriteFileAtomically(Path("own"), std::string_view("old"));
    ASSERT_EQ(::chown(Path("own").c_str(), NOBODY, NOBODY), 0);

    // The child's exit status counts what went otherwise than expected.
    const int status = StatusOfChild([&] {
        if (::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0)
            ::_exit(100);
        int faults = 0;
        for (const char* name : {"locked", "link-to-locked"}) {
            try {
                WriteFileAtomically(Path(name), std::string_view("new"));
                ++faults;
            } catch (const FileError& error) {
                const std::string message = error.what();
                faults += message.find("Permission denied") == std::string::npos;
                faults += message.find(Path(name)) == std::string::npos;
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
    EXPECT_EQ(ReadWholeFile(Path("own")), (QZByteArray{'n', 'e', 'w'}));
    EXPECT_EQ(ReadWholeFile(Path("fresh")), (QZByteArray{'n', 'e', 'w'}));
    EXPECT_EQ(EntryCount(), 4u) << "no temporary file is left behind";
}

} // namespace
