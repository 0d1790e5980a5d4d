#include <cstdint>
#include <string_view>

#include "common/line_list.h"
#include "compiler/compile.h"
#include "decompiler/decompile.h"
#include "testing/compiled_text.h"
#include "fuzz/fuzz_check.h"

// The first byte picks the edition (bit 0 set: the e edition); the rest is
// a script's text. Either it is refused, each fault on a line of the text
// and nothing compiled, or the file compiled decodes, in one form or the
// other, to the text's statements in the text's structure, or a warning
// says that it reads back otherwise.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool eEdition = (data[0] & 1) != 0;
    const LineList lines = SplitLines(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    const CompileResult result = CompileScript(lines, eEdition);
    if (!result.errors.empty()) {
        FUZZ_CHECK(result.file.empty());
        FUZZ_CHECK(result.errors.size() <= CompileErrors::MOST);
        for (const CompileError& error : result.errors)
            FUZZ_CHECK(error.line >= 1 && error.line <= std::max<std::size_t>(lines.size(), 1) &&
                       !error.reason.empty());
        return 0;
    }
    FUZZ_CHECK(!result.file.empty());
    FUZZ_CHECK(ReadsBackOtherwise(result) ||
               Compare(lines, Decompile(result.file, eEdition, false)) != Comparison::Different ||
               Compare(lines, Decompile(result.file, eEdition, true)) != Comparison::Different);
    return 0;
}
