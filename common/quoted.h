#pragma once

#include <string>
#include <string_view>

// The text in double quotes, as messages name a file or a line. Built by
// appending, as `"\"" + std::string(text)` sets off a false -Wrestrict in
// optimised builds.
inline std::string Quoted(std::string_view text)
{
    std::string quoted(1, '"');
    quoted.append(text).push_back('"');
    return quoted;
}
