#include "decompiler/pattern_match.h"

#include <algorithm>
#include <span>

#include "common/hex.h"
#include "decompiler/operand_format.h"

namespace {

// Room for the whole line at once, sized by the offset's digits as written:
// a line that fits in the string itself needs no allocation at all.
std::string LinePrefix(std::size_t p, std::size_t textLength)
{
    std::string line;
    AppendHex(line, static_cast<std::uint32_t>(p), OFFSET_DIGITS);
    line.reserve(line.size() + 2 + textLength);
    line += ": ";
    return line;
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

std::string TemplateLine(const QZByteArray& buffer, std::size_t p, const BytePattern& pattern,
                         std::uint32_t loadBase)
{
    std::string line = LinePrefix(p, pattern.maxTextLength);
    FillOperands(line, pattern, std::span(buffer).subspan(p, pattern.length), p, loadBase);
    return line;
}

std::optional<std::string> MatchTemplate(const QZByteArray& buffer, std::size_t p, const BytePattern& pattern,
                                         std::uint32_t loadBase)
{
    if (!WindowMatches(ReadWindow(buffer, p), pattern))
        return std::nullopt;
    return TemplateLine(buffer, p, pattern, loadBase);
}

std::string FallbackLine(std::size_t p, std::uint8_t byte)
{
    std::string line = LinePrefix(p, 2);
    AppendHex(line, byte, 2);
    return line;
}
