/*
 * Reads the body in one forward pass over the bytes after the author field, gathering text in
 * current until a line end pushes it as a line.
 */
#include "tokens/detokenise.h"

#include "common/text_form.h"
#include "tokens/tokens.h"

using namespace token_bytes;

LineList Detokenise(const QZByteArray& data)
{
    LineList lines{AuthorLine(data), SEPARATOR_LINE};
    std::string current;
    int sections = 0;
    // The section count is checked before each byte, so nothing after the last allowed section end
    // is read.
    for (std::size_t i = AUTHOR_FIELD_SIZE; i < data.size() && sections < MAX_SECTIONS; ++i) {
        const std::uint8_t byte = data[i];
        if (byte == LINE_END) {
            lines.push_back(std::move(current));
            current.clear();
        } else if (IsPrintableAscii(byte)) {
            current += static_cast<char>(byte);
        } else if (IsKeyword(byte)) {
            current += TOKENS[byte - FIRST_KEYWORD_BYTE];
        } else if (IsSpaceByte(byte)) {
            // A space byte stands for byte - SPACE_BASE spaces; the tests expect 253 to give 53.
            current.append(byte - SPACE_BASE, ' ');
        } else if (byte == SECTION_END) {
            // A section end is no line end: open text carries on after it.
            lines.push_back(SEPARATOR_LINE);
            ++sections;
        }
    }
    return lines;
}
