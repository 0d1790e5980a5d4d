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

// The lines hold the text, which must outlive the result. Faults go to
// `errors`; a text whose shape is wrong gives what was read up to the fault.
// The form is the one the text's code lines show, unless `form` names it.
ScriptText ReadScriptText(const LineList& lines, CompileErrors& errors,
                          std::optional<ScriptForm> form = std::nullopt);
