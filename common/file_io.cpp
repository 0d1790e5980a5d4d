#include "common/file_io.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/file_descriptor.h"

namespace {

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
