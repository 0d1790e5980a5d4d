#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "compiler/compile_errors.h"
#include "compiler/statements.h"
#include "decompiler/decompile.h"

// The program the way back builds from a text before it is laid out: the
// routines of the types, each a list of code in the order the scan is to
// read it. A line left as it was keeps the reference's code, bytes and all;
// a line written anew has the code its text reads as. Branches and jumps
// name where they go by what is there, since code moves when an edit
// changes a length.

// Where a branch or jump goes.
struct Target {
    enum class Kind : std::uint8_t {
        None,
        Item,      // an item of a routine, or the routine's end (item == its count)
        Reference, // a byte of the reference, which goes where that byte goes
        File,      // a file offset as it stands: a place outside the code laid out
    };
    Kind kind = Kind::None;
    std::size_t routine = 0;
    std::size_t item = 0;
    std::uint32_t offset = 0;

    static Target Item(std::size_t routine, std::size_t item) { return {Kind::Item, routine, item, 0}; }
    static Target Reference(std::uint32_t offset) { return {Kind::Reference, 0, 0, offset}; }
    static Target File(std::uint32_t offset) { return {Kind::File, 0, 0, offset}; }
};

// One line's code: kept from the reference, or written anew from the text.
struct Item {
    std::optional<ScannedCode> kept; // the reference's line it keeps
    Code code;                       // the code it takes: the reference's, or codes[chosen]
    std::vector<Code> codes;         // of a new line, the code it may take, preferred first
    std::size_t chosen = 0;
    Target target;
    std::size_t line = 0; // the text's line it comes from, from 1

    bool IsNew() const { return !kept; }
};

struct Routine {
    int type = 0;
    BlockKind kind = BlockKind::Action;
    std::size_t headingLine = 0; // of the text
    std::vector<Item> items;
    // Where it stands in the reference: its first offset, which the header
    // names, and the end of its last line; nothing for a routine the text
    // adds, which goes in before `insertAt`.
    std::optional<std::size_t> start;
    std::size_t end = 0;
    std::size_t insertAt = 0;
    // Whether the text changed it: an edited line or structure, or the whole
    // routine added or, `removed`, taken out.
    bool edited = false;
    bool removed = false;
};

// The header's parts that the text gives, with whether each differs from
// the reference's.
struct Program {
    std::string author;
    bool authorEdited = false;
    std::array<std::array<std::uint8_t, 3>, object_layout::TYPE_COUNT> flags{};
    // In type order, the action routine first; those of the reference
    // that the text no longer has among them.
    std::vector<Routine> routines;
    // The lines the text wrote anew, in order, and what they do not carry
    // exactly.
    std::vector<std::size_t> editedLines;
    std::vector<CompileError> warnings;
    // The LABEL lines written anew that no GOTO names: the decoder shows
    // none, and they place nothing.
    std::vector<std::size_t> unnamedLabels;
};
