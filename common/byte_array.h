#pragma once

#include <cstdint>
#include <vector>

// The whole contents of one file, indexed from 0.
using QZByteArray = std::vector<std::uint8_t>;
