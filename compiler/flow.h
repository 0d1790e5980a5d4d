#pragma once

#include <cstdint>
#include <vector>

#include "common/byte_array.h"
#include "compiler/compile_errors.h"
#include "compiler/layout.h"
#include "compiler/program.h"
#include "compiler/script_text.h"

// The check of the way back: a compiled file is right when, from every
// routine's entry, it runs the statements and tests that the text states,
// in the same order on every path. The two are compared as graphs, walked
// together from each routine's entry, and how the decoder would spell the
// file does not count.
//
// The text's flow is the program as its reading gave it, before the
// layout: a statement goes on to the next, an IF tests and goes into its
// block or to its target, an ELSE or GOTO jumps to its target (each where
// the text's structure, labels or offsets put it: compiler/untidy.h), END
// ends the path, and a routine's end lets it run on into whatever comes
// next, which the text does not say. A line left as it was keeps what it
// did in the reference where its text could not show that: its branch or
// jump goes where the reference's went, and a tail call ends its path.
//
// The file's flow comes from the scan's reading of its bytes from each
// header address: a conditional template is a test with two ways on (its
// opposite the same test turned round), a tail-call form a statement and a
// return, END a return, and a jump is followed. In the tidied form the
// loads the text does not show (UNKNOWN COMMAND) are passed over.
//
// Returns the first place where the two part, on the line of the text
// there; nothing when they agree.
std::vector<CompileError> CompareFlow(const Program& program, ScriptForm form, const Relocation& relocation,
                                      const QZByteArray& file, std::uint32_t loadBase);
