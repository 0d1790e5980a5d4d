#include "decompiler/decompile.h"

#include <algorithm>
#include <string_view>

#include "common/object_layout.h"
#include "common/text_form.h"
#include "decompiler/patterns.h"
#include "decompiler/templates.h"
#include "decompiler/text_budget.h"
#include "decompiler/tidy/tidy_lines.h"

namespace {

using namespace object_layout;

constexpr std::string_view ACTION_HEADING = "DEFINE ACTION";
constexpr std::string_view HITS_HEADING = "DEFINE HITS";
constexpr int FLAG_BITS = 8;

bool BitSet(std::uint8_t byte, int n)
{
    return (byte >> n & 1) != 0;
}

// The lines that the header gives for type t: a separator line, "NAME
// Character" and t, "DEFINE TYPE", then for each bit n from 0 to 7 the first
// flag byte's name, the second flag byte's name and "UserFlag" n, each when
// its bit is set, so the three bytes' lines interleave by bit.
void AppendTypeHeader(const QZByteArray& buffer, int t, LineList& lines)
{
    lines.push_back(SEPARATOR_LINE);
    lines.push_back("NAME Character" + std::to_string(t));
    lines.emplace_back("DEFINE TYPE");

    const std::uint8_t first = HeaderByte(buffer, FIRST_FLAGS + t);
    const std::uint8_t second = HeaderByte(buffer, SECOND_FLAGS + t);
    const std::uint8_t user = HeaderByte(buffer, USER_FLAGS + t);
    for (int n = 0; n < FLAG_BITS; ++n) {
        if (BitSet(first, n))
            lines.emplace_back(FLAGNAMES[n]);
        if (BitSet(second, n))
            lines.emplace_back(FLAGNAMES[FLAG_BITS + n]);
        if (BitSet(user, n))
            lines.push_back("UserFlag" + std::to_string(n));
    }
}

std::int64_t FileOffset(std::uint32_t address, std::uint32_t loadBase)
{
    return static_cast<std::int64_t>(address) - loadBase;
}

// The block runs up to the first later type with a non-zero action address,
// whatever that address is (one below the code area counts too), or else to
// the end of the file.
std::int64_t EndBeforeNextAction(const QZByteArray& buffer, std::uint32_t loadBase, int t)
{
    for (int u = t + 1; u < TYPE_COUNT; ++u)
        if (const std::uint32_t address = HeaderAddress(buffer, ACTION_LOW, u); address != 0)
            return FileOffset(address, loadBase) - 1;
    return static_cast<std::int64_t>(buffer.size()) - 1;
}

// The first other type whose hits routine begins inside the block ends it
// just before that routine; only the first such type, in type order, counts.
std::int64_t EndBeforeOtherHits(const QZByteArray& buffer, std::uint32_t loadBase, int t, std::int64_t start,
                                std::int64_t end)
{
    for (int u = 0; u < TYPE_COUNT; ++u) {
        if (u == t)
            continue;
        const std::int64_t hits = FileOffset(HeaderAddress(buffer, HITS_LOW, u), loadBase);
        if (hits >= start && hits <= end)
            return hits > start && hits < end ? hits - 1 : end;
    }
    return end;
}

// Room for the header lines and a line for every four bytes or so (a typical
// statement's length), and for the tidy pass's ENDIF, label and blank lines,
// about one for every four lines, so that the list seldom grows on the way.
constexpr std::size_t HEADER_LINES_ESTIMATE = 6 * TYPE_COUNT;
constexpr std::size_t BYTES_PER_LINE_ESTIMATE = 4;

std::size_t LinesEstimate(std::size_t fileSize, bool tidy)
{
    const std::size_t direct = HEADER_LINES_ESTIMATE + fileSize / BYTES_PER_LINE_ESTIMATE;
    return tidy ? direct + direct / 4 : direct;
}

} // namespace

std::optional<CodeBlock> FindCodeBlock(const QZByteArray& buffer, std::uint32_t loadBase, int t)
{
    const std::uint32_t codeArea = loadBase + CODE_AREA;
    const std::uint32_t action = HeaderAddress(buffer, ACTION_LOW, t);
    const std::uint32_t hits = HeaderAddress(buffer, HITS_LOW, t);

    CodeBlock block;
    block.ownHits = FileOffset(hits, loadBase);
    if (action >= codeArea) {
        block.kind = BlockKind::Action;
        block.start = FileOffset(action, loadBase);
    } else if (hits >= codeArea) {
        block.kind = BlockKind::Hits;
        block.start = block.ownHits;
    } else {
        return std::nullopt;
    }
    block.end = EndBeforeNextAction(buffer, loadBase, t);
    block.end = EndBeforeOtherHits(buffer, loadBase, t, block.start, block.end);
    block.end = std::min(block.end, static_cast<std::int64_t>(buffer.size()) - 1);
    return block;
}

void ScanCodeBlock(const QZByteArray& buffer, std::uint32_t loadBase, const CodeBlock& block, LineList& lines,
                   std::size_t& textCost, std::vector<ScannedCode>* code)
{
    const std::int64_t last = std::min(block.end, static_cast<std::int64_t>(buffer.size()) - 1);
    std::int64_t p = std::max<std::int64_t>(block.start, 0);
    while (p <= last) {
        if (block.kind == BlockKind::Action && p == block.ownHits) {
            textCost += LineCost(lines.emplace_back(HITS_HEADING));
            if (code)
                code->emplace_back();
        }
        const ScannedCode read = AppendCodeLine(buffer, static_cast<std::size_t>(p), loadBase, lines);
        if (code)
            code->push_back(read);
        p += read.length;
        textCost += LineCost(lines.back());
        CheckTextCost(textCost);
    }
}

namespace {

// The direct text; with `code`, what the scan read at each line too.
LineList DirectLines(const QZByteArray& buffer, bool eEdition, std::size_t linesEstimate,
                     std::vector<ScannedCode>* code)
{
    const std::uint32_t loadBase = LoadBase(eEdition);
    LineList lines;
    lines.reserve(linesEstimate);
    lines.push_back(AuthorLine(buffer));
    std::size_t textCost = 0; // of the lines before `counted`
    std::size_t counted = 0;
    for (int t = 0; t < TYPE_COUNT; ++t) {
        AppendTypeHeader(buffer, t, lines);
        if (const auto block = FindCodeBlock(buffer, loadBase, t)) {
            lines.emplace_back(block->kind == BlockKind::Action ? ACTION_HEADING : HITS_HEADING);
            textCost += TextCost(lines, counted);
            if (code)
                code->resize(lines.size());
            ScanCodeBlock(buffer, loadBase, *block, lines, textCost, code);
            counted = lines.size();
        }
    }
    if (code)
        code->resize(lines.size());
    return lines;
}

} // namespace

LineList Decompile(const QZByteArray& buffer, bool eEdition, bool tidy)
{
    LineList lines = DirectLines(buffer, eEdition, LinesEstimate(buffer.size(), tidy), nullptr);
    if (tidy)
        TidyLines(lines);
    return lines;
}

DirectText DecompileDirect(const QZByteArray& buffer, bool eEdition)
{
    DirectText text;
    text.lines = DirectLines(buffer, eEdition, LinesEstimate(buffer.size(), false), &text.code);
    // A block is its heading and its code lines, an inner DEFINE HITS among
    // them; every other line is no code and ends it.
    int type = -1;
    for (std::size_t i = 0; i < text.lines.size(); ++i) {
        const std::string& line = text.lines[i];
        if (text.code[i].row != ScannedCode::NOT_CODE) {
            text.routines.back().lines.push_back(static_cast<std::uint32_t>(i));
            continue;
        }
        if (line == SEPARATOR_LINE)
            ++type;
        else if (line == ACTION_HEADING || line == HITS_HEADING)
            text.routines.push_back({type, line == ACTION_HEADING ? BlockKind::Action : BlockKind::Hits, {}});
    }
    return text;
}
