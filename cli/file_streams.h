#pragma once

#include <string>
#include <string_view>

#include "common/byte_array.h"

// "-" names standard input or standard output.
inline constexpr std::string_view STANDARD_STREAM = "-";

// Reads the whole file, or standard input for "-". Throws FileError.
QZByteArray ReadInput(const std::string& path);

// Writes the bytes to standard output for "-", or whole or not at all to
// the file. Throws FileError.
void WriteOutput(const std::string& path, std::string_view bytes);
void WriteOutput(const std::string& path, const QZByteArray& bytes);
