#include "testing/sample_object_file.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "common/object_layout.h"
#include "decompiler/decompile.h"

namespace {

bool IsUpperHex(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789ABCDEF") == std::string_view::npos;
}

// An offset, ": " and a byte in two hexadecimal digits.
bool IsFallbackLine(std::string_view line)
{
    // Needs four or more hex digits before ": " and exactly two after it. "00F3: A9" matches, but
    // "00F3: END" does not.
    const std::size_t colon = line.find(": ");
    return colon >= 4 && colon != std::string_view::npos && line.size() == colon + 4 &&
           IsUpperHex(line.substr(0, colon)) && IsUpperHex(line.substr(colon + 2));
}

bool IsCodeLine(const std::string& line)
{
    // Counts lines whose colon sits at index 4, that is, four-digit offsets.
    return line.size() > 6 && line[4] == ':';
}

// Every routine decodes statement by statement, and every jump and branch
// goes to the start of a statement.
void ExpectCleanDecode(const QZByteArray& file, bool eEdition)
{
    // With the last argument false, this is the direct output, one line per statement.
    const LineList lines = Decompile(file, eEdition, false);
    std::set<std::string> offsets;
    std::size_t codeLines = 0;
    for (const std::string& line : lines) {
        ASSERT_FALSE(IsFallbackLine(line)) << line;
        if (IsCodeLine(line)) {
            offsets.insert(line.substr(0, line.find(':')));
            ++codeLines;
        }
    }
    // Asks for more than one code line per 16 bytes of file on average.
    EXPECT_GT(codeLines, file.size() / 16);
    for (const std::string& line : lines) {
        // Skips the seven characters of "GOTO 0x". The target text must equal a line's offset text
        // exactly, digit count included.
        if (const std::size_t jump = line.find("GOTO 0x"); jump != std::string::npos) {
            EXPECT_TRUE(offsets.count(line.substr(jump + 7))) << line;
        }
    }
}

TEST(GenerateObjectFile, MakesFilesThatDecodeStatementByStatement)
{
    for (const SampleFamily family : {SampleFamily::Realistic, SampleFamily::JumpHeavy})
        for (const bool eEdition : {false, true})
            for (const std::size_t size : {std::size_t{600}, std::size_t{16 * 1024}, std::size_t{64 * 1024}}) {
                SampleOptions options;
                // The seed changes with size and edition, so each case gets different bytes.
                options.seed = size + eEdition;
                options.size = size;
                options.eEdition = eEdition;
                options.family = family;
                SCOPED_TRACE(testing::Message() << "family " << static_cast<int>(family) << ", e edition "
                                                << eEdition << ", size " << size);
                const QZByteArray file = GenerateObjectFile(options);
                ASSERT_EQ(file.size(), size);
                ExpectCleanDecode(file, eEdition);
            }
}

TEST(GenerateObjectFile, GivesTheSameBytesForTheSameSeed)
{
    SampleOptions options;
    options.size = 4096;
    const QZByteArray first = GenerateObjectFile(options);
    EXPECT_EQ(GenerateObjectFile(options), first);
    options.seed = 2;
    // Also checks that a different seed changes the output.
    EXPECT_NE(GenerateObjectFile(options), first);
}

TEST(GenerateObjectFile, GivesTypesOfEveryKind)
{
    SampleOptions options;
    options.size = 16 * 1024;
    const QZByteArray file = GenerateObjectFile(options);
    const std::uint32_t codeArea = object_layout::PLAIN_LOAD_BASE + object_layout::CODE_AREA;
    int actionOnly = 0, both = 0, hitsOnly = 0, none = 0;
    for (int t = 0; t < object_layout::TYPE_COUNT; ++t) {
        // An entry counts as a routine when its address is at or past the run-time start of the
        // code area. These are default options, so the plain edition's load base applies.
        const bool action = object_layout::HeaderAddress(file, object_layout::ACTION_LOW, t) >= codeArea;
        const bool hits = object_layout::HeaderAddress(file, object_layout::HITS_LOW, t) >= codeArea;
        (action ? (hits ? both : actionOnly) : (hits ? hitsOnly : none))++;
    }
    EXPECT_GT(actionOnly, 0);
    EXPECT_GT(both, 0);
    EXPECT_GT(hitsOnly, 0);
    EXPECT_GT(none, 0);
}

TEST(GenerateObjectFile, PutsAJumpEveryFewBytesInJumpHeavyFiles)
{
    SampleOptions options;
    options.size = 16 * 1024;
    options.family = SampleFamily::JumpHeavy;
    const LineList lines = Decompile(GenerateObjectFile(options), false, false);
    std::set<std::string> targets;
    for (const std::string& line : lines)
        if (const std::size_t jump = line.find("GOTO 0x"); jump != std::string::npos)
            targets.insert(line.substr(jump + 7));
    // Counts distinct targets, and needs more than one per 16 bytes.
    EXPECT_GT(targets.size(), options.size / 16);
}

TEST(GenerateObjectFile, LeavesOutExcludedStatements)
{
    SampleOptions options;
    options.size = 16 * 1024;
    const auto mentionsKey = [](const LineList& lines) {
        return std::any_of(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.find(" KEY ") != std::string::npos; });
    };
    // Confirms the default file does mention KEY, so the exclusion check below is meaningful.
    EXPECT_TRUE(mentionsKey(Decompile(GenerateObjectFile(options), false, false)));
    options.excludedStatements = {"KEY"};
    const QZByteArray file = GenerateObjectFile(options);
    EXPECT_FALSE(mentionsKey(Decompile(file, false, false)));
    ExpectCleanDecode(file, false);
}

// A jump or branch of the direct output: the offset of its line and the
// offset it goes to.
struct Jump {
    std::uint32_t from = 0;
    std::uint32_t to = 0;
    bool conditional = false;
};

std::vector<Jump> JumpsOf(const LineList& lines)
{
    std::vector<Jump> jumps;
    for (const std::string& line : lines) {
        const std::size_t jump = line.find("GOTO 0x");
        if (!IsCodeLine(line) || jump == std::string::npos)
            continue;
        // The offset comes from the first four hex digits of the line. A line is conditional when
        // its text after "HHHH: " begins with "IF ".
        jumps.push_back({static_cast<std::uint32_t>(std::stoul(line.substr(0, 4), nullptr, 16)),
                         static_cast<std::uint32_t>(std::stoul(line.substr(jump + 7), nullptr, 16)),
                         line.compare(6, 3, "IF ") == 0});
    }
    return jumps;
}

SampleOptions RealisticFile(std::uint64_t seed, bool eEdition)
{
    SampleOptions options;
    options.seed = seed;
    options.size = 64 * 1024;
    options.eEdition = eEdition;
    return options;
}

// The conditional branches are IF blocks, as compiled: forward over their
// block, blocks inside blocks, a few deep. Only a few branch backward, and
// only a few, "IF ... GOTO" to a label, leave the block around them early.
TEST(RealisticSamples, BranchForwardOverNestedBlocks)
{
    for (const bool eEdition : {false, true}) {
        SCOPED_TRACE(testing::Message() << "e edition " << eEdition);
        const LineList lines = Decompile(GenerateObjectFile(RealisticFile(3, eEdition)), eEdition, false);
        std::vector<std::uint32_t> enclosing; // the ends of the blocks around the current branch
        std::size_t deepest = 0, forward = 0, backward = 0, leaving = 0;
        for (const Jump& jump : JumpsOf(lines)) {
            if (!jump.conditional)
                continue;
            if (jump.to <= jump.from) {
                ++backward;
                continue;
            }
            ++forward;
            // First drops the blocks that end at or before this branch. A remaining block that
            // ends before the branch's target is one the branch leaves early. For example, with
            // 0x100→0x140 and 0x110→0x130 open, a branch 0x120→0x150 leaves both.
            std::erase_if(enclosing, [&](std::uint32_t end) { return end <= jump.from; });
            leaving += std::ranges::any_of(enclosing, [&](std::uint32_t end) { return end < jump.to; });
            enclosing.push_back(jump.to);
            deepest = std::max(deepest, enclosing.size());
        }
        EXPECT_LE(deepest, 6u);
        EXPECT_GT(backward, 0u);
        // Fewer than one conditional branch in twenty may go backward.
        EXPECT_LT(backward * 20, forward);
        EXPECT_LT(leaving * 50, forward);
    }
}

// Some IF parts end in a JMP over an else part, right before the IF's
// target; other JMPs loop back or go forward.
TEST(RealisticSamples, HaveElsePartsAndLoops)
{
    const LineList lines = Decompile(GenerateObjectFile(RealisticFile(4, false)), false, false);
    const std::vector<Jump> jumps = JumpsOf(lines);
    std::set<std::uint32_t> elseJumpEnds;
    std::size_t loops = 0, forward = 0;
    for (const Jump& jump : jumps) {
        if (jump.conditional)
            continue;
        (jump.to <= jump.from ? loops : forward)++;
        if (jump.to > jump.from)
            elseJumpEnds.insert(jump.from + 3);
    }
    const auto isElse = [&](const Jump& jump) {
        return jump.conditional && jump.to > jump.from && elseJumpEnds.count(jump.to) > 0;
    };
    EXPECT_GT(std::ranges::count_if(jumps, isElse), 20);
    EXPECT_GT(loops, 20u);
    EXPECT_GT(forward, 20u);
}

// Tidied, the blocks stay shallow: the lines are indented by a few levels,
// not by every branch since the last label.
TEST(RealisticSamples, TidyToShallowIndentation)
{
    for (const std::uint64_t seed : {1, 2, 77}) {
        const LineList lines = Decompile(GenerateObjectFile(RealisticFile(seed, false)), false, true);
        std::size_t deepest = 0, total = 0;
        for (const std::string& line : lines) {
            // An all-blank line yields npos, so it is capped at the line's length.
            const std::size_t indent = std::min(line.find_first_not_of(' '), line.size());
            deepest = std::max(deepest, indent);
            total += indent;
        }
        EXPECT_LE(deepest, 100u) << "seed " << seed;
        // The average indent must stay below 20 blanks per line.
        EXPECT_LT(total, 20 * lines.size()) << "seed " << seed;
    }
}

} // namespace
