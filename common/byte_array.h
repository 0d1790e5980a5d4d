#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// The whole contents of one file, indexed from 0.
using QZByteArray = std::vector<std::uint8_t>;

// The bytes seen as 8-bit text, without a copy.
inline std::string_view BytesAsText(const QZByteArray& bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}
