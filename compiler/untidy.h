#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "compiler/compile_errors.h"
#include "compiler/program.h"
#include "compiler/reference.h"
#include "compiler/script_text.h"

// The program of a text, read against its reference: each routine's lines
// are paired with the reference's (a line diff per routine), a line left as
// it was keeps the code it came from, and a line written anew is read as
// its statement.
//
// A direct text names each branch's and jump's target by an offset, which
// names the line that stands there (of its own routine first), or a
// routine's end; where no line of the text stands there, a line left as it
// was keeps the place it went to in the reference, unless a line of the
// reference stood there that the text has dropped: that jump, and one
// written anew to no line, are faults. Places outside the code (the
// run-time) are kept as they stand.
//
// A tidied text names targets by its structure (compiler/structure.h) and
// its labels, and this is the tidy pass run backwards:
// - the lines the tidied text hides (UNKNOWN COMMAND, the "IF HITBY" of a
//   joined test) go with the line after them;
// - a branch or jump goes where its IF, ELSE or GOTO puts it. A line left
//   as it was whose reference's text did not show where it went (a loop, a
//   branch that another block's ENDIF closes) keeps the place it went to;
// - an IF CONTENTS written anew loads CONTENTS first, unless the line
//   before loaded or compared it and nothing jumps in between; an IF HITBY
//   CharacterN is "IF HITBY" and a comparison;
// - a LABEL after the last code names, by its offset, a place of the file
//   the text came from: onto that file it keeps its place, and alone it
//   names one only outside the code.
Program ReadProgram(const ScriptText& text, const Reference& reference, bool eEdition, CompileErrors& errors);

// The offset a label's name gives: "Label" and four to eight upper-case
// hexadecimal digits, the place the decompiler named it by.
std::optional<std::uint32_t> NamedOffset(std::string_view name);

// The labels of a decoded text, named by their offsets, tell where the
// code after each stood in the file it came from, as the first routine's
// start tells where the code begins. An offset that no line
// shows is the "IF HITBY" of a joined IF HITBY CharacterN, whose line the
// decoder empties before it puts in the labels of jumps: it puts theirs
// after the last code. Its place: between the nearest such label before it
// and the next, the joined IF HITBY whose offset, counted on from that
// label by the lengths of the code in between, comes nearest (the tidied
// text hides some code, and a text compiled alone may load what an IF
// CONTENTS compares where the file did not); nothing where there is none.
class PlacesByLabels {
public:
    explicit PlacesByLabels(const Program& program);
    std::optional<Target> Find(std::uint32_t offset) const;

private:
    struct Anchor {
        std::uint32_t offset = 0;
        std::size_t routine = 0;
        std::size_t entry = 0;
    };
    const Program& program_;
    std::vector<Anchor> anchors_; // by offset
};
