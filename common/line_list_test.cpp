/*
 * Checks that SplitLines ends a line at LF, CR LF or a lone CR, that JoinLines ends every line
 * with one LF, and that WriteJoinedLines hands over that joined text in pieces of whole lines.
 */
#include "common/line_list.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    const char* text;
    LineList lines;
};

TEST(SplitLines, EndsALineAtLineFeedCarriageReturnOrBoth)
{
    // A final line end starts no further line, so "\n" gives one empty line and "" gives none.
    const SplitCase cases[] = {
        {"", {}},
        {"\n", {""}},
        {"A", {"A"}},
        {"A\n", {"A"}},
        {"A\nB", {"A", "B"}},
        {"A\n\nB\n", {"A", "", "B"}},
        {"A\r\nB\r\n", {"A", "B"}},
        {"\r\n\r\n", {"", ""}},
        {"A\r", {"A"}},
        {"A\rB\n", {"A", "B"}},
        {"A\r\rB", {"A", "", "B"}},
        {"A\r\r\n", {"A", ""}},    // CR, then CR LF: two line ends
        {"A\n\rB", {"A", "", "B"}}, // LF, then CR: two line ends
        {"\r", {""}},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(SplitLines(c.text), c.lines) << '"' << c.text << '"';
}

TEST(JoinLines, EndsEveryLineWithOneLineFeed)
{
    EXPECT_EQ(JoinLines({"A", "B"}), "A\nB\n");
    EXPECT_EQ(JoinLines({""}), "\n");
    EXPECT_EQ(JoinLines({}), "");
    // A byte above 0x7F comes back unchanged, since lines are bytes and never pass through a
    // locale.
    EXPECT_EQ(SplitLines(JoinLines({"x", "", "\xA3"})), (LineList{"x", "", "\xA3"}));
}

TEST(WriteJoinedLines, GivesTheJoinedTextInPiecesOfWholeLines)
{
    const LineList lines = {"AB", "", "CDE", "F", std::string(9, 'x'), "G"};
    // With size 1 each piece holds one line; the 9-byte line passes 4 and 6, so it goes out alone.
    for (const std::size_t pieceSize : {1, 4, 6, 100}) {
        std::string written;
        WriteJoinedLines(lines, pieceSize, [&](std::string_view piece) {
            EXPECT_TRUE(piece.ends_with('\n'));
            // A piece may pass pieceSize only when it holds a single line.
            EXPECT_TRUE(piece.size() <= pieceSize || SplitLines(piece).size() == 1) << piece;
            written += piece;
        });
        EXPECT_EQ(written, JoinLines(lines)) << "pieces of " << pieceSize;
    }
    // An empty list hands over no piece at all.
    WriteJoinedLines({}, 8, [](std::string_view piece) { ADD_FAILURE() << "wrote \"" << piece << '"'; });
}

} // namespace
