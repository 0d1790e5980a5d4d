#include "decompiler/byte_pattern.h"

#include <stdexcept>

#include <gtest/gtest.h>

namespace {

// A malformed row of PATTERNS would stop every decompile at its first use.
TEST(CompilePattern, CompilesEveryRowOfTheTable)
{
    for (std::size_t i = 0; i < PATTERNS.size(); ++i)
        EXPECT_NO_THROW(CompilePattern(PATTERNS[i])) << "row " << i + 1 << ": " << PATTERNS[i].hex;
}

TEST(CompilePattern, RefusesRowsThatCouldNotBeWrittenAsTheyRead)
{
    const PatternEntry refused[] = {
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
        {"A9xxA2yyA0zz", "#xx,#yy,#zz,#xx,#yy,#zz"},    // more pieces than a pattern holds
    };
    for (const PatternEntry& entry : refused)
        EXPECT_THROW(CompilePattern(entry), std::logic_error) << entry.hex << " " << entry.text;
}

} // namespace
