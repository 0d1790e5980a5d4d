#include <cstdint>

#include "fuzz/fuzz_text_form.h"
#include "tokens/detokenise.h"
#include "tokens/tokenise.h"

// Expands any bytes; packing the text again must give a well-formed file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QZByteArray file(data, data + size);
    const LineList lines = Detokenise(file);
    CheckTextFormOpening(lines);
    for (const std::string& line : lines)
        for (char c : line)
            FUZZ_CHECK(c >= 32 && c <= 126);
    const QZByteArray packed = Tokenise(lines);
    FUZZ_CHECK(packed.size() >= 48);
    return 0;
}
