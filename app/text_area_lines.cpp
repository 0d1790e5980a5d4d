/*
 * Turns a line list into the text area's single string and back.
 */
#include "app/text_area_lines.h"

std::string TextAreaTextOf(const LineList& lines)
{
    std::string text = JoinLines(lines);
    // One character is dropped from the end so that no line feed follows the last line: {"A", "B"}
    // gives "A\nB".
    if (!text.empty())
        text.pop_back();
    return text;
}

LineList LinesOfTextAreaText(std::string_view text)
{
    LineList lines;
    // Empty text gives no lines, not one empty line.
    if (text.empty())
        return lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            // The text after the last line feed is kept even when it is empty, so "A\n" gives
            // {"A", ""}.
            lines.emplace_back(text.substr(start));
            return lines;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
}
