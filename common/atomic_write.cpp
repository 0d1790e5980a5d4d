#include "common/file_io.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/file_descriptor.h"

namespace {

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Hands `produce` a writer of its pieces to `fd`; a failed write names `path`.
void WritePieces(int fd, const std::string& path, const ProducePieces& produce)
{
    produce([&](std::string_view piece) {
        if (!WriteAll(fd, piece.data(), piece.size()))
            Fail("Cannot write file", path, errno);
    });
}

// The signals that end a process by default and may come while a file is
// being written: a user's interrupt, a kill, a closed terminal, the file-size
// limit.
constexpr int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ};
constexpr std::size_t ENDING_SIGNAL_COUNT = std::size(ENDING_SIGNALS);

// The temporary file being written, if any, for the signal handler; a plain
// pointer swapped atomically is all a handler may touch.
std::atomic<const char*> pendingTemporary{nullptr};
struct sigaction previousActions[ENDING_SIGNAL_COUNT];
bool handlerInstalled[ENDING_SIGNAL_COUNT];

// Removes the temporary file, then lets the signal take its earlier course,
// so that the process still ends by it.
extern "C" void RemoveTemporaryAndRaise(int signal)
{
    const int savedErrno = errno;
    if (const char* path = pendingTemporary.exchange(nullptr))
        ::unlink(path);
    for (std::size_t i = 0; i < ENDING_SIGNAL_COUNT; ++i)
        if (ENDING_SIGNALS[i] == signal)
            ::sigaction(signal, &previousActions[i], nullptr);
    ::raise(signal);
    errno = savedErrno;
}

// Holds the ending signals back while the temporary file's name is
// published or withdrawn, so that the handler never sees half of a change.
class EndingSignalsHeld {
public:
    EndingSignalsHeld()
    {
        sigset_t held;
        ::sigemptyset(&held);
        for (int signal : ENDING_SIGNALS)
            ::sigaddset(&held, signal);
        ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
    }
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;
    ~EndingSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

private:
    sigset_t previous_;
};

// A fresh 64-bit random number from the system, so that writers seldom pick
// the same name and one that does can simply try again.
std::uint64_t RandomNumber()
{
    std::uint64_t number = 0;
    while (::getrandom(&number, sizeof number, 0) != static_cast<ssize_t>(sizeof number) && errno == EINTR) {
    }
    return number;
}

// Creates a fresh file beside `path`, named ".quorble-N.tmp" so that it cannot
// clash with another writer's, with the permissions an ordinary new file
// would get.
int CreateTemporaryBeside(const std::string& path, std::string& temporaryPath)
{
    const std::string directory(DirectoryOf(path));
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryPath = directory + ".quorble-" + std::to_string(RandomNumber()) + ".tmp";
        int fd = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// The temporary file of one write (the program writes one file at a time).
// Until it is renamed over the target it is removed on every way out: a
// failure, an exception, or one of the ending signals. A signal that is
// ignored cannot end the process, so its disposition is left alone.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& target) : file_(CreateAndGuard(target, path_)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile()
    {
        EndingSignalsHeld held;
        if (pendingTemporary.exchange(nullptr))
            ::unlink(path_.c_str());
        for (std::size_t i = 0; i < ENDING_SIGNAL_COUNT; ++i)
            if (std::exchange(handlerInstalled[i], false))
                ::sigaction(ENDING_SIGNALS[i], &previousActions[i], nullptr);
    }

    Descriptor& file() { return file_; }
    bool RenameTo(const std::string& target)
    {
        EndingSignalsHeld held;
        if (::rename(path_.c_str(), target.c_str()) != 0)
            return false;
        pendingTemporary = nullptr;
        return true;
    }

private:
    static int CreateAndGuard(const std::string& target, std::string& path)
    {
        EndingSignalsHeld held;
        const int fd = CreateTemporaryBeside(target, path);
        if (fd < 0)
            return fd;
        pendingTemporary = path.c_str();
        struct sigaction removal {};
        removal.sa_handler = RemoveTemporaryAndRaise;
        ::sigemptyset(&removal.sa_mask);
        for (std::size_t i = 0; i < ENDING_SIGNAL_COUNT; ++i) {
            ::sigaction(ENDING_SIGNALS[i], nullptr, &previousActions[i]);
            handlerInstalled[i] = previousActions[i].sa_handler != SIG_IGN;
            if (handlerInstalled[i])
                ::sigaction(ENDING_SIGNALS[i], &removal, nullptr);
        }
        return fd;
    }

    std::string path_;
    Descriptor file_;
};

// A link is followed to the file it names, so that the rename replaces that
// file and the link survives. A path that does not exist yet stays as given.
std::string ResolvedTarget(const std::string& path)
{
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : path;
}

// A device or pipe, such as /dev/null or /dev/stdout, cannot be replaced by
// a new file; it is written in place, a piece at a time.
void WriteInPlace(const std::string& path, const ProducePieces& produce)
{
    Descriptor file(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (file.get() < 0)
        Fail("Cannot open file", path, errno);
    WritePieces(file.get(), path, produce);
    if (file.Close() != 0)
        Fail("Cannot write file", path, errno);
}

} // namespace

void WriteFileAtomically(const std::string& path, const ProducePieces& produce)
{
    const std::string target = ResolvedTarget(path);
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        Fail("Cannot write file", path, EISDIR);
    if (exists && !S_ISREG(existing.st_mode)) {
        WriteInPlace(path, produce);
        return;
    }
    // Replacing the file by a rename needs only the directory's permission;
    // the file's own is what writing over it would need, so it is asked here.
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        Fail("Cannot open file", path, errno);

    TemporaryFile temporary(target);
    const int fd = temporary.file().get();
    if (fd < 0)
        Fail("Cannot create file", path, errno);
    const auto check = [&path](bool done) {
        if (!done)
            Fail("Cannot write file", path, errno);
    };
    WritePieces(fd, path, produce);
    check(!exists || ::fchmod(fd, existing.st_mode & 07777) == 0);
    check(::fsync(fd) == 0);
    check(temporary.file().Close() == 0);
    check(temporary.RenameTo(target));
}

void WriteFileAtomically(const std::string& path, std::string_view bytes)
{
    WriteFileAtomically(path, [bytes](const WritePiece& write) { write(bytes); });
}

void WriteFileAtomically(const std::string& path, const QZByteArray& bytes)
{
    WriteFileAtomically(path, BytesAsText(bytes));
}
