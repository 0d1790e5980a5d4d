#pragma once

#include <string>

// The questions and changes to the file system that the commands need
// besides reading and writing files.

// `name` inside the folder `directory`.
std::string PathInFolder(const std::string& directory, const std::string& name);

// Where a path leads, through links and "..", whether or not it exists yet:
// two paths name one file when their places are equal strings.
std::string PlaceOf(const std::string& path);

// Creates the folder and any missing folders above it. Throws FileError.
void MakeDirectory(const std::string& directory);
