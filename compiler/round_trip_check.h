#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/byte_array.h"
#include "common/line_list.h"
#include "compiler/compile_errors.h"
#include "compiler/script_text.h"

// A label named by its place in the file the text was decoded from, which
// the compiled file names by another place: the code before it moved.
struct RenamedLabel {
    std::size_t line = 0; // where the text first names it, from 1
    std::string name;
    std::string decodedName;

    bool operator==(const RenamedLabel&) const = default;
};

struct RoundTrip {
    std::optional<CompileError> difference; // the first line where the decoded text differs
    std::vector<RenamedLabel> renamed;      // in the order the text names them
};

// Decodes a compiled file in the form of its text, as the decompiler does,
// and compares the two statement for statement: blanks and blank lines
// aside, and with label names renamed one for one, since the decompiler
// names each label by its place. A LABEL line that no GOTO names, and in
// tidied text an UNKNOWN COMMAND, are no statement: the decompiler shows
// neither. Gives the first line of the text where the two differ, and what
// the decompiler reads there; or else the labels named by an offset that
// come back under other names.
RoundTrip CheckRoundTrip(const LineList& text, const QZByteArray& file, bool eEdition, ScriptForm form);
