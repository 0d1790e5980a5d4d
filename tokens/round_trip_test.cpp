/*
 * Checks over 500 seeded trials that packing, expanding and packing again gives the first file
 * plus extra ending pairs. TextGenerator builds line lists with separators only from the third
 * line on, and the test counts them to work out how many closing pairs come back as text.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "common/text_form.h"
#include "testing/seeded_random.h"
#include "tokens/detokenise.h"
#include "tokens/tokenise.h"
#include "tokens/tokens.h"

namespace {

// Random text in the form the tokeniser packs losslessly: printable lines,
// some of them separators, keywords and leading spaces among them.
class TextGenerator {
public:
    explicit TextGenerator(unsigned seed) : random_(seed) {}

    LineList Lines(int separators)
    {
        LineList lines{Pick(3) == 0 ? RandomLine() : "Author: " + Word(Pick(20)), RandomLine()};
        const int textLines = Pick(40);
        for (int i = 0; i < textLines; ++i)
            lines.push_back(RandomLine());
        for (int i = 0; i < separators; ++i)
            lines.insert(lines.begin() + 2 + Pick(static_cast<int>(lines.size()) - 2), SEPARATOR_LINE);
        return lines;
    }

private:
    // From 0 to `bound`, both included.
    int Pick(int bound) { return static_cast<int>(random_.Below(static_cast<std::size_t>(bound) + 1)); }

    std::string Word(int length)
    {
        std::string word;
        for (int i = 0; i < length; ++i)
            word += static_cast<char>(32 + Pick(94));
        return word;
    }

    std::string RandomLine()
    {
        // One line in five gets up to 120 leading spaces, enough for runs split over several space
        // bytes.
        std::string line(Pick(4) == 0 ? Pick(120) : Pick(6), ' ');
        const int parts = Pick(6);
        for (int i = 0; i < parts; ++i)
            line += Pick(1) ? std::string(TOKENS[Pick(TOKEN_COUNT - 1)]) : Word(Pick(8));
        return line;
    }

    SeededRandom random_;
};

int SeparatorsFromThirdLine(const LineList& lines)
{
    return static_cast<int>(std::count_if(lines.begin() + 2, lines.end(), IsSeparatorLine));
}

TEST(TokenRoundTrip, PackingExpandedTextGivesTheSameBytesAndFurtherEndingPairs)
{
    TextGenerator generator(20261217);
    for (int trial = 0; trial < 500; ++trial) {
        LineList text = generator.Lines(trial % 32);
        const int separators = SeparatorsFromThirdLine(text);
        ASSERT_LT(separators, 32);

        QZByteArray first = Tokenise(text);
        QZByteArray second = Tokenise(Detokenise(first));

        QZByteArray expected = first;
        // Each of the 16 empty closing sections counts toward the 32 a reader keeps, so at most 32
        // minus the separators return as lines; with 20 separators, 12 extra pairs are expected.
        for (int i = 0; i < std::min(16, 32 - separators); ++i)
            expected.insert(expected.end(), {13, 254});
        ASSERT_EQ(second, expected) << "trial " << trial;
    }
}

} // namespace
