/*
 * Checks ReplaceAllIgnoringCase against a table of lines, each copied, rewritten in place and
 * compared with the expected text.
 */
#include "common/ascii_case.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace {

TEST(ReplaceAllIgnoringCase, FoldsAsciiLettersOnlyAndGoesLeftToRight)
{
    struct Case {
        std::string_view line, pattern, replacement, expected;
    };
    // "aaaa" with "aa" to "a" gives "aa", not "a": matches do not overlap and replaced text is not
    // searched again. "\xE9" does not match "\xC9", since only ASCII letters fold.
    const Case cases[] = {
        {"0100: IF NOT KEY GOTO 0x010D", " NOT", "", "0100: IF KEY GOTO 0x010D"},
        {"IF x if y If z", "IF ", "IF NOT ", "IF NOT x IF NOT y IF NOT z"},
        {"GOTO 0x0112 GOTO 0X0112", "0x0112", "Label0112", "GOTO Label0112 GOTO Label0112"},
        {"aaaa", "aa", "a", "aa"},
        {"CONTENTS contents", "CONTENTS", "HITBY", "HITBY HITBY"},
        {"\xE9t\xC9", "\xC9T\xC9", "X", "\xE9t\xC9"},
        {"", "x", "y", ""},
        {"IF KEY", "", "x", "IF KEY"},
        {"ababab", "ab", "abab", "abababababab"},
        {"xGOTO 0x12GOTO 0x12", "GOTO 0x12", "", "x"},
    };
    for (const Case& c : cases) {
        std::string line(c.line);
        ReplaceAllIgnoringCase(line, c.pattern, c.replacement);
        // The original line is printed with a failure to show which case failed.
        EXPECT_EQ(line, c.expected) << c.line;
    }
}

} // namespace
