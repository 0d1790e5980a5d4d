#include "decompiler/pattern_match.h"

#include <algorithm>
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

ByteWindow ReadWindow(const QZByteArray& buffer, std::size_t p)
{
    constexpr std::size_t WINDOW_BYTES = 8 * PATTERN_WORDS;
    ByteWindow window;
    window.available = p < buffer.size() ? std::min(buffer.size() - p, WINDOW_BYTES) : 0;
    std::array<std::uint8_t, WINDOW_BYTES> bytes{};
    if (window.available > 0)
        std::copy_n(buffer.data() + p, window.available, bytes.data());
    // Word by word, the last byte first, which the compiler turns into one
    // load per word where it can.
    for (std::size_t w = 0; w < PATTERN_WORDS; ++w) {
        std::uint64_t word = 0;
        for (std::size_t k = 8; k-- > 0;)
            word = word << 8 | bytes[8 * w + k];
        window.words[w] = word;
    }
    return window;
}

void WriteTemplateLine(std::string& line, const QZByteArray& buffer, std::size_t p, const BytePattern& pattern,
                       std::uint32_t loadBase)
{
    StartLine(line, p, pattern.maxTextLength);
    FillOperands(line, pattern, std::span(buffer).subspan(p, pattern.length), p, loadBase);
}

std::optional<std::string> MatchTemplate(const QZByteArray& buffer, std::size_t p, const BytePattern& pattern,
                                         std::uint32_t loadBase)
{
    if (!WindowMatches(ReadWindow(buffer, p), pattern))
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
