#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text tests and rewrites that the tidy pass applies to lines. Positions
// count from 1, as the line forms are described: a code line holds its
// offset in characters 1 to 4, ":" at 5 and its statement from 7 on. A range
// that runs past the end of a line is cut there; one that starts past the end
// is empty. Tests are exact and case-sensitive; only the replacement ignores
// the case of ASCII letters.

// Up to `count` characters of `line` from position `first`.
std::string_view CharsAt(std::string_view line, std::size_t first, std::size_t count);

// The characters of `line` from position `first` to its end.
std::string_view CharsFrom(std::string_view line, std::size_t first);

// Whether `text` stands in `line` from position `first`, all of it.
bool CharsAre(std::string_view line, std::size_t first, std::string_view text);

bool Contains(std::string_view line, std::string_view text);

// What a jump target is compared with: the first four characters of a line,
// or the whole line when it is shorter. A target of any other length than
// four therefore only matches a line that is exactly that target.
std::string_view OffsetKey(std::string_view line);

// The target text of a jump: what follows "GOTO 0x" after the line's first
// "GOTO" (seven characters on from its G), normally four hexadecimal digits.
// Empty when the line holds no "GOTO".
std::string_view JumpTarget(std::string_view line);

// `line` with every occurrence of `pattern`, found left to right without
// overlap and with ASCII letters compared regardless of case, replaced by
// `replacement`. Replaced text is not searched again.
std::string ReplaceAllIgnoringCase(std::string_view line, std::string_view pattern, std::string_view replacement);
