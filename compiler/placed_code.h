#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "compiler/statement_forms.h"
#include "decompiler/code_block.h"

// Code with its place in the file: what the layouts make of a script's
// blocks, direct or tidied, and what the object file is written from.

struct PlacedLine {
    std::size_t offset = 0;
    std::vector<LineCode> choices; // the codes that write the line's text, preferred first
    std::size_t chosen = 0;        // the one written
    std::size_t sourceLine = 0;    // the text's line, from 1

    const LineCode& Code() const { return choices[chosen]; }
    std::size_t End() const { return offset + CodeLength(Code()); }
};

// A type's code block, its lines in the order the decompiler's scan meets
// them. A block without lines is empty: its start lies past its end.
struct PlacedBlock {
    int type = 0;
    BlockKind kind = BlockKind::Action;
    std::size_t headingLine = 0;
    std::vector<PlacedLine> lines;
    std::optional<std::size_t> innerHits; // where an action block's hits routine begins
};

// The blocks in type order, one for each type that has one.
using PlacedScript = std::vector<PlacedBlock>;
