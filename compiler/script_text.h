#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/line_list.h"
#include "common/object_layout.h"
#include "compiler/compile_errors.h"
#include "decompiler/decompile.h"

// A script's text split into the parts of an object file: the author's
// name, and for each of the 32 types its flags and its routines. The text
// has the shape the decompiler writes, direct or tidied: the author line,
// then for each type a separator line, "NAME Character" and its number,
// "DEFINE TYPE", its flag lines, and a block heading with the block's lines.
// A text written by hand may be shorter: a type begins at its NAME line,
// the types come in order, and the separator lines, the types without code
// or flags and a DEFINE TYPE without flags may be left out. Blank lines and
// the blanks around a line are passed over. The way back
// reads three texts so: the one given, its reference's and, as a check,
// the compiled file's.

struct TextLine {
    std::size_t number = 0; // from 1
    std::string_view text;  // without the blanks around it
};

// Direct: every code line begins with its offset. Tidied: no code line does,
// and conditional branches are IF blocks.
enum class ScriptForm { Direct, Tidied };

// A type's action or hits code: the lines under its heading, up to the next
// heading or separator. A block whose hits routine follows its action
// routine holds both, the second under an inner DEFINE HITS.
struct RoutineText {
    BlockKind kind = BlockKind::Action;
    std::size_t headingLine = 0;
    std::vector<TextLine> lines;
};

struct TypeText {
    std::uint8_t firstFlags = 0;
    std::uint8_t secondFlags = 0;
    std::uint8_t userFlags = 0;
    std::vector<RoutineText> routines; // the action routine first
};

struct ScriptText {
    std::string author;
    ScriptForm form = ScriptForm::Direct;
    std::array<TypeText, object_layout::TYPE_COUNT> types;
    // Tidied text only: the LABEL lines after the last type's code, where
    // the decompiler puts the labels of jumps to a place that no line starts.
    std::vector<TextLine> trailingLabels;
};

inline constexpr std::string_view LABEL_PREFIX = "LABEL ";
inline constexpr std::string_view GOTO_PREFIX = "GOTO ";
inline constexpr std::string_view HITS_LINE = "DEFINE HITS";

// The line without the blanks (spaces, tabs, carriage returns) around it.
std::string_view TrimmedLine(std::string_view text);

// A code line of the direct form: its offset and its statement.
struct OffsetLine {
    std::uint32_t offset = 0;
    std::string_view statement;
};
std::optional<OffsetLine> ReadOffsetLine(std::string_view text);

// Faults as the compiler tells them, and what it suggests.

// A word of the language written in another case, told with the word as the
// language writes it: "\"if key\" is in the wrong case: write \"IF KEY\"".
std::string CaseFault(std::string_view written, std::string_view right);

// The fewest characters to insert, delete or change, or pairs of neighbours
// to swap, that turn one text into the other, a letter's case aside.
std::size_t EditDistance(std::string_view a, std::string_view b);

// Whether a word so many edits from a word of the language is near enough
// to suggest that one: one edit in a word of up to five characters, two up
// to eleven, and so on.
bool NearEnough(std::size_t edits, std::string_view written);

// The lines hold the text, which must outlive the result. Faults go to
// `errors`, every one of them up to the cap, where reading stops: it goes
// on past each, a word in another case read as meant, a type out of order
// or twice and a line that belongs to no type passed over.
// The form is the one the text's code lines show, unless `form` names it.
ScriptText ReadScriptText(const LineList& lines, CompileErrors& errors,
                          std::optional<ScriptForm> form = std::nullopt);
