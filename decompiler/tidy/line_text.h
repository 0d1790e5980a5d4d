#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text tests and rewrites that the tidy pass applies to lines. Positions
// count from 1, as the line forms are described: a code line holds its
// offset in characters 1 to 4, ":" at 5 and its statement from 7 on. A range
// that runs past the end of a line is cut there; one that starts past the end
// is empty. Tests are exact and case-sensitive; only the replacement ignores
// the case of ASCII letters. The tests are small and run on every line of a
// list, several times a step, so they are defined here where the compiler
// sees them at each call.

inline constexpr std::size_t OFFSET_KEY_LENGTH = 4;
inline constexpr std::size_t TARGET_AFTER_GOTO = 7; // "GOTO 0x"

// Up to `count` characters of `line` from position `first`.
inline std::string_view CharsAt(std::string_view line, std::size_t first, std::size_t count)
{
    if (first == 0 || first > line.size())
        return {};
    return line.substr(first - 1, count);
}

// The characters of `line` from position `first` to its end.
inline std::string_view CharsFrom(std::string_view line, std::size_t first)
{
    return CharsAt(line, first, std::string_view::npos);
}

// Whether `line` begins with `prefix`. Compared a character at a time, which
// the compiler unrolls for a literal prefix: the library's comparison calls
// memcmp for a prefix of three characters, once for every line of a list.
inline bool StartsWith(std::string_view line, std::string_view prefix)
{
    if (line.size() < prefix.size())
        return false;
    for (std::size_t k = 0; k < prefix.size(); ++k)
        if (line[k] != prefix[k])
            return false;
    return true;
}

// Whether `text` stands in `line` from position `first`, all of it.
inline bool CharsAre(std::string_view line, std::size_t first, std::string_view text)
{
    return StartsWith(CharsFrom(line, first), text);
}

// Whether `line` is `text`. Compared as views, which look at the lengths
// first: the library's comparison of a string with a literal reads the
// characters of every line.
inline bool LineIs(std::string_view line, std::string_view text)
{
    return line == text;
}

inline bool Contains(std::string_view line, std::string_view text)
{
    return line.find(text) != std::string_view::npos;
}

// What a jump target is compared with: the first four characters of a line,
// or the whole line when it is shorter. A target of any other length than
// four therefore only matches a line that is exactly that target.
inline std::string_view OffsetKey(std::string_view line)
{
    return line.substr(0, OFFSET_KEY_LENGTH);
}

// The target text of a jump: what follows "GOTO 0x" after the line's first
// "GOTO" (seven characters on from its G), normally four hexadecimal digits.
// Empty when the line holds no "GOTO".
inline std::string_view JumpTarget(std::string_view line)
{
    const std::size_t go = line.find("GOTO");
    if (go == std::string_view::npos)
        return {};
    return CharsFrom(line, go + 1 + TARGET_AFTER_GOTO);
}

// Replaces, in place, every occurrence of `pattern` in `line`, found left to
// right without overlap and with ASCII letters compared regardless of case,
// by `replacement`. Replaced text is not searched again. A line without the
// pattern is left untouched; one with it grows or shrinks where it stands,
// so that a line with room to spare needs no new allocation.
void ReplaceAllIgnoringCase(std::string& line, std::string_view pattern, std::string_view replacement);
