#pragma once

#include <compare>
#include <cstddef>
#include <optional>
#include <string_view>

#include "app/text_lines.h"

struct TextPosition {
    std::size_t line = 0;
    std::size_t column = 0;
    auto operator<=>(const TextPosition&) const = default;
};

struct TextMatch {
    TextPosition start;
    std::size_t length = 0;
    bool operator==(const TextMatch&) const = default;
};

enum class FindDirection { Forward, Backward };

// The find bar's search: `needle` within one line, its letters A-Z matching
// a-z. Forward gives the first match that starts at `from` or after it,
// backward the last one that starts before it; either goes round the end of
// the text to its other end, so that every match is reached. Nothing when
// the needle is empty or occurs nowhere.
std::optional<TextMatch> FindMatch(const TextLines& lines, std::u16string_view needle, TextPosition from,
                                   FindDirection direction);
