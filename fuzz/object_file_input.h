#pragma once

#include <cstdint>
#include <optional>

#include "common/byte_array.h"

// A fuzz input for the object-file targets: bit 0 of the first byte picks the
// edition (set: the e edition), and the rest is the object file.
struct ObjectFileInput {
    bool eEdition;
    QZByteArray file;
};

inline std::optional<ObjectFileInput> ReadObjectFileInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return std::nullopt;
    return ObjectFileInput{(data[0] & 1) != 0, QZByteArray(data + 1, data + size)};
}
