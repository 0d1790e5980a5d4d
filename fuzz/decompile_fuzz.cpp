#include <algorithm>
#include <cstdint>

#include "common/text_form.h"
#include "decompiler/decompile.h"
#include "testing/tidy_reference.h"
#include "fuzz/fuzz_text_form.h"
#include "fuzz/object_file_input.h"

namespace {

// The literal tidy pass is quadratic; above this many direct lines the
// comparison would slow the run to a crawl, so only smaller outputs get it.
constexpr std::size_t REFERENCE_LINE_LIMIT = 4000;

// Every decoded file lists its 32 types, each behind a separator line, and
// stays printable ASCII, so that the tokeniser can pack it whole.
void CheckDecodedText(const LineList& lines)
{
    CheckTextFormOpening(lines);
    FUZZ_CHECK(std::count_if(lines.begin(), lines.end(), IsSeparatorLine) == 32);
    for (const std::string& line : lines)
        for (char c : line)
            FUZZ_CHECK(IsPrintableAscii(static_cast<std::uint8_t>(c)));
}

} // namespace

// The first byte picks the edition (bit 0); the rest is the object file. The
// direct output and the tidied output are both checked, and the tidied one
// must be what the literal pass makes of the direct one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<ObjectFileInput> input = ReadObjectFileInput(data, size);
    if (!input)
        return 0;
    const auto& [eEdition, file] = *input;

    LineList direct = Decompile(file, eEdition, false);
    CheckDecodedText(direct);
    const LineList tidied = Decompile(file, eEdition, true);
    CheckDecodedText(tidied);
    if (direct.size() <= REFERENCE_LINE_LIMIT) {
        TidyLinesReference(direct);
        FUZZ_CHECK(tidied == direct);
    }
    return 0;
}
