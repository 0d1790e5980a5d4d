#include <cstdint>

#include "decompiler/decompile.h"
#include "decompiler/tidy/tidy_lines.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/object_file_input.h"
#include "testing/tidy_reference.h"

namespace {

// The literal tidy pass is quadratic, so the comparison takes only inputs
// up to this length: long enough for many blocks and jumps of every kind,
// short enough to keep a hundred runs a second or more.
constexpr std::size_t INPUT_LIMIT = 2049;

} // namespace

// Input as for the decompile target. The tidied output must be, line for
// line, what the literal step-by-step pass makes of the direct output.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > INPUT_LIMIT)
        return 0;
    const std::optional<ObjectFileInput> input = ReadObjectFileInput(data, size);
    if (!input)
        return 0;
    const auto& [eEdition, file] = *input;
    LineList tidied = Decompile(file, eEdition, false);
    LineList expected = tidied;
    TidyLinesReference(expected);
    TidyLines(tidied);
    FUZZ_CHECK(tidied == expected);
    return 0;
}
