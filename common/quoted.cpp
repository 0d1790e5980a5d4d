#include "common/quoted.h"

#include <cstdint>

#include "common/hex.h"

namespace {

// The length of the UTF-8 character that begins at text[i], or 0 where the
// bytes there are none (a stray continuation byte, an overlong form, a
// surrogate, a character past U+10FFFF, a sequence cut short).
std::size_t CharacterLength(std::string_view text, std::size_t i)
{
    const auto byte = [&text](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    const std::uint8_t lead = byte(i);
    if (lead < 0x80)
        return 1;
    // The range of the second byte, which rules out the overlong forms,
    // the surrogates and what lies past U+10FFFF.
    std::size_t length = 0;
    std::uint8_t low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else
        return 0;
    if (i + length > text.size() || byte(i + 1) < low || byte(i + 1) > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
            return 0;
    return length;
}

void AppendEscaped(std::string& out, char c)
{
    switch (c) {
    case '\n':
        out += "\\n";
        return;
    case '\t':
        out += "\\t";
        return;
    case '\r':
        out += "\\r";
        return;
    case '\\':
    case '"':
        out.push_back('\\');
        out.push_back(c);
        return;
    default:
        out += "\\x";
        AppendHex(out, static_cast<std::uint8_t>(c), 2);
    }
}

// The first `most` characters of the text, escaped; `cut` tells whether
// there were more.
std::string EscapedStart(std::string_view text, std::size_t most, bool& cut)
{
    std::string out;
    std::size_t characters = 0;
    std::size_t i = 0;
    for (; i < text.size() && characters < most; ++characters) {
        const std::size_t length = CharacterLength(text, i);
        const auto byte = static_cast<std::uint8_t>(text[i]);
        if (length == 0 || byte < 0x20 || byte == 0x7F || text[i] == '\\' || text[i] == '"') {
            AppendEscaped(out, text[i]);
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    cut = i < text.size();
    return out;
}

} // namespace

std::string Escaped(std::string_view text)
{
    bool cut = false;
    return EscapedStart(text, text.size(), cut);
}

std::string Quoted(std::string_view text)
{
    std::string quoted(1, '"');
    quoted.append(Escaped(text)).push_back('"');
    return quoted;
}

std::string QuotedLine(std::string_view line)
{
    bool cut = false;
    std::string quoted(1, '"');
    quoted.append(EscapedStart(line, QUOTED_LINE_LENGTH, cut));
    if (cut)
        quoted.append("…");
    quoted.push_back('"');
    return quoted;
}
