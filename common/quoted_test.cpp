// Messages quote names and lines so that each stays one readable line.

#include "common/quoted.h"

#include <gtest/gtest.h>

TEST(Quoted, WritesWhatATerminalWouldActOnAsEscapes)
{
    // Each case pairs an input with its expected quoted form; in the Latin-1, overlong, surrogate
    // and cut-short rows every byte outside a valid UTF-8 character is escaped on its own.
    const struct {
        std::string_view text;
        std::string_view shown;
    } cases[] = {
        {"O.GAME.txt", "\"O.GAME.txt\""},
        {"two\nlines", "\"two\\nlines\""},
        {"tab\tcr\rbell\a", "\"tab\\tcr\\rbell\\x07\""},
        {"esc\x1B[2J", "\"esc\\x1B[2J\""},
        {"del\x7F", "\"del\\x7F\""},
        {"say \"hi\" \\", "\"say \\\"hi\\\" \\\\\""},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\""},
        {"latin1 \xA3 and \xE9t\xE9", "\"latin1 \\xA3 and \\xE9t\\xE9\""},
        {"overlong \xC0\xAF, surrogate \xED\xA0\x80", "\"overlong \\xC0\\xAF, surrogate \\xED\\xA0\\x80\""},
        {"cut short \xE2\x82", "\"cut short \\xE2\\x82\""},
        {std::string_view("nul\0byte", 8), "\"nul\\x00byte\""},
    };
    // Streaming c.text names the failing case.
    for (const auto& c : cases)
        EXPECT_EQ(Quoted(c.text), c.shown) << c.text;
}

TEST(QuotedLine, CutsALongLineAfterSixtyCharactersAndMarksTheCut)
{
    const std::string sixty(60, 'E');
    EXPECT_EQ(QuotedLine(sixty), "\"" + sixty + "\"");
    // 61 characters exceed QUOTED_LINE_LENGTH, so the 61st is dropped and the ellipsis marks the
    // cut.
    EXPECT_EQ(QuotedLine(sixty + "F"), "\"" + sixty + "…\"");
    // A million-character line still yields sixty characters.
    EXPECT_EQ(QuotedLine(std::string(1000000, 'E')), "\"" + sixty + "…\"");
    // Characters are counted, not bytes, and an escape is one character.
    std::string euros;
    for (int i = 0; i < 61; ++i)
        euros += "\xE2\x82\xAC";
    // Each euro sign is three bytes, so sixty characters are the first 180 bytes.
    EXPECT_EQ(QuotedLine(euros), "\"" + euros.substr(0, 180) + "…\"");
    // Sixty newlines become sixty two-byte escapes; the 61st is cut.
    EXPECT_EQ(QuotedLine(std::string(61, '\n')), "\"" + [] {
        std::string escapes;
        for (int i = 0; i < 60; ++i)
            escapes += "\\n";
        return escapes;
    }() + "…\"");
}
