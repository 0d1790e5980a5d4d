/*
 * Moves whole inputs and outputs between memory and either a named file or, for "-", the standard
 * streams, turning any failure into FileError. Named files go through ReadWholeFile and
 * WriteFileAtomically, and the standard streams are handled here.
 */
#include "cli/file_streams.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/file_io.h"

QZByteArray ReadInput(const std::string& path)
{
    if (path != STANDARD_STREAM)
        return ReadWholeFile(path);
    QZByteArray data;
    std::uint8_t chunk[65536];
    // fread returns 0 both at end of input and on an error, so ferror afterwards tells the two
    // apart.
    while (std::size_t count = std::fread(chunk, 1, sizeof chunk, stdin))
        data.insert(data.end(), chunk, chunk + count);
    if (std::ferror(stdin))
        throw FileError(std::string("Cannot read standard input: ") + std::strerror(errno));
    return data;
}

void WriteOutput(const std::string& path, std::string_view bytes)
{
    if (path != STANDARD_STREAM) {
        WriteFileAtomically(path, bytes);
        return;
    }
    // Flushing at once makes a failed write show up here as FileError rather than unnoticed at
    // exit.
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0)
        throw FileError(std::string("Cannot write standard output: ") + std::strerror(errno));
}

void WriteOutput(const std::string& path, const QZByteArray& bytes)
{
    WriteOutput(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}
