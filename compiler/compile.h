#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "common/byte_array.h"
#include "common/line_list.h"
#include "compiler/compile_errors.h"
#include "decompiler/decompile.h"

// The way back from a script's text to an object file, the decompiler run
// backwards: a tidied text is turned into a program of direct code (the
// inverse of the tidy pass, compiler/untidy.h), and the program into bytes
// (the inverse of the scan, compiler/layout.h). A text compiles when the
// game can run what it says: the file is checked against the scan (each
// routine reads back as the code laid out) and against the text's flow
// (compiler/flow.h: from each routine's entry, the same statements and
// tests in the same order on every path). How the decoder would spell the
// file (an ELSE for a GOTO before an ENDIF, a long block as a branch over a
// jump, a label dropped or renamed) is told as a warning, never a reason
// to refuse.
//
// A text is compiled onto the object file it came from, its reference:
// every byte that the edits do not touch comes from there, so an unedited
// text gives back the reference byte for byte, and an edited one changes
// only what it edits. Without a reference a text is compiled from itself
// alone, onto a blank file, and the program does what the text says.
//
// The cost is about linear in the text and the reference. Where the way
// back searches, a budget bounds the search: the pairing of a routine's
// lines with the reference's (line_diff.h: a common start and end, then a
// diff of the middle of at most 2^24 steps and 2048 differences, past which
// the middle counts as written anew); the rounds of taking a new line's
// next code where the scan would read it with the bytes after it (at most
// 16, each for every such line at once); the rounds of laying a branch out
// of reach as a branch over a jump (each for every such branch at once,
// and only lengths that grow). Reading stops once the text's new code
// cannot fit below address 0xFFFF, or twenty faults are found; the check
// decodes the file once, after the reference has let go of its own text.

// A label named by its place in the file the text was decoded from, which
// the compiled file names by another place: the code before it moved.
struct RenamedLabel {
    std::size_t line = 0; // where the text first names it, from 1
    std::string name;
    std::string decodedName;

    bool operator==(const RenamedLabel&) const = default;
};

// What a compilation changed from its reference, routine by routine.
struct RoutineChange {
    enum class Kind { Edited, Added, Removed };
    int type = 0;
    BlockKind routine = BlockKind::Action;
    Kind kind = Kind::Edited;

    bool operator==(const RoutineChange&) const = default;
};

struct Changes {
    bool author = false;
    std::vector<int> flags; // the types whose flags changed
    std::vector<RoutineChange> routines;
    std::size_t keptRoutines = 0;
    bool identical = false; // the file is its reference, byte for byte
};

struct CompileResult {
    QZByteArray file;                   // empty when the text was refused
    std::vector<CompileError> errors;   // why, in line order, at most CompileErrors::MOST
    std::vector<CompileError> warnings; // of a file written: what it does that the text may not mean
    // Of a file written: the labels named by an offset that it names by
    // another, where the code moved.
    std::vector<RenamedLabel> renamed;
    Changes changes; // from the reference; of a text refused, as far as its reading tells
};

// Compiles the text for the edition onto `reference`, or from the text
// alone when there is none. Text that cannot be compiled so is refused
// with the lines at fault, each naming the line the user edited.
CompileResult CompileScript(const LineList& lines, bool eEdition, const QZByteArray* reference = nullptr);

// What renaming did, in a line: the first label renamed (without its line)
// and how many more there are.
std::string RenamesText(const std::vector<RenamedLabel>& renamed);

// What changed, in a sentence: "Character5's action and Character9's hits
// changed; 61 routines kept as loaded", or that the file is the reference.
std::string ChangesText(const Changes& changes);
