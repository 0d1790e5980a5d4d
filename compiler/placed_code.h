#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "compiler/statement_forms.h"
#include "decompiler/decompile.h"

// Code with its place in the file: what the layouts make of a script's
// blocks, direct or tidied, and what the object file is written from.

struct PlacedLine {
    std::size_t offset = 0;
    // The codes that write the line's text, preferred first: a statement's
    // reading, which its block keeps, or one of the compiler's own lists.
    std::span<const LineCode> choices;
    std::optional<std::uint32_t> target; // where the layout aims a branch or jump
    std::size_t chosen = 0;              // the code written
    std::size_t sourceLine = 0;          // the text's line, from 1

    // Code i of the choices, aimed at the target.
    LineCode CodeOf(std::size_t i) const
    {
        LineCode code = choices[i];
        if (target)
            SetTarget(code, *target);
        return code;
    }
    LineCode Code() const { return CodeOf(chosen); }
    std::size_t End() const { return offset + CodeLength(choices[chosen]); }
};

// A type's code block, its lines in the order the decompiler's scan meets
// them. A block without lines is empty: its start lies past its end.
struct PlacedBlock {
    int type = 0;
    BlockKind kind = BlockKind::Action;
    std::size_t headingLine = 0;
    std::vector<PlacedLine> lines;
    std::optional<std::size_t> innerHits; // where an action block's hits routine begins
    std::vector<std::vector<LineCode>> readings; // the statements' codes that the lines choose from
};

// The blocks in type order, one for each type that has one.
using PlacedScript = std::vector<PlacedBlock>;
