#pragma once

#include <string>
#include <vector>

#include "common/byte_array.h"
#include "common/line_list.h"
#include "compiler/compile_errors.h"
#include "compiler/round_trip_check.h"

// The way back from a script's text to an object file: the text in either
// form the decompiler writes (direct, each code line with its offset, or
// tidied into IF blocks and labels) is compiled for the edition's load base
// and run-time routines, and the file is decoded again and compared with the
// text before it is given.
struct CompileResult {
    QZByteArray file;                 // empty when the text was refused
    std::vector<CompileError> errors; // why, in line order, at most CompileErrors::MOST
    // Of a file written: the labels named by an offset that it names by
    // another, where the code could not keep their places.
    std::vector<RenamedLabel> renamed;
};

// A text decoded from an object file comes back as that text: in the direct
// form with its code where its offsets say, in the tidied form laid out from
// the code area type by type, with labels named by their places put back
// there where the code allows. Any other text comes back with the same
// statements in the same structure, its labels renamed by their places.
// Text that cannot be compiled so is refused with the lines at fault.
CompileResult CompileScript(const LineList& lines, bool eEdition);

// What renaming did, in a line: the first label renamed (without its line)
// and how many more there are.
std::string RenamesText(const std::vector<RenamedLabel>& renamed);
