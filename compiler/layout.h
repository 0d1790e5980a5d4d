#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "common/byte_array.h"
#include "compiler/compile_errors.h"
#include "compiler/program.h"
#include "compiler/reference.h"

// The inverse of the scan: a program's code laid into its reference.
//
// The file is the reference's bytes with each edit put in where its lines
// stood: the code of a routine's run of new entries, and the lines the text
// dropped, give way to each other, and everything after moves up or down
// by the difference. So code the text left alone keeps its bytes, and where
// an edit makes it move, only its absolute addresses change: the header's,
// and the targets of jumps and branches, which go where their targets went.
// A routine the text adds goes in before the next routine the reference
// has, a routine it drops gives way whole. The header's addresses follow:
// a routine's where its code now begins, 0 for a routine dropped or with
// no code, any other where the byte it named went. Author and flags are
// written where the text changed them.
//
// A branch whose target lies further than a branch reaches is laid out as
// the opposite branch over a jump to it; the short form is kept wherever it
// reaches (lengths only grow, round by round, so a branch made long could
// not reach in the final layout either). Where a new entry's first code
// runs on into the code after it (as "IF HITBY" does into a D0, an "A0 42"
// into a CREATE), the scan would read them as one: it takes its next code.

// Where the reference's bytes went: each edit, the bytes [refStart, refEnd)
// of the reference given way to [newStart, newStart + newLength).
struct Relocation {
    struct Edit {
        std::size_t refStart = 0;
        std::size_t refEnd = 0;
        std::size_t newStart = 0;
        std::size_t newLength = 0;
    };
    std::vector<Edit> edits; // by refStart
    std::size_t referenceSize = 0;

    // Where the reference's byte p went: after the edits before it, moved
    // by as much as they changed the length; into an edit, to its start.
    // Places outside the file (the header, the run-time, memory after the
    // file's end) stay; the end itself goes with the code before it.
    std::size_t Map(std::size_t p) const;
    // Where an edit replaced byte p, what the edits at its place laid there.
    std::optional<std::pair<std::size_t, std::size_t>> LaidInPlaceOf(std::size_t p) const;
    // Whether `moved` is where byte p went: its image, or, for a byte an
    // edit replaced, a byte of what the edits at that place laid there.
    bool SamePlace(std::size_t p, std::size_t moved) const;
};

// A code as laid out: an entry's, or the jump of a long branch.
struct Placed {
    std::size_t offset = 0;
    Code code; // its target set
    std::uint32_t entry = 0;
};

struct LaidOut {
    QZByteArray file;
    std::vector<std::vector<std::size_t>> offsets; // by routine, of each entry (its place, for an ENDIF or a LABEL)
    std::vector<std::vector<Placed>> placed;       // by routine, its codes in order
    // By routine: whether a branch or jump it kept goes elsewhere now than
    // its reference's did, or takes the long form.
    std::vector<bool> retargeted;
    Relocation relocation;
};

LaidOut LayOut(Program& program, const Reference& reference, CompileErrors& errors);
