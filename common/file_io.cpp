#include "common/file_io.h"

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void Fail(std::string_view what, const std::string& path, int error)
{
    throw FileError(std::string(what) + " \"" + path + "\": " + std::strerror(error));
}

// Closes a descriptor on every path out of a scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now, reporting the error that a deferred write may only show here.
    int Close()
    {
        int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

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

std::size_t AfterLastSeparator(std::string_view path)
{
    std::size_t separator = path.find_last_of("/\\");
    return separator == std::string_view::npos ? 0 : separator + 1;
}

// Appends everything `fd` yields, up to its end, 64 KB at a time. False on a
// read error, with errno set.
bool ReadToEnd(int fd, QZByteArray& data)
{
    std::uint8_t chunk[65536];
    for (;;) {
        ssize_t count = ::read(fd, chunk, sizeof chunk);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (count == 0)
            return true;
        data.insert(data.end(), chunk, chunk + count);
    }
}

// Creates a fresh file beside `path`, named so that it cannot clash with
// another writer's, with the permissions an ordinary new file would get.
int CreateTemporaryBeside(const std::string& path, std::string& temporaryPath)
{
    static std::mt19937_64 random{std::random_device{}()};
    const std::string directory(DirectoryOf(path));
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryPath = directory + ".quorble-" + std::to_string(random()) + ".tmp";
        int fd = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// A link is followed to the file it names, so that the rename replaces that
// file and the link survives. A path that does not exist yet stays as given.
std::string ResolvedTarget(const std::string& path)
{
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : path;
}

// A device or pipe, such as /dev/null or /dev/stdout, cannot be replaced by
// a new file; it is written in place.
void WriteInPlace(const std::string& path, std::string_view bytes)
{
    Descriptor file(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (file.get() < 0)
        Fail("Cannot open file", path, errno);
    if (!WriteAll(file.get(), bytes.data(), bytes.size()) || file.Close() != 0)
        Fail("Cannot write file", path, errno);
}

} // namespace

std::string_view FileNameOf(std::string_view path)
{
    return path.substr(AfterLastSeparator(path));
}

std::string_view DirectoryOf(std::string_view path)
{
    return path.substr(0, AfterLastSeparator(path));
}

QZByteArray ReadWholeFile(const std::string& path)
{
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        Fail("Cannot open file", path, errno);
    QZByteArray data;
    struct stat info {};
    if (::fstat(file.get(), &info) == 0 && info.st_size > 0)
        data.reserve(static_cast<std::size_t>(info.st_size));
    if (!ReadToEnd(file.get(), data))
        Fail("Cannot read file", path, errno);
    return data;
}

QZByteArray ReadStandardInput()
{
    QZByteArray data;
    if (!ReadToEnd(STDIN_FILENO, data))
        throw FileError(std::string("Cannot read standard input: ") + std::strerror(errno));
    return data;
}

void WriteFileAtomically(const std::string& path, std::string_view bytes)
{
    const std::string target = ResolvedTarget(path);
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        Fail("Cannot write file", path, EISDIR);
    if (exists && !S_ISREG(existing.st_mode)) {
        WriteInPlace(path, bytes);
        return;
    }

    std::string temporaryPath;
    Descriptor file(CreateTemporaryBeside(target, temporaryPath));
    if (file.get() < 0)
        Fail("Cannot create file", path, errno);
    bool ok = WriteAll(file.get(), bytes.data(), bytes.size());
    if (ok && exists)
        ok = ::fchmod(file.get(), existing.st_mode & 07777) == 0;
    ok = ok && ::fsync(file.get()) == 0;
    ok = file.Close() == 0 && ok;
    ok = ok && ::rename(temporaryPath.c_str(), target.c_str()) == 0;
    if (!ok) {
        int error = errno;
        ::unlink(temporaryPath.c_str());
        Fail("Cannot write file", path, error);
    }
}

void WriteFileAtomically(const std::string& path, const QZByteArray& bytes)
{
    WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}
