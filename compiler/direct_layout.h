#pragma once

#include "compiler/compile_errors.h"
#include "compiler/placed_code.h"
#include "compiler/script_text.h"

// The code of a direct text goes where its offsets say. Each line's code is
// one that writes its statement and is as long as the distance to the next
// line's offset, since the decompiler's scan reads a block's bytes one line
// after another.
PlacedScript PlaceDirectCode(const ScriptText& script, bool eEdition, CompileErrors& errors);
