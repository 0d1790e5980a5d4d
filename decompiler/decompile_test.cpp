#include "decompiler/decompile.h"

#include <functional>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "common/hex.h"
#include "common/object_layout.h"
#include "decompiler/text_budget.h"
#include "decompiler/tidy/tidy_lines.h"
#include "testing/sample_object_file.h"
#include "testing/test_object_file.h"

namespace {

constexpr std::uint32_t PLAIN = 0x5AC0;
constexpr std::uint32_t E = 0x4990;
constexpr std::int64_t NO_HITS = -static_cast<std::int64_t>(PLAIN);

// Types from `first` to 31 with no flags and no code.
LineList EmptyTypes(int first)
{
    LineList lines;
    for (int t = first; t < 32; ++t)
        AppendLines(lines, TypeLines(t));
    return lines;
}

// Type 0 has an action routine at 0xF0 whose hits routine follows at 0x108;
// type 1's action routine runs from 0x110 to the end of the file.
TEST(Decompile, WritesHeaderLinesAndEveryBlockOfAFile)
{
    TestObjectFile file(0x180);
    file.Author("ABC\rjunk")
        .Action(0, PLAIN + 0xF0)
        .Hits(0, PLAIN + 0x108)
        .Action(1, PLAIN + 0x110)
        .Code(0xF0, {0x20, 0xEA, 0x17, 0xA0, 0x42, 0xEA, 0x60, 0x4C, 0xB0, 0x5B})
        .Code(0xFA, {0xA9, 0x0B, 0x20, 0xAE, 0x19})
        .Code(0xFF, {0xA5, 0x49, 0xD0, 0x03, 0xA5, 0x49, 0xE6, 0x10, 0x60})
        .Code(0x108, {0xA9, 0x09, 0x85, 0x69, 0xB1, 0x58, 0x10, 0xF8})
        .Code(0x110, {0xA9, 0x00, 0x85, 0x33, 0xA9, 0x40, 0x85, 0x34, 0x20, 0x43, 0x1D, 0xB0, 0x00})
        .Code(0x11D, {0xA0, 0x20, 0xA9, 0x05, 0x20, 0xEB, 0x19, 0x4C, 0x00, 0x10});

    LineList expected = {"Author: ABC"};
    AppendLines(expected, TypeLines(0));
    AppendLines(expected, {
        "DEFINE ACTION",
        "00F0: LOOK(F)",
        "00F3: UNKNOWN COMMAND",
        "00F5: EA",
        "00F6: END",
        "00F7: GOTO 0x00F0",
        "00FA: MOVE(N)",
        "00FF: IF NOT HITBY(Character0) GOTO 0x0106",
        "0103: IF HITBY",
        "0105: KILLGORVIN",
        "0107: END",
        "DEFINE HITS",
        "0108: FLASH(RED)",
        "010C: IF NOT MOVING GOTO 0x0108",
    });
    AppendLines(expected, TypeLines(1));
    AppendLines(expected, {
        "DEFINE ACTION",
        "0110: IF NOT CHANCE(50%) GOTO 0x011D",
        "011D: CREATE(Character5,S)",
        "0124: GOTO 0xFFFFB540",
    });
    for (std::uint32_t offset = 0x127; offset < 0x180; ++offset)
        expected.push_back(Hex(offset, 4) + ": 00");
    AppendLines(expected, EmptyTypes(2));

    ExpectSameLines(Decompile(file.Bytes(), false, false), expected);

    // Line for line, what the scan read: a heading or a flag is no code.
    const DirectText direct = DecompileDirect(file.Bytes(), false);
    ExpectSameLines(direct.lines, expected);
    ASSERT_EQ(direct.code.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ScannedCode& code = direct.code[i];
        if (i == 0 || expected[i].find(": ") == std::string::npos) {
            EXPECT_EQ(code.row, ScannedCode::NOT_CODE) << expected[i];
            continue;
        }
        EXPECT_EQ(Hex(code.offset, 4), expected[i].substr(0, 4));
        const std::size_t next = i + 1 < expected.size() && direct.code[i + 1].row != ScannedCode::NOT_CODE
                                     ? direct.code[i + 1].offset
                                     : code.End();
        EXPECT_EQ(code.End(), next) << expected[i];
    }
    EXPECT_EQ(direct.code[7].row, ScannedCode::FALLBACK) << expected[7];
    EXPECT_EQ(PATTERNS.at(direct.code[6].row).text, "UNKNOWN COMMAND") << expected[6];
}

TEST(Decompile, TakesTheLoadBaseFromTheEdition)
{
    TestObjectFile file(0xF3);
    file.Action(0, E + 0xF0).Code(0xF0, {0x4C, 0x80, 0x4A});

    LineList eLines = {"Author: "};
    AppendLines(eLines, TypeLines(0));
    AppendLines(eLines, {"DEFINE ACTION", "00F0: GOTO 0x00F0"});
    AppendLines(eLines, EmptyTypes(1));
    ExpectSameLines(Decompile(file.Bytes(), true, false), eLines);

    // In the plain edition the same address lies below the code area.
    LineList plainLines = {"Author: "};
    AppendLines(plainLines, EmptyTypes(0));
    ExpectSameLines(Decompile(file.Bytes(), false, false), plainLines);
}

TEST(Decompile, KeepsThePrintableBytesOfTheAuthorField)
{
    const struct {
        std::string_view field;
        std::string line;
    } cases[] = {
        {"ABC\rjunk", "Author: ABC"},
        {"ABCDEFGHIJKLMNOPQ", "Author: ABCDEFGHIJKLMNOP"}, // sixteen bytes, no carriage return
        {"\rABC", "Author: "},
        {std::string_view("A\tB\x7F" "C\xC2\xA3" "D\0E\r", 11), "Author: ABCDE"},
    };
    for (const auto& c : cases) {
        TestObjectFile file(0xF0);
        file.Author(c.field);
        EXPECT_EQ(Decompile(file.Bytes(), false, false).front(), c.line) << c.field;
    }
}

TEST(Decompile, InterleavesTheFlagLinesByBit)
{
    const struct {
        std::uint8_t first, second, user;
        LineList flags;
    } cases[] = {
        {0x40, 0x81, 0x01, {"Transport", "UserFlag0", "Gorvin", "Solid"}},
        {0xFF, 0x00, 0x00, {"invalid0", "invalid1", "One", "Two", "Four", "invalid5", "Gorvin", "Animate"}},
        {0x00, 0xFF, 0x00, {"Transport", "Squash", "Cycle", "Under", "VPush", "HPush", "Deadly", "Solid"}},
        {0x00, 0x00, 0x84, {"UserFlag2", "UserFlag7"}},
        {0x01, 0x01, 0x01, {"invalid0", "Transport", "UserFlag0"}},
    };
    for (const auto& c : cases) {
        TestObjectFile file(0xF0);
        file.Flags(31, c.first, c.second, c.user);
        const LineList lines = Decompile(file.Bytes(), false, false);
        LineList expected = TypeLines(31);
        AppendLines(expected, c.flags);
        ExpectSameLines(LineList(lines.end() - static_cast<std::ptrdiff_t>(expected.size()), lines.end()), expected);
        EXPECT_EQ(lines.size(), 1 + 32 * 3 + c.flags.size());
    }
}

// No byte past the end is read: missing header bytes count as 0, and a block
// is cut at the last byte of the file.
TEST(Decompile, ReadsShortFilesAsFarAsTheyGo)
{
    LineList onlyHeaders = {"Author: "};
    AppendLines(onlyHeaders, EmptyTypes(0));
    ExpectSameLines(Decompile({}, false, false), onlyHeaders);
    ExpectSameLines(Decompile({}, true, false), onlyHeaders);

    // The action address is whole, the code area missing: a heading, no code.
    TestObjectFile shortHeader(0xF0);
    shortHeader.Author("Al\r").Action(0, PLAIN + 0xF0).Hits(0, PLAIN + 0x100).CutTo(0x60);
    LineList expected = {"Author: Al"};
    AppendLines(expected, TypeLines(0));
    expected.push_back("DEFINE ACTION");
    AppendLines(expected, EmptyTypes(1));
    ExpectSameLines(Decompile(shortHeader.Bytes(), false, false), expected);

    // Only the low byte of the action address is there: the address is below
    // the code area.
    TestObjectFile lowByteOnly(0xF0);
    lowByteOnly.Author("Al\r").Action(0, PLAIN + 0xF0).CutTo(0x11);
    expected = {"Author: Al"};
    AppendLines(expected, EmptyTypes(0));
    ExpectSameLines(Decompile(lowByteOnly.Bytes(), false, false), expected);

    // A block past the end of the file keeps its heading; one that runs past
    // it stops at its last byte, where a template cut off gives fallback lines.
    TestObjectFile pastTheEnd(0xF5);
    pastTheEnd.Action(0, PLAIN + 0xF0).Action(1, PLAIN + 0x300).Code(0xF0, {0x60, 0x60, 0x60, 0x20, 0xEA});
    expected = {"Author: "};
    AppendLines(expected, TypeLines(0));
    AppendLines(expected, {"DEFINE ACTION", "00F0: END", "00F1: END", "00F2: END", "00F3: 20", "00F4: EA"});
    AppendLines(expected, TypeLines(1));
    expected.push_back("DEFINE ACTION");
    AppendLines(expected, EmptyTypes(2));
    ExpectSameLines(Decompile(pastTheEnd.Bytes(), false, false), expected);
}

TEST(Decompile, LeavesTheCallersBufferUnchanged)
{
    TestObjectFile file(0x100);
    file.Action(0, PLAIN + 0xF0).Code(0xF0, {0x20, 0xCB, 0x18, 0xF0, 0x02, 0xE6, 0x10, 0x60});
    const QZByteArray before = file.Bytes();
    Decompile(file.Bytes(), false, true);
    EXPECT_EQ(file.Bytes(), before);
}

CodeBlock Action(std::int64_t start, std::int64_t end, std::int64_t ownHits = NO_HITS)
{
    return {BlockKind::Action, start, end, ownHits};
}

CodeBlock Hits(std::int64_t start, std::int64_t end)
{
    return {BlockKind::Hits, start, end, start};
}

struct BlockCase {
    const char* name;
    std::function<void(TestObjectFile&)> header;
    int t;
    std::optional<CodeBlock> block;
};

TEST(FindCodeBlock, CutsTheCodeAreaByTheHeaderAddresses)
{
    const auto example = [](TestObjectFile& f) {
        f.Action(0, PLAIN + 0xF0).Hits(0, PLAIN + 0x108).Action(1, PLAIN + 0x110);
    };
    const BlockCase cases[] = {
        {"action block running through its own hits routine", example, 0, Action(0xF0, 0x10F, 0x108)},
        {"the last block runs to the end of the file", example, 1, Action(0x110, 0x17F)},
        {"no addresses, no block", example, 2, std::nullopt},
        {"hits routine only",
         [](TestObjectFile& f) { f.Hits(4, PLAIN + 0x120); }, 4, Hits(0x120, 0x17F)},
        {"action address below the code area, hits routine valid",
         [](TestObjectFile& f) { f.Action(4, PLAIN + 0xEF).Hits(4, PLAIN + 0x120); }, 4, Hits(0x120, 0x17F)},
        {"a later non-zero action address below the code area still ends the block",
         [](TestObjectFile& f) { f.Action(0, PLAIN + 0xF0).Action(1, 0x0001); }, 0, Action(0xF0, 0x0001 - static_cast<std::int64_t>(PLAIN) - 1)},
        {"the first later non-zero action address counts, not the nearest",
         [](TestObjectFile& f) { f.Action(0, PLAIN + 0xF0).Action(2, PLAIN + 0x140).Action(3, PLAIN + 0x120); },
         0, Action(0xF0, 0x13F)},
        {"another type's hits routine ends the block",
         [](TestObjectFile& f) { f.Action(0, PLAIN + 0xF0).Hits(5, PLAIN + 0x120); }, 0, Action(0xF0, 0x11F)},
        {"so does type 31's",
         [](TestObjectFile& f) { f.Action(0, PLAIN + 0xF0).Hits(31, PLAIN + 0x130); }, 0, Action(0xF0, 0x12F)},
        {"a hits-only type's routine ends the block before it",
         [](TestObjectFile& f) { f.Action(0, PLAIN + 0xF0).Hits(1, PLAIN + 0x100).Action(2, PLAIN + 0x110); },
         0, Action(0xF0, 0xFF)},
        {"only the first type in type order whose hits routine lies inside counts",
         [](TestObjectFile& f) { f.Action(5, PLAIN + 0x100).Hits(1, PLAIN + 0x150).Hits(2, PLAIN + 0x120); },
         5, Action(0x100, 0x14F)},
        {"a hits routine at the block's start is no bound and stops the search",
         [](TestObjectFile& f) { f.Action(3, PLAIN + 0x100).Hits(0, PLAIN + 0x100).Hits(1, PLAIN + 0x120); },
         3, Action(0x100, 0x17F)},
        {"nor is one at the block's end",
         [](TestObjectFile& f) { f.Action(0, PLAIN + 0xF0).Action(1, PLAIN + 0x110).Hits(2, PLAIN + 0x10F); },
         0, Action(0xF0, 0x10F)},
        {"an end past the file is cut to its last byte",
         [](TestObjectFile& f) { f.Action(0, PLAIN + 0x100).Action(1, PLAIN + 0x300); }, 0, Action(0x100, 0x17F)},
        {"a start past the file gives an empty block",
         [](TestObjectFile& f) { f.Action(0, PLAIN + 0x200); }, 0, Action(0x200, 0x17F)},
        // Ends bounded by the addresses as written: type 1's hits routine
        // past the end of the file is found first and hides type 2's.
        {"the cut comes after both bounds",
         [](TestObjectFile& f) {
             f.Action(0, PLAIN + 0xF0).Action(1, PLAIN + 0x300).Hits(1, PLAIN + 0x200).Hits(2, PLAIN + 0x120);
         },
         0, Action(0xF0, 0x17F)},
    };
    for (const BlockCase& c : cases) {
        TestObjectFile file(0x180);
        c.header(file);
        EXPECT_EQ(FindCodeBlock(file.Bytes(), PLAIN, c.t), c.block) << c.name;
    }
}

TEST(FindCodeBlock, MeasuresAddressesFromTheEditionsLoadBase)
{
    TestObjectFile file(0x180);
    file.Action(0, E + 0xF0).Hits(0, E + 0x100).Action(1, PLAIN + 0xF0);
    EXPECT_EQ(FindCodeBlock(file.Bytes(), E, 0), (CodeBlock{BlockKind::Action, 0xF0, 0x17F, 0x100}));
    EXPECT_EQ(FindCodeBlock(file.Bytes(), PLAIN, 0), std::nullopt);
    EXPECT_EQ(FindCodeBlock(file.Bytes(), E, 1), Action(0x1220, 0x17F, -static_cast<std::int64_t>(E)));
}

TEST(FindCodeBlock, ReadsMissingHeaderBytesAsZero)
{
    TestObjectFile file(0xF0);
    file.Action(0, PLAIN + 0xF0).Action(1, PLAIN + 0x100).Hits(2, PLAIN + 0xF8);
    // The high bytes of type 0's hits address and all of type 2's are gone.
    file.CutTo(0x60);
    EXPECT_EQ(FindCodeBlock(file.Bytes(), PLAIN, 0), Action(0xF0, 0x5F));
    EXPECT_EQ(FindCodeBlock(file.Bytes(), PLAIN, 2), std::nullopt);
    EXPECT_EQ(FindCodeBlock({}, PLAIN, 0), std::nullopt);
}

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
    EXPECT_EQ(cost, TextCost(lines)) << "every line appended is counted";
    return lines;
}

TEST(ScanCodeBlock, GivesOneLinePerStatementOrUnmatchedByte)
{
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

std::size_t JoinedSize(const LineList& lines)
{
    std::size_t size = 0;
    for (const std::string& line : lines)
        size += line.size() + 1;
    return size;
}

// The files of the 16-bit address range that give the most text, a block of
// nothing but backward branches, decode whole and exact within the budget.
TEST(TextBudget, TheLargestTextsOfValidFilesDecodeWhole)
{
    const LineList plain = Decompile(BackwardBranchFile(false, SixteenBitFileSize(false)), false, true);
    EXPECT_EQ(JoinedSize(plain), 221'500'794u);
    const LineList e = Decompile(BackwardBranchFile(true, SixteenBitFileSize(true)), true, true);
    EXPECT_GT(JoinedSize(e), 250'000'000u);
    EXPECT_LT(TextCost(e), TEXT_BUDGET / 3);
}

// Past the address range the tidied text grows with the square of the file:
// it is refused, while the direct text of the same file still decodes.
TEST(TextBudget, ATextThatWouldPassItIsRefused)
{
    const QZByteArray file = BackwardBranchFile(false, 100'000);
    EXPECT_THROW(Decompile(file, false, true), TextTooLarge);
    EXPECT_LT(TextCost(Decompile(file, false, false)), TEXT_BUDGET / 100);
}

// Within the address range too, when the blocks of several types overlap:
// 31 hits routines over one run of 4,126 branches, each back into the middle
// of the one before, where no line begins, so that every block nests all of
// them: 31 times one block's text, in a file of 16,744 bytes.
TEST(TextBudget, OverlappingBlocksOfASmallFileCanPassIt)
{
    constexpr std::size_t SIZE = 16'744;
    TestObjectFile file(SIZE);
    for (int t = 1; t < object_layout::TYPE_COUNT; ++t)
        file.Hits(t, object_layout::E_LOAD_BASE + object_layout::CODE_AREA);
    for (std::size_t at = object_layout::CODE_AREA; at < SIZE; at += 4)
        file.Code(at, {0xC9, 0x05, 0xD0, 0xFD});
    EXPECT_THROW(Decompile(file.Bytes(), true, true), TextTooLarge);
    EXPECT_LT(TextCost(Decompile(file.Bytes(), true, false)), TEXT_BUDGET / 50);
}

// The scan stops at the first line that takes the text past the budget.
TEST(TextBudget, TheScanStopsOnceTheTextPassesIt)
{
    const QZByteArray file = BackwardBranchFile(false, 4'000);
    const CodeBlock block{BlockKind::Action, 0xF0, 3'999, -1};
    LineList lines;
    std::size_t cost = TEXT_BUDGET - LINE_COST;
    EXPECT_THROW(ScanCodeBlock(file, 0x5AC0, block, lines, cost), TextTooLarge);
    EXPECT_EQ(lines.size(), 1u);

    lines.clear();
    cost = 0;
    ScanCodeBlock(file, 0x5AC0, block, lines, cost);
    EXPECT_EQ(lines.size(), (4'000u - 0xF0) / 4);
}

// Indentation, the step that can grow the text faster than the list, is
// weighed before any blank is added.
TEST(TextBudget, IndentationThatWouldPassItAddsNothing)
{
    TidyText text = TracedLines(LineList(40'000, "IF X")); // each nested in the one before
    const LineList before = text.lines;
    EXPECT_THROW(IndentAndSpace(text), TextTooLarge);
    EXPECT_EQ(text.lines, before);
}

} // namespace
