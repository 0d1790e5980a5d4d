/*
 * Checks Detokenise on hand-built token files: the author line taken from the first sixteen bytes,
 * the body starting at the seventeenth, each byte class of the body, the order of the keyword
 * table, and the limit on section ends. Most tests are tables of cases run in a loop, with each
 * failure message naming its case.
 */
#include "tokens/detokenise.h"

#include <gtest/gtest.h>

#include "common/text_form.h"

namespace {

const std::string SEP = SEPARATOR_LINE;

// A token file whose author field is "Fred" and whose body is `body`.
QZByteArray FredFile(std::initializer_list<std::uint8_t> body)
{
    // The name ends at the 13, and the padding fills the sixteen-byte author field, so body bytes
    // start at index 16.
    QZByteArray file{'F', 'r', 'e', 'd', 13, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    file.insert(file.end(), body);
    return file;
}

struct AuthorCase {
    QZByteArray file;
    std::string authorLine;
};

TEST(Detokenise, ReadsTheAuthorFieldUpToCarriageReturnOrSixteenBytes)
{
    // The author line ends at the first 13 or after sixteen bytes; the cases also show
    // non-printable bytes being left out of the name without ending it.
    const AuthorCase cases[] = {
        {{}, "Author: "},
        {{'J', 'O'}, "Author: JO"},
        {{13, 'X', 'Y'}, "Author: "},
        {{'F', 'r', 'e', 'd', 13, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K'}, "Author: Fred"},
        {{'J', 'O', 128, 13, 'Z'}, "Author: JO"},
        {{'A', 9, 'B', 127, 'C', 200, 'D', 254, 0, 'E'}, "Author: ABCDE"},
        {{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P', 'Q', 13},
         "Author: ABCDEFGHIJKLMNOP"},
    };
    for (const AuthorCase& c : cases) {
        LineList lines = Detokenise(c.file);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0], c.authorLine);
        EXPECT_EQ(lines[1], SEP);
    }
}

TEST(Detokenise, FileOfSixteenBytesOrFewerHasAnEmptyBody)
{
    EXPECT_EQ(Detokenise(QZByteArray(16, 'x')), (LineList{"Author: xxxxxxxxxxxxxxxx", SEP}));
    EXPECT_EQ(Detokenise({'A', 'B', 13}), (LineList{"Author: AB", SEP}));
    EXPECT_EQ(Detokenise({}), (LineList{"Author: ", SEP}));
}

TEST(Detokenise, SeventeenthByteBeginsTheBodyEvenAfterAFullName)
{
    // Sixteen N's fill the field with no 13 in it, and Q is still read as the body.
    QZByteArray file(16, 'N');
    file.insert(file.end(), {'Q', 13});
    EXPECT_EQ(Detokenise(file), (LineList{"Author: NNNNNNNNNNNNNNNN", SEP, "Q"}));
}

struct BodyCase {
    const char* what;
    QZByteArray body;
    LineList lines; // after the author line and its separator
};

TEST(Detokenise, ExpandsEachByteClassOfTheBody)
{
    // Expected lines are those after the author line and its separator; the body follows Fred's
    // sixteen-byte header.
    const BodyCase cases[] = {
        {"keyword and space bytes", {'I', 'F', 201, 138, 200, 'X', 13}, {"IF NOTX"}},
        {"leading space byte", {205, 133, 13}, {"     IF"}},
        {"253 adds 53 spaces", {253, 13}, {std::string(53, ' ')}},
        {"open text carries over a section end", {'A', 'B', 254, 'C', 'D', 13}, {SEP, "ABCD"}},
        {"two empty lines", {13, 13}, {"", ""}},
        {"text after the last line end is dropped", {'A', 'B', 13, 'C', 'D'}, {"AB"}},
        {"bytes without meaning", {0, 12, 14, 31, 127, 172, 199, 255, 'Z', 13}, {"Z"}},
        {"class boundaries", {32, 126, 128, 171, 13}, {" ~NAMENORTHOF"}},
    };
    for (const BodyCase& c : cases) {
        LineList expected{"Author: Fred", SEP};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        QZByteArray file = FredFile({});
        file.insert(file.end(), c.body.begin(), c.body.end());
        EXPECT_EQ(Detokenise(file), expected) << c.what;
    }
}

TEST(Detokenise, KeywordBytesSpellTheirTable)
{
    QZByteArray file = FredFile({});
    // One line per keyword byte, 128 to 171, gives 44 body lines, 46 with the two header lines;
    // the spot checks pin the order of the table.
    for (int byte = 128; byte <= 171; ++byte)
        file.insert(file.end(), {static_cast<std::uint8_t>(byte), 13});
    LineList lines = Detokenise(file);
    ASSERT_EQ(lines.size(), 46u);
    EXPECT_EQ(lines[2], "NAME");
    EXPECT_EQ(lines[2 + 8], "ENDIF");
    EXPECT_EQ(lines[2 + 13], "END");
    EXPECT_EQ(lines[2 + 21], "One");
    EXPECT_EQ(lines[2 + 32], "Animate");
    EXPECT_EQ(lines[45], "NORTHOF");
}

TEST(Detokenise, StopsRightAfterTheThirtySecondSectionEnd)
{
    QZByteArray file = FredFile({});
    // Each repeat adds an L line and a separator line: 32 repeats make 64 body lines, and the 33rd
    // L is never read.
    for (int i = 0; i < 33; ++i)
        file.insert(file.end(), {'L', 13, 254});
    LineList lines = Detokenise(file);
    ASSERT_EQ(lines.size(), 2u + 64u);
    EXPECT_EQ(lines[lines.size() - 2], "L");
    EXPECT_EQ(lines.back(), SEP);
}

} // namespace
