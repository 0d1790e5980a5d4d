#include "decompiler/pattern_match.h"

#include <span>

#include "common/hex.h"
#include "decompiler/operand_format.h"

namespace {

constexpr int OFFSET_DIGITS = 4;
constexpr std::size_t TYPICAL_LINE_LENGTH = 48;

std::string LinePrefix(std::size_t p)
{
    std::string line;
    line.reserve(TYPICAL_LINE_LENGTH);
    AppendHex(line, static_cast<std::uint32_t>(p), OFFSET_DIGITS);
    line += ": ";
    return line;
}

} // namespace

bool TemplateMatches(const QZByteArray& buffer, std::size_t p, const BytePattern& pattern)
{
    if (p >= buffer.size() || buffer.size() - p < pattern.length)
        return false;
    for (std::size_t k = 0; k < pattern.length; ++k)
        if (pattern.isLiteral[k] && buffer[p + k] != pattern.literal[k])
            return false;
    return true;
}

std::string TemplateLine(const QZByteArray& buffer, std::size_t p, const BytePattern& pattern,
                         std::uint32_t loadBase)
{
    std::string line = LinePrefix(p);
    FillOperands(line, pattern, std::span(buffer).subspan(p, pattern.length), p, loadBase);
    return line;
}

std::optional<std::string> MatchTemplate(const QZByteArray& buffer, std::size_t p, const BytePattern& pattern,
                                         std::uint32_t loadBase)
{
    if (!TemplateMatches(buffer, p, pattern))
        return std::nullopt;
    return TemplateLine(buffer, p, pattern, loadBase);
}

std::string FallbackLine(std::size_t p, std::uint8_t byte)
{
    std::string line = LinePrefix(p);
    AppendHex(line, byte, 2);
    return line;
}
