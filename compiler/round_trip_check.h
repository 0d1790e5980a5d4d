#pragma once

#include <optional>

#include "common/byte_array.h"
#include "common/line_list.h"
#include "compiler/compile_errors.h"
#include "compiler/script_text.h"

// Decodes a compiled file in the form of its text, as the decompiler does,
// and compares the two statement for statement: blanks and blank lines
// aside, and with label names renamed one for one, since the decompiler
// names each label by its place. A LABEL line that no GOTO names, and in
// tidied text an UNKNOWN COMMAND, are no statement: the decompiler shows
// neither. Gives the first line of the text where the two differ, and what
// the decompiler reads there.
std::optional<CompileError> CheckRoundTrip(const LineList& text, const QZByteArray& file, bool eEdition,
                                           ScriptForm form);
