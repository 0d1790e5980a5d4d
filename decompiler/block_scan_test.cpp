/*
 * Tests ScanCodeBlock on small hand-built files and on random ones. Code sits at file offset 0xF0
 * after a zero header and is read with load base 0x5AC0, so address 0x5BB0 is offset 0x00F0. Other
 * tests check offsets past 0xFFFF, and check that indexed lookup agrees with trying every
 * template.
 */
#include "decompiler/block_scan.h"

#include <vector>

#include <gtest/gtest.h>

#include "decompiler/byte_pattern.h"
#include "decompiler/pattern_match.h"
#include "decompiler/text_budget.h"
#include "testing/test_object_file.h"

namespace {

constexpr std::uint32_t PLAIN = 0x5AC0;
// This is the offset a zero hits address gives, 0 minus the load base. The scan never reaches it,
// so no DEFINE HITS line appears.
constexpr std::int64_t NO_HITS = -static_cast<std::int64_t>(PLAIN);

struct ScanCase {
    const char* name;
    std::vector<std::uint8_t> code; // placed at 0xF0; the buffer ends after it
    CodeBlock block;
    LineList lines;
};

LineList Scan(const ScanCase& c)
{
    QZByteArray buffer(0xF0, 0);
    buffer.insert(buffer.end(), c.code.begin(), c.code.end());
    LineList lines;
    std::size_t cost = 0;
    ScanCodeBlock(buffer, PLAIN, c.block, lines, cost);
    // The running cost must equal the cost of the finished lines, so no line is left uncounted or
    // counted twice.
    EXPECT_EQ(cost, TextCost(lines)) << "every line appended is counted";
    return lines;
}

TEST(ScanCodeBlock, GivesOneLinePerStatementOrUnmatchedByte)
{
    // The JSR operand 0x6000 less 0x5AC0 gives GOTO 0x0540. A branch counts from the byte after
    // its statement: 0xF4 + 2 = 0xF6, and 0xF8 - 6 = 0xF2. An end of 0xEF below the start of 0xF0
    // gives no lines.
    const ScanCase cases[] = {
        {"statements, an unknown command, a fallback byte and a jump",
         {0x20, 0xEA, 0x17, 0xA0, 0x42, 0xEA, 0x60, 0x4C, 0xB0, 0x5B},
         {BlockKind::Action, 0xF0, 0xF9, NO_HITS},
         {"00F0: LOOK(F)", "00F3: UNKNOWN COMMAND", "00F5: EA", "00F6: END", "00F7: GOTO 0x00F0"}},
        {"the longer template wins, and the short one covers two bytes",
         {0xA5, 0x49, 0xD0, 0x02, 0xA5, 0x49, 0xF0, 0xFA, 0xA5, 0x49, 0x60, 0xA5, 0x1D},
         {BlockKind::Hits, 0xF0, 0xFC, 0xF0},
         {"00F0: IF NOT HITBY(Character0) GOTO 0x00F6", "00F4: IF HITBY(Character0) GOTO 0x00F2",
          "00F8: IF HITBY", "00FA: END", "00FB: UNKNOWN COMMAND"}},
        {"a call that no template names is a GOTO; a run of unknown bytes gives a line each",
         {0x20, 0x00, 0x60, 0xFF, 0xFF, 0x02},
         {BlockKind::Action, 0xF0, 0xF5, NO_HITS},
         {"00F0: GOTO 0x0540", "00F3: FF", "00F4: FF", "00F5: 02"}},
        {"a template beginning inside the block is taken whole",
         {0xEA, 0xA9, 0x03, 0x20, 0x37, 0x1B, 0x60},
         {BlockKind::Action, 0xF0, 0xF1, NO_HITS},
         {"00F0: EA", "00F1: SCORE(3)"}},
        {"one cut off by the end of the file gives fallback lines",
         {0xEA, 0xA9, 0x03, 0x20, 0x37},
         {BlockKind::Action, 0xF0, 0xF4, NO_HITS},
         {"00F0: EA", "00F1: A9", "00F2: 03", "00F3: 20", "00F4: 37"}},
        {"DEFINE HITS before the statement at the type's own hits offset",
         {0x60, 0xE6, 0x10, 0x60},
         {BlockKind::Action, 0xF0, 0xF3, 0xF1},
         {"00F0: END", "DEFINE HITS", "00F1: KILLGORVIN", "00F3: END"}},
        {"none when a template covers that offset without starting there",
         {0x60, 0xE6, 0x10, 0x60},
         {BlockKind::Action, 0xF0, 0xF3, 0xF2},
         {"00F0: END", "00F1: KILLGORVIN", "00F3: END"}},
        {"nor inside a hits block",
         {0x60, 0xE6, 0x10},
         {BlockKind::Hits, 0xF0, 0xF2, 0xF0},
         {"00F0: END", "00F1: KILLGORVIN"}},
        {"an empty block gives no lines",
         {0x60},
         {BlockKind::Action, 0xF0, 0xEF, 0xF0},
         {}},
        {"a block reaching past the buffer stops at its end",
         {0x60, 0x60},
         {BlockKind::Action, 0xF0, 0x200, NO_HITS},
         {"00F0: END", "00F1: END"}},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSameLines(Scan(c), c.lines);
    }
}

TEST(ScanCodeBlock, WritesOffsetsBeyondFourDigitsInFull)
{
    // 0x10003 zero bytes plus one pushed byte give exactly the four bytes the statement needs; its
    // target, 0x10014, is 0x10 past the statement's end.
    QZByteArray buffer(0x10003, 0);
    buffer[0x10000] = 0xB1;
    buffer[0x10001] = 0x58;
    buffer[0x10002] = 0x30;
    buffer.push_back(0x10);
    LineList lines;
    std::size_t cost = 0;
    ScanCodeBlock(buffer, PLAIN, {BlockKind::Hits, 0x10000, 0x10003, 0x10000}, lines, cost);
    ExpectSameLines(lines, {"10000: IF MOVING GOTO 0x10014"});
}

// The scan tries only the templates that can match the first byte; trying
// all of them in table order must give the same lines.
LineList ScanTryingEveryTemplate(const QZByteArray& buffer, std::uint32_t loadBase)
{
    LineList lines;
    // This uses the scan's step rule: a match advances by its template length, and a miss advances
    // one byte with a fallback line.
    for (std::size_t p = 0; p < buffer.size();) {
        std::size_t step = 1;
        std::optional<std::string> line;
        for (const BytePattern& pattern : CompiledPatterns().patterns)
            if ((line = MatchTemplate(buffer, p, pattern, loadBase))) {
                step = pattern.bytes.length;
                break;
            }
        lines.push_back(line ? *line : FallbackLine(p, buffer[p]));
        p += step;
    }
    return lines;
}

TEST(ScanCodeBlock, FindsTheSameTemplatesAsTryingTheWholeTable)
{
    // Bytes drawn mostly from the templates' own literals, so that long
    // templates match often and fail late.
    std::vector<std::uint8_t> alphabet;
    // Takes every fixed byte of every template, with repeats, so common literals are drawn more
    // often.
    for (const BytePattern& pattern : CompiledPatterns().patterns)
        for (std::size_t k = 0; k < pattern.bytes.length; ++k)
            if (!pattern.bytes.isSlot[k])
                alphabet.push_back(pattern.bytes.literal[k]);
    std::uint32_t state = 12345;
    // A fixed linear congruential step keeps rounds repeatable; the comma expression updates the
    // state, then returns its upper bits.
    const auto next = [&state] { return state = state * 1103515245u + 12345u, state >> 8; };

    for (int round = 0; round < 40; ++round) {
        QZByteArray buffer(1500);
        for (std::uint8_t& byte : buffer)
            byte = next() % 4 == 0 ? static_cast<std::uint8_t>(next()) : alphabet[next() % alphabet.size()];
        LineList lines;
        std::size_t cost = 0;
        // A single hits block over the whole buffer, so no heading line enters the comparison.
        ScanCodeBlock(buffer, PLAIN, {BlockKind::Hits, 0, static_cast<std::int64_t>(buffer.size()) - 1, 0}, lines, cost);
        ExpectSameLines(lines, ScanTryingEveryTemplate(buffer, PLAIN));
    }
}

} // namespace
