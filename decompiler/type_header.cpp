/*
 * Writes the heading lines of one character type from three flag bytes of the header, each read at
 * its own base offset plus t. One pass over the bit numbers serves all three bytes.
 */
#include "decompiler/type_header.h"

#include <cstdint>
#include <string>

#include "common/object_layout.h"
#include "common/text_form.h"
#include "decompiler/flag_names.h"

namespace {

constexpr int FLAG_BITS = 8;

bool BitSet(std::uint8_t byte, int n)
{
    return (byte >> n & 1) != 0;
}

} // namespace

void AppendTypeHeader(const QZByteArray& buffer, int t, LineList& lines)
{
    using namespace object_layout;
    lines.push_back(SEPARATOR_LINE);
    lines.push_back("NAME Character" + std::to_string(t));
    lines.emplace_back("DEFINE TYPE");

    const std::uint8_t first = HeaderByte(buffer, FIRST_FLAGS + t);
    const std::uint8_t second = HeaderByte(buffer, SECOND_FLAGS + t);
    const std::uint8_t user = HeaderByte(buffer, USER_FLAGS + t);
    for (int n = 0; n < FLAG_BITS; ++n) {
        if (BitSet(first, n))
            lines.emplace_back(FLAGNAMES[n]);
        if (BitSet(second, n))
            lines.emplace_back(FLAGNAMES[FLAG_BITS + n]);
        if (BitSet(user, n))
            lines.push_back("UserFlag" + std::to_string(n));
    }
}
