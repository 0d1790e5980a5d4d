#pragma once

#include <string_view>

#include "common/byte_array.h"
#include "compiler/compile_errors.h"
#include "compiler/placed_code.h"
#include "compiler/script_text.h"

// The object file of a placed script: the author field and the flags from
// the text, each line's code where the layout put it, and header addresses
// under which the decompiler finds each block as placed. Where a line's
// first code is read otherwise by the scan (it runs on into the bytes after
// it, as "IF HITBY" does into a D0), another code of the line is taken.
// The file ends with the last byte of code, or the header when there is
// none. Bytes in no line are 0, which begins no template and continues none.
QZByteArray WriteObjectFile(const ScriptText& script, PlacedScript& placed, bool eEdition, CompileErrors& errors);

// The author field: the name, a carriage return when it is shorter than the
// field, zeros after.
void WriteAuthorField(QZByteArray& file, std::string_view name);
