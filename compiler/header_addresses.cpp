#include "compiler/header_addresses.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "common/object_layout.h"

namespace {

using namespace object_layout;

constexpr std::uint32_t HIGHEST_ADDRESS = 0xFFFF;
// How many cut places before a block's end are tried, from the last byte of
// its last line back.
constexpr std::size_t CUTS_TRIED = 16;
constexpr int MOST_MENDS = 4 * TYPE_COUNT;

// What the decompiler must find for one type.
struct WantedBlock {
    enum class Shape { None, Empty, Lines } shape = Shape::None;
    BlockKind kind = BlockKind::Action;
    std::int64_t start = 0;
    std::int64_t lastLineStart = 0; // the end lies from here
    std::int64_t lastLineEnd = 0;   // to here
    std::vector<std::size_t> lineStarts;
    bool hitsFree = false; // the hits address is no block's start
    std::size_t headingLine = 0;
};

class HeaderPlan {
public:
    HeaderPlan(QZByteArray& file, const PlacedScript& placed, std::uint32_t loadBase)
        : file_(file), loadBase_(loadBase)
    {
        for (const PlacedBlock& block : placed)
            Want(block);
        PlaceEmptyBlocks();
        Write();
    }

    // Mends one wrong block at a time, each mend keeping every block that
    // was right; gives the heading line of a block it cannot mend.
    std::optional<std::size_t> Mend()
    {
        for (int mends = 0;; ++mends) {
            const std::array<bool, TYPE_COUNT> right = RightBlocks();
            const auto wrong = std::ranges::find(right, false);
            if (wrong == right.end())
                return std::nullopt;
            const auto t = static_cast<std::size_t>(wrong - right.begin());
            if (mends == MOST_MENDS || !MendBlock(static_cast<int>(t), right))
                return wanted_[t].headingLine;
        }
    }

private:
    void Want(const PlacedBlock& block)
    {
        WantedBlock& wanted = wanted_[static_cast<std::size_t>(block.type)];
        wanted.kind = block.kind;
        wanted.headingLine = block.headingLine;
        if (block.lines.empty()) {
            wanted.shape = WantedBlock::Shape::Empty;
            wanted.hitsFree = block.kind == BlockKind::Action;
            return;
        }
        wanted.shape = WantedBlock::Shape::Lines;
        wanted.start = static_cast<std::int64_t>(block.lines.front().offset);
        wanted.lastLineStart = static_cast<std::int64_t>(block.lines.back().offset);
        wanted.lastLineEnd = static_cast<std::int64_t>(block.lines.back().End()) - 1;
        for (const PlacedLine& line : block.lines)
            wanted.lineStarts.push_back(line.offset);
        std::ranges::sort(wanted.lineStarts);
        std::uint32_t& own = block.kind == BlockKind::Action ? action_[block.type] : hits_[block.type];
        own = Address(block.lines.front().offset);
        if (block.kind == BlockKind::Action && block.innerHits)
            hits_[block.type] = Address(*block.innerHits);
        wanted.hitsFree = block.kind == BlockKind::Action && !block.innerHits;
    }

    std::uint32_t Address(std::size_t offset) const { return loadBase_ + static_cast<std::uint32_t>(offset); }

    // An empty action block starts where the next later action routine
    // does, so that the blocks before it end where they would without it;
    // an empty hits block starts past the end of the file, where its hits
    // address cuts no block.
    void PlaceEmptyBlocks()
    {
        std::uint32_t nextAction = Address(file_.size());
        for (int t = TYPE_COUNT - 1; t >= 0; --t) {
            const WantedBlock& wanted = wanted_[static_cast<std::size_t>(t)];
            if (wanted.shape == WantedBlock::Shape::Empty)
                (wanted.kind == BlockKind::Action ? action_ : hits_)[t] =
                    wanted.kind == BlockKind::Action ? nextAction : Address(file_.size());
            if (action_[t] != 0)
                nextAction = action_[t];
        }
    }

    void Write()
    {
        for (int t = 0; t < TYPE_COUNT; ++t) {
            for (const auto& [low, address] : {std::pair(ACTION_LOW, action_[t]), std::pair(HITS_LOW, hits_[t])}) {
                file_[low + t] = static_cast<std::uint8_t>(address);
                file_[low + 0x20 + t] = static_cast<std::uint8_t>(address >> 8);
            }
        }
    }

    bool IsRight(int t) const
    {
        const WantedBlock& wanted = wanted_[static_cast<std::size_t>(t)];
        const std::optional<CodeBlock> found = FindCodeBlock(file_, loadBase_, t);
        if (wanted.shape == WantedBlock::Shape::None)
            return !found;
        if (!found || found->kind != wanted.kind)
            return false;
        if (wanted.shape == WantedBlock::Shape::Empty)
            return found->end < found->start;
        return found->start == wanted.start && found->end >= wanted.lastLineStart && found->end <= wanted.lastLineEnd;
    }

    std::array<bool, TYPE_COUNT> RightBlocks() const
    {
        std::array<bool, TYPE_COUNT> right{};
        for (int t = 0; t < TYPE_COUNT; ++t)
            right[t] = IsRight(t);
        return right;
    }

    bool KeepsRight(const std::array<bool, TYPE_COUNT>& right) const
    {
        for (int t = 0; t < TYPE_COUNT; ++t)
            if (right[t] && !IsRight(t))
                return false;
        return true;
    }

    // The hits addresses that could mend block t: none at all, the block's
    // start (a hits address there keeps any later type's from cutting the
    // block), and the places just after each byte where the block may end.
    std::vector<std::uint32_t> HitsTried(int t) const
    {
        const WantedBlock& wanted = wanted_[static_cast<std::size_t>(t)];
        std::vector<std::uint32_t> tried = {0, Address(static_cast<std::size_t>(wanted.start))};
        for (std::int64_t end = wanted.lastLineEnd;
             end >= wanted.lastLineStart && tried.size() < CUTS_TRIED + 2; --end)
            tried.push_back(Address(static_cast<std::size_t>(end + 1)));
        return tried;
    }

    // A free hits address set so that block t comes out right and every
    // block that was right stays so.
    bool MendBlock(int t, const std::array<bool, TYPE_COUNT>& right)
    {
        if (wanted_[static_cast<std::size_t>(t)].shape != WantedBlock::Shape::Lines)
            return false;
        for (int u = 0; u < TYPE_COUNT; ++u) {
            const WantedBlock& other = wanted_[static_cast<std::size_t>(u)];
            if (u == t || !other.hitsFree)
                continue;
            const std::uint32_t was = hits_[u];
            for (const std::uint32_t address : HitsTried(t)) {
                if (address > HIGHEST_ADDRESS || StartsOwnLine(other, address))
                    continue;
                hits_[u] = address;
                Write();
                if (IsRight(t) && KeepsRight(right))
                    return true;
            }
            hits_[u] = was;
            Write();
        }
        return false;
    }

    // A hits address at one of the block's own line starts would show as
    // DEFINE HITS there.
    bool StartsOwnLine(const WantedBlock& block, std::uint32_t address) const
    {
        return address >= loadBase_ && std::ranges::binary_search(block.lineStarts, address - loadBase_);
    }

    QZByteArray& file_;
    const std::uint32_t loadBase_;
    std::array<WantedBlock, TYPE_COUNT> wanted_{};
    std::array<std::uint32_t, TYPE_COUNT> action_{};
    std::array<std::uint32_t, TYPE_COUNT> hits_{};
};

} // namespace

void WriteHeaderAddresses(QZByteArray& file, const PlacedScript& placed, std::uint32_t loadBase,
                          CompileErrors& errors)
{
    for (const PlacedBlock& block : placed) {
        const std::size_t start = block.lines.empty() ? file.size() : block.lines.front().offset;
        if (loadBase + start > HIGHEST_ADDRESS) {
            errors.Add(block.lines.empty() ? block.headingLine : block.lines.front().sourceLine,
                       "the block would begin past address 0xFFFF, which the header cannot name");
            return;
        }
        if (block.innerHits && loadBase + *block.innerHits > HIGHEST_ADDRESS) {
            errors.Add(block.headingLine, "the hits routine would begin past address 0xFFFF, which the header"
                                          " cannot name");
            return;
        }
    }
    HeaderPlan plan(file, placed, loadBase);
    if (const std::optional<std::size_t> line = plan.Mend())
        errors.Add(*line, "no header addresses make the decompiler find this block as written: another type's"
                          " code begins inside it, or it runs on into the next type's");
}
