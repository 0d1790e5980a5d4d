#pragma once

#include <optional>
#include <string>
#include <utility>

#include <sys/types.h>

// The questions and changes to the file system that the commands need
// besides reading and writing files.

// `name` inside the folder `directory`.
std::string PathInFolder(const std::string& directory, const std::string& name);

// Where a path leads, through links and "..", whether or not it exists yet:
// two paths name one file when their places are equal strings.
std::string PlaceOf(const std::string& path);

// The device and inode of the regular file that a path leads to, through
// links: two paths with one identity name one file, however they are
// spelled. Nothing for a path that leads to no regular file.
using FileIdentity = std::pair<dev_t, ino_t>;
std::optional<FileIdentity> IdentityOf(const std::string& path);
// The same for the file an open descriptor of this process leads to.
std::optional<FileIdentity> IdentityOfDescriptor(int fd);

// Whether the path leads to a folder.
bool IsFolder(const std::string& path);

// Creates the folder and any missing folders above it. Throws FileError,
// naming the file that stands in the way where one does.
void MakeDirectory(const std::string& directory);
