#pragma once

#include <string_view>

#include "decompiler/code_block.h"

inline constexpr std::string_view ACTION_HEADING = "DEFINE ACTION";
inline constexpr std::string_view HITS_HEADING = "DEFINE HITS";

constexpr std::string_view BlockHeading(BlockKind kind)
{
    return kind == BlockKind::Action ? ACTION_HEADING : HITS_HEADING;
}
