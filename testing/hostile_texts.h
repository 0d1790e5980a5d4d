#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "common/line_list.h"

// Texts shaped to make the compiler work hard: each shape repeats one unit
// until the text reaches the size asked for, so that two sizes of a shape
// show how the cost of compiling it, or of refusing it, grows with the text.
struct HostileShape {
    std::string_view name;
    std::string_view description;
    // The text of about `bytes` bytes (a unit more at most).
    LineList (*text)(std::size_t bytes);
};

extern const std::vector<HostileShape> HOSTILE_SHAPES;

const HostileShape* FindHostileShape(std::string_view name);
