#pragma once

#include <array>
#include <string_view>

// Names of the type properties: entry n names bit n of the first flag byte,
// entry 8 + n bit n of the second.
inline constexpr std::array<std::string_view, 16> FLAGNAMES = {
    "invalid0", "invalid1", "One", "Two", "Four", "invalid5", "Gorvin", "Animate",
    "Transport", "Squash", "Cycle", "Under", "VPush", "HPush", "Deadly", "Solid",
};
