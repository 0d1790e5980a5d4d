/*
 * Checks Tokenise's exact bytes: the author field, how single body lines pack, that separator
 * lookalikes stay text and that the second line is ignored. The helpers split each file into its
 * 16-byte author field, its body and its 32-byte ending, and Body also checks the ending.
 */
#include "tokens/tokenise.h"

#include <gtest/gtest.h>

#include "common/text_form.h"

namespace {

const std::string SEP = SEPARATOR_LINE;

QZByteArray Ending()
{
    QZByteArray ending;
    for (int i = 0; i < 16; ++i)
        ending.insert(ending.end(), {13, 254});
    return ending;
}

// The bytes between the 16-byte author field and the 32-byte ending.
QZByteArray Body(const QZByteArray& file)
{
    const QZByteArray ending = Ending();
    // 16 field bytes plus 32 ending bytes, so even a file with no body reaches this size.
    EXPECT_GE(file.size(), 48u);
    EXPECT_TRUE(std::equal(ending.begin(), ending.end(), file.end() - 32));
    return QZByteArray(file.begin() + 16, file.end() - 32);
}

QZByteArray AuthorField(const QZByteArray& file)
{
    return QZByteArray(file.begin(), file.begin() + 16);
}

// The carriage return fits only after names shorter than 16 bytes: "ABCDEFGHIJKLMNO" takes 15
// bytes plus 13, while a 16-byte name fills the field with no 13.
QZByteArray Field(std::string_view name)
{
    QZByteArray field(name.begin(), name.end());
    if (field.size() < 16)
        field.push_back(13);
    field.resize(16, 0);
    return field;
}

TEST(Tokenise, PacksAuthorLineAndOneLine)
{
    // "IF X" packs as 133 (128 + 5 for "IF"), a literal space, 'X' and the line end 13.
    QZByteArray expected{'F', 'r', 'e', 'd', 13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 133, 32, 88, 13};
    QZByteArray ending = Ending();
    expected.insert(expected.end(), ending.begin(), ending.end());
    EXPECT_EQ(Tokenise({"Author: Fred", SEP, "IF X"}), expected);
}

struct AuthorCase {
    LineList lines;
    QZByteArray field;
};

TEST(Tokenise, TakesTheAuthorNameFromTheFirstLine)
{
    const AuthorCase cases[] = {
        {{"Author: Fred"}, Field("Fred")},
        {{"Author: "}, Field("")},
        {{"Author: X"}, Field("X")},                    // a one-character name is kept
        {{"author: Fred", SEP, "A"}, Field("")},         // not an author line, and not packed either
        {{"Author:Fred"}, Field("red")},                 // the name starts at the ninth character
        {{"Author: ABCDEFGHIJKLMNO"}, Field("ABCDEFGHIJKLMNO")},
        {{"Author: ABCDEFGHIJKLMNOPQRST"}, Field("ABCDEFGHIJKLMNOP")},
        {{"Author: \xC2\xA3"}, Field("\xC2\xA3")},    // copied unfiltered
        {{}, Field("")},
    };
    for (const AuthorCase& c : cases) {
        QZByteArray file = Tokenise(c.lines);
        EXPECT_EQ(AuthorField(file), c.field) << (c.lines.empty() ? "(no lines)" : c.lines[0]);
        // Only the case with three lines has a body: "A" packs as 'A', 13, giving 16 + 2 + 32 = 50
        // bytes.
        EXPECT_EQ(file.size(), c.lines.size() == 3 ? 50u : 48u);
    }
}

struct LineCase {
    std::string line;
    QZByteArray body;
};

TEST(Tokenise, PacksEachLine)
{
    // "FRIEND" keeps "FRI" and packs "END" as 141; "ENDIF" matches as 136 before "END" can; a tab
    // is no leading space and is dropped; inner spaces stay literal 32s; 54 spaces split into 253
    // then 201.
    const LineCase cases[] = {
        {"FRIEND", {'F', 'R', 'I', 141, 13}},
        {"ENDIF", {136, 13}},
        {"if x", {'i', 'f', ' ', 'x', 13}},
        {"MOVE (1)", {'M', 'O', 'V', 'E', ' ', '(', '1', ')', 13}},
        {"   GOTO 5", {203, 137, 32, '5', 13}},
        {"        ", {208, 13}},
        {"", {13}},
        {SEP, {254}},
        {"\tIF", {133, 13}},
        {"IF  NOT", {133, 32, 32, 138, 13}},
        {"\xC2\xA3" "5", {'5', 13}},
        {"KEYKILLGORVINOne", {148, 139, 149, 13}},
        {"CONTENTSEND(", {159, 141, '(', 13}},
        {std::string(53, ' ') + "X", {253, 'X', 13}},
        {std::string(54, ' ') + "X", {253, 201, 'X', 13}},
        {std::string(106, ' '), {253, 253, 13}},
    };
    for (const LineCase& c : cases)
        EXPECT_EQ(Body(Tokenise({"Author: ", SEP, c.line})), c.body) << '"' << c.line << '"';
}

TEST(Tokenise, SeparatorLookalikesAreTextLines)
{
    QZByteArray dashes41(41, '-');
    dashes41.push_back(13);
    EXPECT_EQ(Body(Tokenise({"Author: ", SEP, std::string(41, '-')})), dashes41);

    // A leading space makes the separator text, so it packs as a space byte followed by its
    // dashes.
    QZByteArray spaced{201};
    spaced.insert(spaced.end(), 40, '-');
    spaced.push_back(13);
    EXPECT_EQ(Body(Tokenise({"Author: ", SEP, " " + SEP})), spaced);
}

TEST(Tokenise, IgnoresTheSecondLine)
{
    // The second line is skipped even when it holds a keyword.
    EXPECT_EQ(Tokenise({"Author: A", "IF", "B"}), Tokenise({"Author: A", SEP, "B"}));
}

} // namespace
