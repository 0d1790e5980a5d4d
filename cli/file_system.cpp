#include "cli/file_system.h"

#include <filesystem>
#include <system_error>

#include "common/file_io.h"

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
    fs::path place = fs::weakly_canonical(absolute, error);
    return (error ? absolute.lexically_normal() : place).string();
}

void MakeDirectory(const std::string& directory)
{
    std::error_code error;
    fs::create_directories(directory, error);
    if (error)
        throw FileError("Cannot create folder \"" + directory + "\": " + error.message());
}
