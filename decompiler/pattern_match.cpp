#include "decompiler/pattern_match.h"

#include <span>

#include "common/hex.h"
#include "decompiler/operand_format.h"

namespace {

// The offset and ": ", with room for the whole line at once, sized by the
// offset's digits as written: a line that fits in the string itself needs no
// allocation at all.
void StartLine(std::string& line, std::size_t p, std::size_t textLength)
{
    AppendHex(line, static_cast<std::uint32_t>(p), OFFSET_DIGITS);
    line.reserve(line.size() + 2 + textLength);
    line += ": ";
}

} // namespace

void WriteTemplateLine(std::string& line, const QZByteArray& buffer, std::size_t p, const BytePattern& pattern,
                       std::uint32_t loadBase)
{
    StartLine(line, p, pattern.maxTextLength);
    FillOperands(line, pattern, std::span(buffer).subspan(p, pattern.bytes.length), p, loadBase);
}

std::optional<std::string> MatchTemplate(const QZByteArray& buffer, std::size_t p, const BytePattern& pattern,
                                         std::uint32_t loadBase)
{
    if (!Matches(ReadWindow(buffer, p), pattern.bytes))
        return std::nullopt;
    std::string line;
    WriteTemplateLine(line, buffer, p, pattern, loadBase);
    return line;
}

std::string FallbackLine(std::size_t p, std::uint8_t byte)
{
    std::string line;
    StartLine(line, p, 2);
    AppendHex(line, byte, 2);
    return line;
}
