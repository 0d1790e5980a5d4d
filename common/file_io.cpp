#include "common/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/file_descriptor.h"
#include "common/quoted.h"

static_assert(INPUT_LIMIT == std::size_t{16} << 20, "TOO_LARGE names the limit");

namespace {

std::size_t AfterLastSeparator(std::string_view path)
{
    std::size_t separator = path.find_last_of("/\\");
    return separator == std::string_view::npos ? 0 : separator + 1;
}

// Reads what `fd` yields, up to its end, 64 KB at a time, into `data`, and
// never more than one byte past INPUT_LIMIT. A regular file that is already
// larger is refused by its size. Gives why it stopped short of the end, or
// nothing when it reached it.
std::string_view ReadToEnd(int fd, QZByteArray& data)
{
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (regular && static_cast<std::uintmax_t>(info.st_size) > INPUT_LIMIT)
        return TOO_LARGE;
    try {
        if (regular)
            data.reserve(static_cast<std::size_t>(info.st_size));
        std::uint8_t chunk[65536];
        for (;;) {
            const std::size_t wanted = std::min(sizeof chunk, INPUT_LIMIT + 1 - data.size());
            const ssize_t count = ::read(fd, chunk, wanted);
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
                return std::strerror(errno);
            if (count == 0)
                return {};
            data.insert(data.end(), chunk, chunk + count);
            if (data.size() > INPUT_LIMIT)
                return TOO_LARGE;
        }
    } catch (const std::bad_alloc&) {
        return OUT_OF_MEMORY;
    }
}

QZByteArray ReadOpenFile(const Descriptor& file, const std::string& path)
{
    QZByteArray data;
    const std::string_view failure = ReadToEnd(file.get(), data);
    if (!failure.empty())
        Fail("Cannot read file", path, failure);
    return data;
}

} // namespace

std::string FileFailure(std::string_view what, const std::string& path, std::string_view reason)
{
    return std::string(what) + " " + Quoted(path) + ": " + std::string(reason);
}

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
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        Fail("Cannot open file", path, errno);
    return ReadOpenFile(file, path);
}

QZByteArray ReadRegularFile(const std::string& path)
{
    // Opening a pipe to read waits for its writer, unless it is told not to.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0)
        Fail("Cannot open file", path, errno);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        Fail("Cannot open file", path, errno);
    if (!S_ISREG(info.st_mode))
        Fail("Cannot open file", path, NOT_A_REGULAR_FILE);
    return ReadOpenFile(file, path);
}

QZByteArray ReadStandardInput()
{
    QZByteArray data;
    const std::string_view failure = ReadToEnd(STDIN_FILENO, data);
    if (!failure.empty())
        throw FileError("Cannot read standard input: " + std::string(failure));
    return data;
}
