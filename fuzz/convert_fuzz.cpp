#include <algorithm>
#include <cstdint>

#include "common/object_layout.h"
#include "converter/convert.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/object_file_input.h"

namespace {

// Whether `from` to `to` (exclusive, cut to the files' length) is the same in
// both files.
bool SameRange(const QZByteArray& a, const QZByteArray& b, std::size_t from, std::size_t to)
{
    to = std::min(to, a.size());
    return from >= to || std::equal(a.begin() + from, a.begin() + to, b.begin() + from);
}

} // namespace

// The first byte picks the direction (bit 0 set: from the e edition); the
// rest is the object file. Whatever it holds, the result is as long, and the
// author field and the three flag tables are not touched.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<ObjectFileInput> input = ReadObjectFileInput(data, size);
    if (!input)
        return 0;
    const auto& [eEdition, file] = *input;

    const QZByteArray converted = Convert(file, eEdition);
    FUZZ_CHECK(converted.size() == file.size());
    FUZZ_CHECK(SameRange(file, converted, 0, object_layout::ACTION_LOW));
    FUZZ_CHECK(SameRange(file, converted, object_layout::FIRST_FLAGS, object_layout::CODE_AREA));
    return 0;
}
