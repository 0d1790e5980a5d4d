#include <algorithm>
#include <cstdint>

#include "common/text_form.h"
#include "decompiler/decompile.h"
#include "decompiler/tidy/line_tools.h"
#include "decompiler/tidy/tidy_lines.h"
#include "fuzz/fuzz_text_form.h"
#include "fuzz/object_file_input.h"

namespace {

// Every decoded file lists its 32 types, each behind a separator line, and
// stays printable ASCII, so that the tokeniser can pack it whole.
void CheckDecodedText(const LineList& lines)
{
    FUZZ_CHECK(std::count_if(lines.begin(), lines.end(), IsSeparatorLine) == 32);
    for (const std::string& line : lines)
        for (char c : line)
            FUZZ_CHECK(IsPrintableAscii(static_cast<std::uint8_t>(c)));
}

} // namespace

// The first byte picks the edition (bit 0); the rest is the object file. The
// direct output and the tidied output are both checked; the tidy fuzz target
// holds the tidied one to the literal pass. The tidy pass runs on the direct
// output once that is checked, which is what Decompile with tidy does, so
// that the code is scanned once a run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<ObjectFileInput> input = ReadObjectFileInput(data, size);
    if (!input)
        return 0;
    const auto& [eEdition, file] = *input;

    LineList lines = Decompile(file, eEdition, false);
    CheckTextFormOpening(lines);
    CheckDecodedText(lines);
    // The tidy pass reads the author line as text, like every line: a name
    // that holds "GOTO 0x" and the line's own first four characters ("GOTO
    // 0xAuth") is a jump to the author line, whose label goes in above it.
    const bool authorHoldsJump = Contains(lines[0], "GOTO");
    TidyLines(lines);
    if (!authorHoldsJump)
        CheckTextFormOpening(lines);
    CheckDecodedText(lines);
    return 0;
}
