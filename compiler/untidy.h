#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "compiler/compile_errors.h"
#include "compiler/program.h"
#include "compiler/reference.h"
#include "compiler/script_text.h"

// The program of a text, read against its reference: each routine's lines
// are paired with the reference's (a line diff per routine), a line left as
// it was keeps the code it came from, and a line written anew is read as
// its statement.
//
// A direct text names each branch's and jump's target by an offset, which
// names the line that stands there: a line of the text with that offset,
// else the reference's byte there (which goes where the byte goes).
//
// A tidied text names targets by its structure instead, and this is the
// tidy pass run backwards, guided by the reference's tidied text and the
// direct lines each of its lines came from:
// - the lines the tidied text hides (UNKNOWN COMMAND, the "IF HITBY" of a
//   joined test, which load what the next line tests) go with the line
//   after them;
// - an IF branches past its ENDIF, or past its ELSE's jump; an ELSE jumps
//   past its ENDIF; a GOTO jumps to its LABEL. A line left as it was keeps
//   this rule where its reference followed it, and its own target where
//   the text could not show it (a loop, a branch that another block's
//   ENDIF closes);
// - what the text cannot show is put in, two bytes that read as nothing
//   (A5 1D): after an ELSE right before its ENDIF, else the jump's LABEL
//   would stand between and no ELSE come back; before a joined IF HITBY
//   after a LABEL, whose "IF HITBY" line the pass empties before it looks
//   for the label's place; between two LABELs, which would be one place;
// - an IF CONTENTS written anew loads CONTENTS first, unless the line
//   before loaded or compared it and nothing jumps in between.
Program ReadProgram(const ScriptText& text, const Reference& reference, bool eEdition, CompileErrors& errors);

// The offset a label's name gives: "Label" and four to eight upper-case
// hexadecimal digits, the place the decompiler named it by.
std::optional<std::uint32_t> NamedOffset(std::string_view name);
