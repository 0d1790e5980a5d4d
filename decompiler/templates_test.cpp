#include "decompiler/templates.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "common/hex.h"
#include "testing/seeded_random.h"

namespace {

constexpr std::uint32_t PLAIN = 0x5AC0;

// A malformed row of PATTERNS would stop every decompile at its first use.
TEST(ReadTemplate, ReadsEveryRowOfTheTable)
{
    for (std::size_t i = 0; i < PATTERNS.size(); ++i)
        EXPECT_NO_THROW(ReadTemplate(PATTERNS[i])) << "row " << i + 1 << ": " << PATTERNS[i].hex;
}

TEST(ReadTemplate, RefusesRowsThatCouldNotBeWrittenAsTheyRead)
{
    const TemplateRow refused[] = {
        {"A9##", "EFFECT(#xx)"},                        // a pair neither hex digits nor a slot
        {"A9xx20131C60", "EFFECT(#XX)"},                 // a reference differing in case only
        {"4Cyyxx", "GOTO $xx"},                         // half an address
        {"4Cyyxx", "GOTO $xx to $yy"},                  // an address's halves apart
        {"A9xx8533A9yy", "IF CHANCE(&yy&xx) OR &xx&yy"}, // a pair twice
        {"A9xxB0yy4Czzww", "IF %yy GOTO $ww$zz"},       // a branch target before an address
        {"A9xx", "SCORE 0x(#xx)"},                      // a literal holding 0x
        {"A9xx", "FP(#xx)"},                            // ... fp, in any case
        {"A0xx", "CREATE(curr,@xx)"},                   // ... the current place's word
        {"A9xx", "#xxX"},                               // a literal after an operand starting with x
    };
    for (const TemplateRow& row : refused)
        EXPECT_THROW(ReadTemplate(row), std::logic_error) << row.hex << " " << row.text;
}

// The code line that trying every template in table order gives at p, with
// the number of bytes it covers.
std::pair<std::string, std::size_t> LineTryingEveryTemplate(const QZByteArray& buffer, std::size_t p)
{
    const ByteWindow window = ReadWindow(buffer, p);
    const auto& templates = Templates();
    const auto t = std::ranges::find_if(templates, [&](const Template& t) { return Matches(window, t.hex); });
    if (t == templates.end())
        return {Hex(static_cast<std::uint32_t>(p), 4) + ": " + Hex(buffer[p], 2), 1};
    std::string line;
    WriteCodeLine(line, buffer, p, *t, PLAIN);
    return {line, t->hex.length};
}

// The index tries only the templates that can begin with the byte at p;
// trying all of them in table order must give the same lines.
TEST(AppendCodeLine, GivesWhatTryingEveryTemplateGives)
{
    // Bytes drawn mostly from the templates' own literals, so that long
    // templates match often and fail late.
    std::vector<std::uint8_t> alphabet;
    for (const Template& t : Templates())
        for (std::size_t k = 0; k < t.hex.length; ++k)
            if (!t.hex.isSlot[k])
                alphabet.push_back(t.hex.literal[k]);
    SeededRandom random(12345);
    for (int round = 0; round < 40; ++round) {
        QZByteArray buffer(1500);
        for (std::uint8_t& byte : buffer)
            byte = random.Percent(25) ? random.Byte() : alphabet[random.Below(alphabet.size())];
        for (std::size_t p = 0; p < buffer.size();) {
            LineList lines;
            const std::size_t covered = AppendCodeLine(buffer, p, PLAIN, lines).length;
            ASSERT_EQ(std::pair(lines.at(0), covered), LineTryingEveryTemplate(buffer, p)) << "round " << round;
            p += covered;
        }
    }
}

} // namespace
