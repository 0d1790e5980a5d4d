#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// An ordered list of 8-bit text lines. Each line is a string of bytes and
// never passes through a locale.
using LineList = std::vector<std::string>;

// Splits text into lines at every line end: LF, CR followed by LF, or CR
// alone, so that a text reads the same whichever system or editor wrote it.
// A final line end starts no further line.
LineList SplitLines(std::string_view text);

// Every line followed by one LF, the last included.
std::string JoinLines(const LineList& lines);

// The text of JoinLines handed to `write` in pieces of whole lines, each of
// at most `pieceSize` bytes unless one line alone is longer, so that a long
// list is written out through one small buffer instead of a copy of all of
// it.
template <class Write>
void WriteJoinedLines(const LineList& lines, std::size_t pieceSize, Write write)
{
    std::string piece;
    piece.reserve(pieceSize);
    for (const std::string& line : lines) {
        if (!piece.empty() && piece.size() + line.size() + 1 > pieceSize) {
            write(std::string_view(piece));
            piece.clear();
        }
        piece += line;
        piece += '\n';
    }
    if (!piece.empty())
        write(std::string_view(piece));
}
