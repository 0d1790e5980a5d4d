#include <algorithm>
#include <cstdint>

#include "compiler/compile.h"
#include "decompiler/decompile.h"
#include "decompiler/text_budget.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/object_file_input.h"
#include "testing/compiled_text.h"

namespace {

// A text compiled onto its file: unedited, it gives the file back byte for
// byte; with a statement put in at the top of its first routine, it is
// refused on lines of the text, or gives a file whose text is the edited
// text but for the names of labels and offsets, or that a warning says
// reads back otherwise.
void CheckCompiledOnto(const QZByteArray& file, bool eEdition, bool tidy)
{
    LineList text;
    try {
        text = Decompile(file, eEdition, tidy);
    } catch (const TextTooLarge&) {
        return;
    }
    FUZZ_CHECK(CompileScript(text, eEdition, &file).file == file);

    const auto heading = std::ranges::find_if(
        text, [](const std::string& line) { return line == "DEFINE ACTION" || line == "DEFINE HITS"; });
    if (heading == text.end())
        return;
    text.insert(heading + 1, "SCORE(1)");
    const CompileResult edited = CompileScript(text, eEdition, &file);
    for (const CompileError& error : edited.errors)
        FUZZ_CHECK(error.line >= 1 && error.line <= text.size() && !error.reason.empty());
    if (edited.errors.empty())
        FUZZ_CHECK(ReadsBackOtherwise(edited) || Compare(text, Decompile(edited.file, eEdition, tidy)) != Comparison::Different);
}

} // namespace

// Input as for the decompile target: the first byte picks the edition, the
// rest is the object file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<ObjectFileInput> input = ReadObjectFileInput(data, size);
    if (!input)
        return 0;
    for (const bool tidy : {false, true})
        CheckCompiledOnto(input->file, input->eEdition, tidy);
    return 0;
}
