#pragma once

#include "compiler/compile_errors.h"
#include "compiler/placed_code.h"
#include "compiler/script_text.h"

// Lays out the code of a tidied text, which carries no offsets: block by
// block in type order from the code area, each IF a conditional branch to
// where its block ends, each ELSE a jump over the else part, each GOTO a
// jump to its LABEL.
//
// The tidy pass made the text from such code by rules that read it back only
// one way where the code is laid out with care (see the file for each):
// - an ENDIF is made at a branch's target only when the line there follows
//   no GOTO to a label further down (that would become an ELSE), and the
//   ENDIFs right before a LABEL, a heading or a separator close whatever is
//   open there, whatever the branches aim at;
// - the ENDIFs in a run are the same line, so any branch of an IF above
//   that reaches the place can make any of them, an "IF HITBY" that branches
//   nowhere included;
// - a label is named by the offset of the line it stands before, so a label
//   that a text decoded from a file names by an offset ("Label0112") is put
//   there, block by block, where the code between allows: the two bytes of
//   an UNKNOWN COMMAND, which the tidied text never shows, fill the gaps;
// - a label after the last type's code names no line: its name, where it is
//   an offset, is the only record of where its jumps go.
PlacedScript PlaceTidiedCode(const ScriptText& script, bool eEdition, CompileErrors& errors);
