#include "common/file_io.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/file_descriptor.h"
#include "common/quoted.h"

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
// being written: a user's interrupt or quit, a kill, a closed terminal or
// pipe, timers and the user's own signals, the CPU and file-size limits.
// SIGKILL cannot be caught, and may leave the temporary file.
constexpr int ENDING_SIGNALS[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGALRM, SIGUSR1,
                                  SIGUSR2, SIGPIPE, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ};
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
// clash with another writer's. Only its writer may read it until it is
// complete and given its final mode.
int CreateTemporaryBeside(const std::string& path, std::string& temporaryPath)
{
    const std::string directory(DirectoryOf(path));
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryPath = directory + ".quorble-" + std::to_string(RandomNumber()) + ".tmp";
        int fd = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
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

// The most links followed in search of a descriptor, as the system's own
// limit on the links in one path.
constexpr int MAX_LINK_HOPS = 40;

struct StreamName {
    std::string_view path;
    int fd;
};
constexpr StreamName STREAM_NAMES[] = {{"/dev/stdout", STDOUT_FILENO}, {"/dev/stderr", STDERR_FILENO}};

// The descriptor that `path` names as one of this process's own: a standard
// stream's name, or an entry N of a folder that holds one per descriptor.
std::optional<int> DescriptorNamedBy(std::string_view path)
{
    for (const auto& [name, fd] : STREAM_NAMES)
        if (path == name)
            return fd;
    const std::string folders[] = {"/dev/fd/", "/proc/self/fd/", "/proc/" + std::to_string(::getpid()) + "/fd/"};
    for (const std::string& folder : folders) {
        if (!path.starts_with(folder))
            continue;
        const std::string_view number = path.substr(folder.size());
        int fd = -1;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), fd);
        if (error == std::errc() && end == number.data() + number.size() && fd >= 0)
            return fd;
    }
    return std::nullopt;
}

// `path` with its folder written as the folder's own path, without links or
// "..", so that every spelling of a descriptors' folder reads as one.
std::string WithResolvedFolder(const std::string& path)
{
    const std::string folder(DirectoryOf(path));
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(folder.empty() ? "." : folder.c_str(), nullptr),
                                                         &std::free);
    if (!resolved)
        return path;
    return std::string(resolved.get()) + "/" + std::string(FileNameOf(path));
}

} // namespace

// Each link is read and tested before it is followed, since a descriptor's
// name is itself a link to the file behind the descriptor, and that file is
// not what is meant.
std::optional<int> OwnDescriptorAt(std::string path)
{
    for (int hop = 0; hop <= MAX_LINK_HOPS; ++hop) {
        path = WithResolvedFolder(path);
        if (const std::optional<int> fd = DescriptorNamedBy(path))
            return fd;
        std::error_code notALink;
        const std::filesystem::path target = std::filesystem::read_symlink(path, notALink);
        if (notALink)
            return std::nullopt;
        path = target.is_absolute() ? target.string() : std::string(DirectoryOf(path)) + target.string();
    }
    return std::nullopt;
}

namespace {

// Writes at the descriptor's own position, or at the end where it was opened
// to append, and leaves it open: it is the process's, not this write's.
void WriteThroughDescriptor(int fd, const std::string& path, const ProducePieces& produce)
{
    if (::fcntl(fd, F_GETFD) < 0)
        Fail("Cannot write file", path, errno);
    WritePieces(fd, path, produce);
}

// A device or pipe, such as /dev/null, cannot be replaced by a new file; it
// is written in place, a piece at a time.
void WriteInPlace(const std::string& path, const ProducePieces& produce)
{
    Descriptor file(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (file.get() < 0)
        Fail("Cannot write file", path, errno);
    WritePieces(file.get(), path, produce);
    if (file.Close() != 0)
        Fail("Cannot write file", path, errno);
}

// The process's file-mode creation mask. The kernel shows it without a
// change; where it does not, it is set and set back at once.
mode_t CreationMask()
{
    std::ifstream status("/proc/self/status");
    constexpr std::string_view FIELD = "Umask:";
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(FIELD))
            return static_cast<mode_t>(std::stoul(line.substr(FIELD.size()), nullptr, 8));
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Gives the written file the existing target's owner and group, where the
// writer may: root may give both, a member of the target's group the group
// alone. Anyone else keeps the file as their own, and nothing fails.
void GiveOwnerAndGroup(int fd, const struct stat& existing)
{
    if (::fchown(fd, existing.st_uid, existing.st_gid) == 0)
        return;
    if (::fchown(fd, static_cast<uid_t>(-1), existing.st_gid) != 0) {
        // Neither may be given: the file stays the writer's, as a new one would.
    }
}

// The mode an ordinary new file would have got, or the existing target's,
// with its owner and group given first, as giving them may clear the set-id
// bits.
bool SetFinalMode(int fd, const struct stat* existing)
{
    if (!existing)
        return ::fchmod(fd, 0666 & ~CreationMask()) == 0;
    GiveOwnerAndGroup(fd, *existing);
    return ::fchmod(fd, existing->st_mode & 07777) == 0;
}

// The temporary file could not be made: when its folder refuses it, the
// folder is named, since the target itself is not what failed.
[[noreturn]] void FailToCreateBeside(const std::string& path, const std::string& target, int error)
{
    if (error != EACCES && error != EPERM && error != EROFS)
        Fail("Cannot create file", path, error);
    const std::string folder(DirectoryOf(target));
    Fail("Cannot write file", path,
         "cannot create a file in the folder " + Quoted(folder.empty() ? std::string(".") : folder) + ": " +
             std::strerror(error));
}

} // namespace

void WriteFileAtomically(const std::string& path, const ProducePieces& produce)
{
    if (const std::optional<int> fd = OwnDescriptorAt(path)) {
        WriteThroughDescriptor(*fd, path, produce);
        return;
    }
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
        Fail("Cannot write file", path, errno);

    TemporaryFile temporary(target);
    const int fd = temporary.file().get();
    if (fd < 0)
        FailToCreateBeside(path, target, errno);
    const auto check = [&path](bool done) {
        if (!done)
            Fail("Cannot write file", path, errno);
    };
    WritePieces(fd, path, produce);
    check(SetFinalMode(fd, exists ? &existing : nullptr));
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
