#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "common/byte_array.h"
#include "common/object_layout.h"
#include "compiler/script_text.h"
#include "decompiler/decompile.h"
#include "decompiler/tidy/tidy_lines.h"

// The object file a text is compiled onto, decoded as the text was: its
// direct text with what the scan read at each line, in the tidied form its
// tidied text with the direct line each line came from, and both read as
// the text is. Every byte that an edit does not touch comes from it. A text
// compiled from itself alone is compiled onto a blank file: a header of
// zeros and no code.
class Reference {
public:
    Reference(QZByteArray file, bool eEdition, ScriptForm form, bool given);
    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;

    const QZByteArray& File() const { return file_; }
    std::uint32_t LoadBase() const { return loadBase_; }
    // Whether a file was given, rather than the blank one.
    bool Given() const { return given_; }
    // The text in the form compiled, read.
    const ScriptText& Script() const { return script_; }
    // What the scan read at each direct line, and its routines; the lines
    // themselves only in the direct form (the tidied text is made of them).
    const DirectText& Direct() const { return direct_; }

    // Where a line of Script() came from, as a number of a direct line
    // (from 0): its own in the direct form; in the tidied form the one the
    // tidy pass made it from, or put it in before (AT_END after the last).
    std::uint32_t Origin(const TextLine& line) const;

    // Lets go of the text, Script() and Origin() with it, for the memory of
    // decoding another file.
    void DropText();

    // A routine's direct lines, or nothing for a routine the reference has not.
    const DirectRoutine* DirectRoutineOf(int type, BlockKind kind) const;
    // Where a routine begins, as its header address says, and where its
    // last line ends; nothing for a routine the reference has not.
    struct Span {
        std::size_t start = 0;
        std::size_t end = 0;
    };
    std::optional<Span> SpanOf(int type, BlockKind kind) const;

private:
    QZByteArray file_;
    std::uint32_t loadBase_;
    bool given_;
    ScriptForm form_;
    DirectText direct_;
    TidyText tidied_;
    ScriptText script_;
};

// A file's direct text tidied, its lines taken into `tidied` (which keeps
// where each line came from), and read as the way back reads a text.
ScriptText ReadTidiedText(DirectText& direct, TidyText& tidied);

// The routine of that kind among a type's routines.
const RoutineText* FindRoutine(const TypeText& type, BlockKind kind);

// A blank object file: a header of zeros, for a text compiled from itself.
QZByteArray BlankObjectFile();
