#include "compiler/header_addresses.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <tuple>
#include <string>

#include "common/object_layout.h"

namespace {

using namespace object_layout;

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

enum class EmptyActionBlocks { AtNextAction, PastTheEnd };

class HeaderPlan {
public:
    HeaderPlan(QZByteArray& file, const PlacedScript& placed, std::uint32_t loadBase, EmptyActionBlocks empty)
        : file_(file), loadBase_(loadBase)
    {
        for (const PlacedBlock& block : placed)
            Want(block);
        PlaceEmptyBlocks(empty);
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
            if (mends == MOST_MENDS || !(MendBlock(static_cast<int>(t), right) || Trade(static_cast<int>(t))))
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

    // An empty hits block starts past the end of the file, where its hits
    // address cuts no block. An empty action block starts either where the
    // next later action routine does, so that the blocks before it end where
    // they would without it, or past the end of the file, so that they run
    // on to the end or to a hits routine that cuts them.
    void PlaceEmptyBlocks(EmptyActionBlocks empty)
    {
        const std::uint32_t end = Address(file_.size());
        std::uint32_t nextAction = end;
        for (int t = TYPE_COUNT - 1; t >= 0; --t) {
            const WantedBlock& wanted = wanted_[static_cast<std::size_t>(t)];
            if (wanted.shape == WantedBlock::Shape::Empty && wanted.kind == BlockKind::Hits)
                hits_[t] = end;
            if (wanted.shape == WantedBlock::Shape::Empty && wanted.kind == BlockKind::Action)
                action_[t] = empty == EmptyActionBlocks::AtNextAction ? nextAction : end;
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

    std::int64_t EndBeforeNextAction(int t) const
    {
        for (int u = t + 1; u < TYPE_COUNT; ++u)
            if (action_[u] != 0)
                return static_cast<std::int64_t>(action_[u]) - loadBase_ - 1;
        return static_cast<std::int64_t>(file_.size()) - 1;
    }

    // The addresses worth trying to mend block t: none at all; past the end
    // of the file and as far as addresses go (an empty block's start there
    // lets the blocks before it run on); the places just after each byte
    // where block t may end (a hits address there cuts it, an action
    // address bounds it); for a hits address also block t's start and the
    // end the next action routine gives it (a hits address at either keeps
    // any later type's from cutting the block); for an action address also
    // 1, below the code area, which empties the blocks before it. The caller
    // keeps to those that the type may take.
    std::vector<std::uint32_t> AddressesTried(bool action, int t) const
    {
        const WantedBlock& wanted = wanted_[static_cast<std::size_t>(t)];
        const std::uint32_t end = Address(file_.size());
        std::vector<std::uint32_t> tried = {end, HIGHEST_ADDRESS, 0};
        if (action)
            tried.push_back(1);
        if (wanted.shape != WantedBlock::Shape::Lines)
            return tried;
        if (!action) {
            tried.push_back(Address(static_cast<std::size_t>(wanted.start)));
            const std::int64_t bound = EndBeforeNextAction(t);
            if (bound >= wanted.start)
                tried.push_back(Address(static_cast<std::size_t>(bound)));
        }
        const std::size_t most = CUTS_TRIED + 5;
        for (std::int64_t last = wanted.lastLineEnd; last >= wanted.lastLineStart && tried.size() < most; --last)
            tried.push_back(Address(static_cast<std::size_t>(last + 1)));
        return tried;
    }

    // Whether type u may take `address` as its action or hits address and
    // still have its block: a block's own start is fixed, and so is an inner
    // DEFINE HITS; another hits address of an action block may not start one
    // of its lines; a type without an action block keeps its action address
    // below the code area, and without a hits block its hits address too;
    // an empty block may start anywhere in the code area, as long as it
    // stays empty.
    bool MayTake(int u, bool action, std::uint32_t address) const
    {
        const WantedBlock& wanted = wanted_[static_cast<std::size_t>(u)];
        const std::uint32_t codeArea = loadBase_ + CODE_AREA;
        if (address > HIGHEST_ADDRESS)
            return false;
        const bool own = wanted.shape != WantedBlock::Shape::None &&
                         (wanted.kind == BlockKind::Action) == action;
        if (own)
            return wanted.shape == WantedBlock::Shape::Empty && address >= codeArea;
        if (action || wanted.shape == WantedBlock::Shape::None)
            return address < codeArea;
        return wanted.hitsFree && !StartsOwnLine(wanted, address);
    }

    // One address changed so that block t comes out right and every block
    // that was right stays so.
    bool MendBlock(int t, const std::array<bool, TYPE_COUNT>& right)
    {
        return ChangeOneAddress(t, [](int, bool, std::uint32_t) { return true; },
                                [&] { return KeepsRight(right); });
    }

    std::size_t WrongCount() const
    {
        const std::array<bool, TYPE_COUNT> right = RightBlocks();
        return static_cast<std::size_t>(std::ranges::count(right, false));
    }

    // When no change mends block t and keeps the rest, one that mends it
    // and spoils no more blocks than it mends, each such change made once:
    // the blocks it spoils are mended in turn, by other addresses.
    bool Trade(int t)
    {
        const std::size_t wrongBefore = WrongCount();
        return ChangeOneAddress(
            t, [&](int u, bool action, std::uint32_t tried) { return traded_.insert({u, action, tried}).second; },
            [&] { return WrongCount() <= wrongBefore; });
    }

    // Tries the addresses that block t asks for, one at a time, as another
    // type's (those that `mayTry` lets through), until block t comes out
    // right and `accepts` holds; otherwise every address stays as it was.
    // Only the first type in type order whose hits address lies in a block
    // cuts it, so the last types are tried first: their hits addresses leave
    // the cuts made by earlier types alone.
    template <class MayTry, class Accepts>
    bool ChangeOneAddress(int t, MayTry mayTry, Accepts accepts)
    {
        const std::array<std::vector<std::uint32_t>, 2> tries = {AddressesTried(false, t), AddressesTried(true, t)};
        for (int u = TYPE_COUNT - 1; u >= 0; --u) {
            if (u == t)
                continue;
            for (const bool action : {false, true}) {
                std::uint32_t& address = action ? action_[u] : hits_[u];
                const std::uint32_t was = address;
                for (const std::uint32_t tried : tries[action]) {
                    if (tried == was || !MayTake(u, action, tried) || !mayTry(u, action, tried))
                        continue;
                    address = tried;
                    Write();
                    if (IsRight(t) && accepts())
                        return true;
                }
                address = was;
                Write();
            }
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
    std::set<std::tuple<int, bool, std::uint32_t>> traded_;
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
    std::optional<std::size_t> firstFault;
    for (const EmptyActionBlocks empty : {EmptyActionBlocks::AtNextAction, EmptyActionBlocks::PastTheEnd}) {
        const std::optional<std::size_t> fault = HeaderPlan(file, placed, loadBase, empty).Mend();
        if (!fault)
            return;
        firstFault = firstFault ? firstFault : fault;
    }
    errors.Add(*firstFault, "no header addresses make the decompiler find this block as written: another type's"
                            " code begins inside it, or it runs on into the next type's");
}
