#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/byte_array.h"

// A file that could not be opened, read, created or written. The message
// names the file and the system's reason.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The program's own reasons for a file failure, worded once for the window
// and the command line alike.
inline constexpr std::string_view OUT_OF_MEMORY = "out of memory";
inline constexpr std::string_view TOO_LARGE = "too large (over 16 MiB)";
inline constexpr std::string_view NOT_A_REGULAR_FILE = "not a regular file";

// WHAT "PATH": REASON, the one form of every message that names a file.
std::string FileFailure(std::string_view what, const std::string& path, std::string_view reason);

// The most bytes an input may hold. The kit's addresses are 16-bit, so no
// real file comes near it; a larger one, or an endless stream, is refused
// before it takes the machine's memory.
inline constexpr std::size_t INPUT_LIMIT = std::size_t{16} << 20;

// A path splits at its last "/" or "\\": a path copied in either style names the same file.
// The characters after the last separator (the whole path when it has none).
std::string_view FileNameOf(std::string_view path);
// The characters up to and including the last separator (empty when none).
std::string_view DirectoryOf(std::string_view path);

// Reads the whole file at `path`, up to its real end (it is not trusted to
// keep the size it had when opened). Takes no lock. A pipe or device is read
// as it comes. More than INPUT_LIMIT bytes are refused: a regular file by its
// size, before any is read, a stream as soon as it passes the limit. Throws
// FileError.
QZByteArray ReadWholeFile(const std::string& path);
// The same for a path that must name a regular file: a folder, a device or a
// pipe is refused before anything is read from it, without waiting for a
// pipe's writer.
QZByteArray ReadRegularFile(const std::string& path);
// Reads standard input to its end, within the same limit. Throws FileError.
QZByteArray ReadStandardInput();

// Writes `bytes` to `path` whole or not at all: they go to a new temporary
// file ".quorble-N.tmp" in the same directory, readable by its writer alone,
// which replaces `path` only once every byte is written and flushed to disk,
// with the target's mode, owner and group (as far as the writer may give
// them), or a new file's mode. On failure the target is untouched, no
// temporary file is left behind, and FileError is thrown. An existing target
// that this user may not write is refused ("Permission denied"), as writing
// over it in place would be. A signal that ends the process in the middle
// removes the temporary file first; only SIGKILL can leave it.
//
// A path that names an open descriptor of this process (/dev/stdout,
// /dev/stderr, /dev/fd/N, /proc/self/fd/N, or a link that leads to one) is
// written through that descriptor, where it stands, as standard output is:
// appending where it was opened to append. A device or pipe is written in
// place.
void WriteFileAtomically(const std::string& path, std::string_view bytes);
void WriteFileAtomically(const std::string& path, const QZByteArray& bytes);

// The descriptor of this process that `path` leads to, by one of its names
// (/dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N) or through a chain
// of links to one, which WriteFileAtomically writes through in place;
// nothing for any other path.
std::optional<int> OwnDescriptorAt(std::string path);

// Receives a file's bytes a piece at a time.
using WritePiece = std::function<void(std::string_view piece)>;
// Hands a file's bytes, a piece at a time, to the writer it is given.
using ProducePieces = std::function<void(const WritePiece& write)>;
// The same, with the bytes that `produce` hands to its argument, so that a
// large text is written without a copy of it all.
void WriteFileAtomically(const std::string& path, const ProducePieces& produce);
