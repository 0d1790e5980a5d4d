#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The target of the jump that `column` of `line` lies on: the word after a
// "GOTO ", when the column lies within it or right after its last character.
// Tidied text names a label there ("GOTO Label0112"), direct text a file
// offset ("GOTO 0x0112").
std::optional<std::u16string> JumpTargetAt(std::u16string_view line, std::size_t column);

// Whether `line` is one that a jump target names: for a label name the line
// "LABEL" and that name, however far indented; for "0x" and an offset the
// code line that starts with that offset and ": ". The window goes to the
// first such line.
bool IsLineOfJumpTarget(std::u16string_view line, std::u16string_view target);
