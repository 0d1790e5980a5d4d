#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/compile_errors.h"
#include "compiler/statements.h"
#include "decompiler/decompile.h"

// The program the way back builds from a text before it is laid out: the
// routines of the types, each a list of entries in the order of the text.
// An entry is a statement's code, kept from the reference (bytes and all)
// or written anew, or a mark of the text's structure (ENDIF, LABEL) that
// takes no byte and stands for the place of the code after it. Branches
// and jumps name where they go by what is there, since code moves when an
// edit changes a length.

// Where a branch or jump goes.
struct Target {
    enum class Kind : std::uint8_t {
        None,
        Entry,     // the place of an entry of a routine, or the routine's end (entry == its count)
        Reference, // a byte of the reference, which goes where that byte goes
        File,      // a file offset as it stands: a place outside the code laid out
    };
    Kind kind = Kind::None;
    std::uint32_t routine = 0;
    std::uint32_t entry = 0;
    std::uint32_t offset = 0;

    static Target At(std::size_t routine, std::size_t entry)
    {
        return {Kind::Entry, static_cast<std::uint32_t>(routine), static_cast<std::uint32_t>(entry), 0};
    }
    static Target Reference(std::uint32_t offset) { return {Kind::Reference, 0, 0, offset}; }
    static Target File(std::uint32_t offset) { return {Kind::File, 0, 0, offset}; }
    bool operator==(const Target&) const = default;
};

struct Entry {
    // Code: a statement that goes on to the next; If: a conditional branch
    // (or "IF HITBY" alone, which branches nowhere); Else, Goto: a jump.
    enum class Kind : std::uint8_t { Code, If, Else, Goto, Endif, Label };

    Kind kind = Kind::Code;
    bool bareIf = false;
    // Kept, its branch or jump goes where its reference's went: the
    // reference's text could not show where, so the text cannot move it.
    bool keepsTarget = false;
    // Laid out as the opposite branch over a jump: its target lies further
    // than a branch reaches.
    bool longBranch = false;
    std::uint8_t chosen = 0;           // of `codes`
    std::uint32_t line = 0;            // of the text, from 1
    std::optional<ScannedCode> kept;   // the reference's code it keeps
    // Of an ENDIF kept: the offset of the code the decoder put it in before,
    // which the branch it was made for goes to.
    std::optional<std::uint32_t> madeFor;
    Code code;                         // the code it takes: the reference's, or codes[chosen]
    std::vector<Code> codes;           // written anew: the codes it may take, preferred first
    Target target;
    std::string_view label;            // of a Goto or a Label

    bool IsCode() const { return kind != Kind::Endif && kind != Kind::Label; }
    bool IsNew() const { return IsCode() && !kept; }
};

inline std::string RoutineName(int type, BlockKind kind)
{
    return "Character" + std::to_string(type) + (kind == BlockKind::Action ? "'s action" : "'s hits");
}

struct Routine {
    int type = 0;
    BlockKind kind = BlockKind::Action;
    std::size_t headingLine = 0; // of the text
    std::vector<Entry> entries;
    // Where it stands in the reference: its first offset, which the header
    // names, and the end of its last line; nothing for a routine the text
    // adds, which goes in before `insertAt`.
    std::optional<std::size_t> start;
    std::size_t end = 0;
    std::size_t insertAt = 0;
    // Whether the text changed it: an edited line or structure, or the whole
    // routine added or, `removed`, taken out or emptied. An emptied routine
    // that a jump elsewhere goes into keeps its code, `headerless`: the
    // header names it no more.
    bool edited = false;
    bool removed = false;
    bool headerless = false;

    bool Named() const { return !removed && !headerless; }

    bool HasCode() const;
};

inline bool Routine::HasCode() const
{
    for (const Entry& entry : entries)
        if (entry.IsCode())
            return true;
    return false;
}

// The header's parts that the text gives, with whether each differs from
// the reference's.
struct Program {
    std::string author;
    bool authorEdited = false;
    std::array<std::array<std::uint8_t, 3>, object_layout::TYPE_COUNT> flags{};
    // In type order, the action routine first; those of the reference that
    // the text no longer has among them.
    std::vector<Routine> routines;
    // The lines the text wrote anew, in order, and what they do not carry
    // exactly.
    std::vector<std::size_t> editedLines;
    std::vector<CompileError> warnings;
    // The text is its reference's, left as it was: the reference is the
    // file, and no routine is read further.
    bool asLoaded = false;

    // Whether any routine is edited, added or taken out.
    bool CodeEdited() const;
};

// The types whose flags the program gives otherwise than the file.
inline std::vector<int> FlagsChanged(const Program& program, const QZByteArray& file)
{
    using namespace object_layout;
    std::vector<int> changed;
    for (std::size_t t = 0; t < TYPE_COUNT; ++t)
        if (program.flags[t] != std::array<std::uint8_t, 3>{HeaderByte(file, FIRST_FLAGS + t),
                                                            HeaderByte(file, SECOND_FLAGS + t),
                                                            HeaderByte(file, USER_FLAGS + t)})
            changed.push_back(static_cast<int>(t));
    return changed;
}

inline bool Program::CodeEdited() const
{
    for (const Routine& routine : routines)
        if (routine.edited)
            return true;
    return false;
}
