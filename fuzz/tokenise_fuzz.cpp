#include <cstdint>

#include "fuzz/fuzz_check.h"
#include "tokens/tokenise.h"

// Packs any bytes split into lines; every packed file has its 16-byte author
// field, a body of meaningful bytes only, and the 32-byte ending.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const LineList lines = SplitLines(std::string_view(reinterpret_cast<const char*>(data), size));
    const QZByteArray packed = Tokenise(lines);
    FUZZ_CHECK(packed.size() >= 48);
    for (std::size_t i = 16; i < packed.size(); ++i) {
        const std::uint8_t byte = packed[i];
        FUZZ_CHECK(byte == 13 || (byte >= 32 && byte <= 126) || (byte >= 128 && byte <= 171) ||
                   (byte >= 201 && byte <= 254));
    }
    for (std::size_t i = packed.size() - 32; i < packed.size(); i += 2)
        FUZZ_CHECK(packed[i] == 13 && packed[i + 1] == 254);
    return 0;
}
