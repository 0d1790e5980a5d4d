#pragma once

#include <cstddef>
#include <vector>

#include "common/byte_array.h"
#include "compiler/compile_errors.h"
#include "compiler/program.h"
#include "compiler/reference.h"

// The inverse of the scan: a program's code laid into its reference.
//
// The file is the reference's bytes with each edit put in where its lines
// stood: the code of a routine's run of new lines, and the lines the text
// dropped, give way to each other, and everything after moves up or down
// by the difference. So code the text left alone keeps its bytes, and where
// an edit makes it move, only its absolute addresses change: the header's,
// and the targets of jumps and branches, which go where their targets went.
// A routine the text adds goes in before the next routine the reference
// has, a routine it drops gives way whole. The header's addresses follow:
// a routine's where its code now begins, 0 for a routine dropped, any
// other where the byte it named went. Author and flags are written where
// the text changed them.
//
// The scan must read each line's code as the program has it: where a new
// line's first code runs on into the code after it (as "IF HITBY" does
// into a D0, an "A0 42" into a CREATE), it takes its next code instead.
struct LaidOut {
    QZByteArray file;
    std::vector<std::vector<std::size_t>> offsets; // by routine, of each item
    std::vector<std::vector<Code>> codes;          // by routine, the code of each item, its target set
    std::vector<std::size_t> starts;               // by routine
    // By routine: whether a branch or jump it kept goes elsewhere now than
    // its reference's did.
    std::vector<bool> retargeted;
};

LaidOut LayOut(Program& program, const Reference& reference, CompileErrors& errors);
