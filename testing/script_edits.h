#pragma once

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "common/byte_array.h"
#include "common/line_list.h"
#include "decompiler/decompile.h"

// Edits of a decoded text as a user makes them, and what an edit must leave
// alone: the program of every routine it does not touch. The tests of the
// way back and the figures of compile-corpus share them.

using RoutineKey = std::pair<int, BlockKind>;

// One line's code as a program sees it: its template, its operands, and
// where its branch or jump goes: a line (its routine and number there), or
// a place outside every line.
struct ProgramLine {
    std::uint8_t row = 0;
    std::array<std::uint32_t, 2> values{};
    std::optional<std::pair<RoutineKey, std::size_t>> toLine;
    std::optional<std::uint32_t> toPlace;

    bool operator==(const ProgramLine&) const = default;
};
void PrintTo(const ProgramLine& line, std::ostream* out);

// The program of each routine of a file.
std::map<RoutineKey, std::vector<ProgramLine>> Programs(const QZByteArray& file, bool eEdition);

struct Edit {
    LineList text;
    std::vector<RoutineKey> edited; // the routines it changes
};

// An edit of one kind, made on a decoded text where it finds its place.
struct EditCase {
    std::string name;
    bool tidy;
    std::function<std::optional<Edit>(const LineList&)> make;
};

// Statements of odd and even lengths put in, and taken out, at the start,
// the middle and the end of a routine, in both forms; IF blocks with and
// without ELSE, an empty ELSE, joined and loading tests, a label and a loop
// to it; a hits routine added; a statement moved to another type; a new
// direct line naming a line of the reference.
std::vector<EditCase> EditCases();

// Where the programs of the routines `edited` leaves alone differ between
// the file before the edit and the file after it, told routine by routine:
// empty when each keeps its program (the lines its branches and jumps go to
// followed where an edited routine's lines moved).
std::string UneditedProgramsDiffer(const QZByteArray& before, const QZByteArray& after, bool eEdition,
                                   const std::vector<RoutineKey>& edited);

LineList Inserted(LineList text, std::size_t at, const LineList& lines);
LineList Erased(LineList text, std::size_t at);
