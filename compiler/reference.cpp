#include "compiler/reference.h"

#include <utility>

namespace {

ScriptText ReadDecodedText(const LineList& lines, ScriptForm form)
{
    // The decoder writes every text in the shape the reader takes.
    CompileErrors none;
    return ReadScriptText(lines, none, form);
}

} // namespace

ScriptText ReadTidiedText(DirectText& direct, TidyText& tidied)
{
    // The direct lines move into `tidied`, which must be tidied before it is read, and whose
    // origins Origin later uses.
    tidied = TracedLines(std::move(direct.lines));
    TidyStructure(tidied);
    return ReadDecodedText(tidied.lines, ScriptForm::Tidied);
}

Reference::Reference(QZByteArray file, bool eEdition, ScriptForm form, bool given)
    : file_(std::move(file)), loadBase_(object_layout::LoadBase(eEdition)), given_(given), form_(form),
      direct_(DecompileDirect(file_, eEdition))
{
    script_ = form == ScriptForm::Direct ? ReadDecodedText(direct_.lines, ScriptForm::Direct)
                                         : ReadTidiedText(direct_, tidied_);
}

std::uint32_t Reference::Origin(const TextLine& line) const
{
    // Text lines count from 1; in the direct form a line is its own origin.
    const std::size_t index = line.number - 1;
    return form_ == ScriptForm::Direct ? static_cast<std::uint32_t>(index) : tidied_.origins[index];
}

void Reference::DropText()
{
    tidied_ = {};
    script_ = {};
    direct_.lines = {};
}

const DirectRoutine* Reference::DirectRoutineOf(int type, BlockKind kind) const
{
    for (const DirectRoutine& routine : direct_.routines)
        if (routine.type == type && routine.kind == kind)
            return &routine;
    return nullptr;
}

std::optional<Reference::Span> Reference::SpanOf(int type, BlockKind kind) const
{
    const DirectRoutine* routine = DirectRoutineOf(type, kind);
    const std::optional<CodeBlock> block = FindCodeBlock(file_, loadBase_, type);
    if (!routine || !block)
        return std::nullopt;
    // A hits routine held inside an action block begins at that block's hits offset. A routine
    // with no lines gets an empty span that ends where it starts.
    const bool innerHits = kind == BlockKind::Hits && block->kind == BlockKind::Action;
    Span span;
    span.start = static_cast<std::size_t>(innerHits ? block->ownHits : block->start);
    span.end = routine->lines.empty() ? span.start : direct_.code[routine->lines.back()].End();
    return span;
}

const RoutineText* FindRoutine(const TypeText& type, BlockKind kind)
{
    for (const RoutineText& routine : type.routines)
        if (routine.kind == kind)
            return &routine;
    return nullptr;
}

QZByteArray BlankObjectFile()
{
    return QZByteArray(object_layout::CODE_AREA, 0);
}
