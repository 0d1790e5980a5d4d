/*
 * Answers the commands' questions about paths and creates folders. It joins a folder and a name,
 * turns a path into an absolute normalised string that can be compared, identifies regular files
 * by device and inode through stat or fstat, and tests for folders. std::filesystem errors are
 * taken as error codes, so only MakeDirectory throws, and it throws FileError.
 */
#include "cli/file_system.h"

#include <filesystem>
#include <system_error>

#include <sys/stat.h>

#include "common/file_io.h"
#include "common/quoted.h"

namespace fs = std::filesystem;

std::string PathInFolder(const std::string& directory, const std::string& name)
{
    return (fs::path(directory) / name).string();
}

// Both forms are lexically normal, one element per separator, so paths to
// one place give one string.
std::string PlaceOf(const std::string& path)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    // weakly_canonical resolves links and ".." for the part that exists; if it fails, the absolute
    // path is still normalised lexically.
    fs::path place = fs::weakly_canonical(absolute, error);
    return (error ? absolute.lexically_normal() : place).string();
}

namespace {

std::optional<FileIdentity> RegularFileIdentity(bool found, const struct stat& info)
{
    // A failed stat, a folder, a device or anything else that is not a regular file gives no
    // identity.
    if (!found || !S_ISREG(info.st_mode))
        return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

} // namespace

std::optional<FileIdentity> IdentityOf(const std::string& path)
{
    struct stat info {};
    return RegularFileIdentity(::stat(path.c_str(), &info) == 0, info);
}

std::optional<FileIdentity> IdentityOfDescriptor(int fd)
{
    struct stat info {};
    return RegularFileIdentity(::fstat(fd, &info) == 0, info);
}

bool IsFolder(const std::string& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

namespace {

// The nearest of `directory` and the folders above it that exists as
// something other than a folder.
std::optional<fs::path> FileInTheWay(fs::path directory)
{
    // Walks upward a parent at a time: for "/a/b/c" it checks "/a/b/c", then "/a/b", "/a" and "/",
    // stopping at the first that exists.
    for (; !directory.empty(); directory = directory.parent_path()) {
        std::error_code missing;
        const fs::file_status status = fs::status(directory, missing);
        if (fs::exists(status))
            return fs::is_directory(status) ? std::nullopt : std::optional(directory);
        // The root is its own parent, so this break ends the walk there.
        if (directory == directory.parent_path())
            break;
    }
    return std::nullopt;
}

} // namespace

void MakeDirectory(const std::string& directory)
{
    std::error_code error;
    fs::create_directories(directory, error);
    if (!error)
        return;
    // This search runs only after a failure, so the reason can name a blocking file instead of the
    // system's message.
    const std::optional<fs::path> inTheWay = FileInTheWay(directory);
    throw FileError(FileFailure("Cannot create folder", directory,
                                inTheWay ? Quoted(inTheWay->string()) + " is not a folder" : error.message()));
}
