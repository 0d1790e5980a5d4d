#include "compiler/tidied_layout.h"

#include "compiler/block_layout.h"
#include "compiler/trailing_labels.h"

#include <algorithm>
#include <map>
#include <string>
#include <unordered_set>

#include "common/object_layout.h"

namespace {

using namespace object_layout;

constexpr int MOST_LAYOUTS = 32;

Item ReadItem(const TextLine& line, bool eEdition, CompileErrors& errors)
{
    using Kind = Item::Kind;
    Item item;
    item.line = line.number;
    if (line.text == "ELSE" || line.text == "ENDIF" || line.text == HITS_LINE) {
        item.kind = line.text == "ELSE" ? Kind::Else : line.text == "ENDIF" ? Kind::Endif : Kind::InnerHits;
        return item;
    }
    if (line.text.starts_with(LABEL_PREFIX)) {
        item.kind = Kind::Label;
        item.name = line.text.substr(LABEL_PREFIX.size());
        return item;
    }
    StatementReading reading = ReadStatement(line.text, TextForm::Tidied);
    if (reading.kind == StatementKind::Jump) {
        item.kind = Kind::Goto;
        item.name = line.text.substr(line.text.find(' ') + 1);
        return item;
    }
    if (reading.choices.empty())
        errors.Add(line.number, reading.fault);
    item.kind = reading.kind == StatementKind::Plain ? Kind::Code : Kind::If;
    item.statement = reading.kind;
    item.choices = std::move(reading.choices);
    OrderChoices(item.choices, eEdition, false);
    return item;
}

bool BearsCode(const Item& item)
{
    return item.kind == Item::Kind::Code || item.kind == Item::Kind::If || item.kind == Item::Kind::Else ||
           item.kind == Item::Kind::Goto;
}

// A statement that ends in a call reaches its routine with a jump when it is
// the last of its routine.
void MarkRoutineEnds(std::vector<Item>& items, bool eEdition)
{
    bool last = true;
    for (auto item = items.rbegin(); item != items.rend(); ++item) {
        if (item->kind == Item::Kind::InnerHits)
            last = true;
        if (!BearsCode(*item))
            continue;
        if (item->kind == Item::Kind::Code && last)
            OrderChoices(item->choices, eEdition, true);
        last = false;
    }
}

class TidiedLayout {
public:
    TidiedLayout(const ScriptText& script, bool eEdition, CompileErrors& errors)
        : script_(script), errors_(errors), lastAddressable_(HIGHEST_ADDRESS - LoadBase(eEdition))
    {
        for (int t = 0; t < TYPE_COUNT; ++t)
            if (const std::optional<BlockText>& text = script.types[static_cast<std::size_t>(t)].block)
                blocks_.push_back(ReadBlock(t, *text, eEdition));
        ReadLabels();
    }

    // A label after the last code names a place that no line starts. Where
    // the layout puts a line start there (the code before it took fewer
    // bytes than it did in the file the text was decoded from, as it held
    // UNKNOWN COMMANDs that the text does not show), two bytes more go
    // before it (see SpaceForTrailingLabels), or, before a block's first
    // line, a byte that no block shows; and the code is laid out again, one
    // such place at a time, since the room made for one moves the code after
    // it.
    PlacedScript Place()
    {
        if (errors_.Any())
            return {};
        Spacing spacing{std::vector<std::vector<std::size_t>>(blocks_.size()),
                        std::vector<std::size_t>(blocks_.size())};
        for (std::size_t i = 0; i < blocks_.size(); ++i)
            anchoredStarts_.push_back(AnchoredStart(i));
        std::vector<Room> rooms; // for the last place, the one made first
        std::size_t keptBefore = 0;
        for (int attempt = 0;; ++attempt) {
            CompileErrors errors;
            LayOut(spacing, rooms.empty() ? 0 : rooms.front().block, errors);
            // Room that spoils its block is taken back for the other way.
            if (rooms.size() > 1 && (errors.Any() || anchorsKept_[rooms.front().block] < keptBefore)) {
                spacing.Change(rooms.front(), -1);
                spacing.Change(rooms.back(), 1);
                rooms.erase(rooms.begin());
                continue;
            }
            rooms = errors.Any() || attempt >= MOST_LAYOUTS ? std::vector<Room>() : RoomsForTrailingLabels(laidOut_);
            if (rooms.empty()) {
                errors_ = errors;
                PlacedScript placed = std::move(laidOut_);
                AimGotos(placed);
                AimTrailingJumps(placed);
                KeepReadings(placed);
                return placed;
            }
            keptBefore = anchorsKept_[rooms.front().block];
            spacing.Change(rooms.front(), 1);
        }
    }

private:
    // Two bytes before an item of a block, or a byte before the block.
    struct Room {
        std::size_t block = 0;
        std::optional<std::size_t> item; // nothing: before the block
    };

    // What the layout adds to make room: paddings before a block's items,
    // and bytes before a block.
    struct Spacing {
        std::vector<std::vector<std::size_t>> padsBefore;
        std::vector<std::size_t> gapBefore;

        void Change(const Room& room, int by)
        {
            if (!room.item) {
                gapBefore[room.block] += static_cast<std::size_t>(by);
                return;
            }
            std::vector<std::size_t>& pads = padsBefore[room.block];
            pads.resize(std::max(pads.size(), *room.item + 1), 0);
            pads[*room.item] += static_cast<std::size_t>(by);
        }
    };

    struct GotoLine {
        std::size_t block = 0;
        std::size_t line = 0;
        std::string_view name;
    };

    BlockItems ReadBlock(int type, const BlockText& text, bool eEdition)
    {
        BlockItems block{type, &text, {}, 0};
        block.items.reserve(text.lines.size());
        for (const TextLine& line : text.lines) {
            block.items.push_back(ReadItem(line, eEdition, errors_));
            if (block.items.back().kind == Item::Kind::Label && NamedOffset(block.items.back().name, false))
                ++block.anchors;
        }
        MarkRoutineEnds(block.items, eEdition);
        return block;
    }

    void ReadLabels()
    {
        for (const BlockItems& block : blocks_)
            for (const Item& item : block.items)
                if (item.kind == Item::Kind::Label && !labels_.textOrder.emplace(item.name, item.line).second)
                    errors_.Add(item.line, "the LABEL " + std::string(item.name) + " stands twice");
        for (const TextLine& line : script_.trailingLabels) {
            const std::string_view name = line.text.substr(LABEL_PREFIX.size());
            if (labels_.textOrder.contains(name))
                errors_.Add(line.number, "the LABEL " + std::string(name) + " stands twice");
            else if (const auto offset = NamedOffset(name, true)) {
                labels_.trailing[name] = *offset;
                namedTrailing_.insert(*offset);
            } else
                labels_.trailing[name] = 0; // after the last code, once that is laid out
        }
        for (const BlockItems& block : blocks_)
            for (const Item& item : block.items)
                if (item.kind == Item::Kind::Goto && !labels_.textOrder.contains(item.name) &&
                    !labels_.trailing.contains(item.name))
                    errors_.Add(item.line, "GOTO " + std::string(item.name) + ": no LABEL " + std::string(item.name));
    }

    // The blocks keep the readings of their statements, which their lines
    // choose from.
    void KeepReadings(PlacedScript& placed)
    {
        for (std::size_t i = 0; i < placed.size(); ++i)
            for (Item& item : blocks_[i].items)
                if (!item.choices.empty())
                    placed[i].readings.push_back(std::move(item.choices));
    }

    // A hits routine of one byte that follows another type's routine cannot
    // cut it off: its hits address is that routine's last byte, where a cut
    // leaves the end as it is. The decompiler then shows the byte in both
    // blocks, and so it is placed: block i, a hits block of one line of one
    // byte, shares the last line of the block before when that line is the
    // same.
    bool SharesLastByte(std::size_t i, const PlacedScript& placed) const
    {
        const std::vector<Item>& items = blocks_[i].items;
        if (placed.empty() || placed.back().lines.empty() || blocks_[i].text->kind != BlockKind::Hits ||
            items.size() != 1 || items[0].kind != Item::Kind::Code)
            return false;
        const PlacedLine& last = placed.back().lines.back();
        return CodeLength(last.Code()) == 1 && last.Code() == items[0].choices.front();
    }

    // Where block i must begin for its first label named by an offset to
    // stand there, laid out once from 0 without moving labels.
    std::optional<std::size_t> AnchoredStart(std::size_t i)
    {
        const auto first = std::ranges::find_if(blocks_[i].items, [](const Item& item) {
            return item.kind == Item::Kind::Label && NamedOffset(item.name, false);
        });
        if (first == blocks_[i].items.end())
            return std::nullopt;
        CompileErrors scratch;
        const BlockOptions options{.useAnchors = false,
                                   .untilAnchor = true,
                                   .padsBefore = {},
                                   .spares = {},
                                   .lastAddressable = lastAddressable_};
        const std::size_t relative = LayOutBlock(blocks_[i], 0, labels_, options, scratch).labels.at(first->name);
        const std::uint32_t anchor = *NamedOffset(first->name, false);
        if (anchor < relative + CODE_AREA)
            return std::nullopt;
        return anchor - relative;
    }

    // A trailing label named otherwise than by an offset stands after the
    // last code.
    void AimGotos(PlacedScript& placed) const
    {
        for (const GotoLine& jump : gotos_) {
            std::uint32_t target = 0;
            if (const auto label = labels_.placed.find(jump.name); label != labels_.placed.end())
                target = static_cast<std::uint32_t>(label->second);
            else if (const auto offset = NamedOffset(jump.name, true); offset && labels_.trailing.contains(jump.name))
                target = *offset;
            else
                target = static_cast<std::uint32_t>(end_);
            placed[jump.block].lines[jump.line].target = target;
        }
    }

    // The blocks from block `from` on laid out again, those before it as
    // they were. The jumps are aimed at their labels once the layout holds.
    void LayOut(const Spacing& spacing, std::size_t from, CompileErrors& errors)
    {
        RestoreBefore(from);
        PlacedScript& placed = laidOut_;
        placed.reserve(blocks_.size());
        std::size_t pos = from < checkpoints_.size() ? checkpoints_[from].pos : CODE_AREA;
        checkpoints_.resize(from);
        for (std::size_t i = from; i < blocks_.size(); ++i) {
            checkpoints_.push_back({pos, spare_, gotos_.size(), retargets_.size()});
            if (SharesLastByte(i, placed)) {
                PlacedBlock shared = placed.back();
                shared.type = blocks_[i].type;
                shared.kind = blocks_[i].text->kind;
                shared.headingLine = blocks_[i].text->headingLine;
                shared.innerHits.reset();
                shared.lines.erase(shared.lines.begin(), shared.lines.end() - 1);
                shared.lines.back().sourceLine = blocks_[i].items.front().line;
                placed.push_back(std::move(shared));
                lineItems_.push_back({0});
                anchorsKept_.push_back(0);
                continue;
            }
            // A block whose labels stand further on than the code before them
            // reaches begins where the last ended, when the bytes it lacks
            // can be hidden before its first label; otherwise that far on,
            // where the header can cut the block before from the gap: a gap
            // of one byte it cannot, as a hits address at the byte before a
            // block ends it nowhere.
            const std::optional<std::size_t> anchored = anchoredStarts_[i];
            if (anchored && *anchored > pos + 1 && (*anchored - pos) % PADDING_LENGTH != 0)
                pos = *anchored;
            pos += spacing.gapBefore[i];
            const bool lastInText = i + 1 == blocks_.size() && blocks_[i].type == TYPE_COUNT - 1 &&
                                    script_.trailingLabels.empty();
            BlockPlacement placement = Placement(i, pos, lastInText, spacing.padsBefore[i], errors);
            anchorsKept_.push_back(placement.anchorsKept);
            TakeSpares(placement, placed);
            labels_.placed.insert(placement.labels.begin(), placement.labels.end());
            pos = placement.end;
            for (const auto& [line, name] : placement.jumps)
                gotos_.push_back({placed.size(), line, name});
            lineItems_.push_back(std::move(placement.lineItems));
            placed.push_back(std::move(placement.block));
        }
        end_ = pos;
    }

    // The state of the layout as it was before block `from`: the blocks
    // before it, the targets that later blocks gave their spares, and what
    // the blocks from it on added.
    void RestoreBefore(std::size_t from)
    {
        if (from >= checkpoints_.size())
            return;
        const Checkpoint& before = checkpoints_[from];
        for (std::size_t r = retargets_.size(); r-- > before.retargets;)
            laidOut_[retargets_[r].block].lines[retargets_[r].line].target = retargets_[r].was;
        retargets_.resize(before.retargets);
        for (std::size_t i = from; i < laidOut_.size(); ++i)
            for (const Item& item : blocks_[i].items)
                if (item.kind == Item::Kind::Label)
                    labels_.placed.erase(item.name);
        laidOut_.resize(from);
        lineItems_.resize(from);
        anchorsKept_.resize(from);
        gotos_.resize(before.gotos);
        spare_ = before.spares;
    }

    // The labels after the last code, where the text names them all by
    // their offsets, come out as the text has them.
    void AimTrailingJumps(PlacedScript& placed) const
    {
        TrailingJumps jumps;
        for (const TextLine& line : script_.trailingLabels) {
            const std::optional<std::uint32_t> offset = NamedOffset(line.text.substr(LABEL_PREFIX.size()), true);
            if (!offset)
                return;
            jumps.wanted.push_back(*offset);
        }
        for (const GotoLine& jump : gotos_)
            if (labels_.trailing.contains(jump.name))
                jumps.gotos.push_back({jump.block, jump.line});
        for (const Spare& spare : spare_)
            (spare.producer.jump ? jumps.spareJumps : jumps.spareBranches).push_back({spare.block, spare.line});
        std::ranges::sort(jumps.spareBranches);
        for (const PlacedBlock& block : placed) {
            if (!block.lines.empty())
                jumps.closings.push_back(block.lines.front().offset);
            if (block.innerHits)
                jumps.closings.push_back(*block.innerHits);
        }
        for (const auto& [name, offset] : labels_.placed)
            jumps.closings.push_back(offset);
        std::ranges::sort(jumps.closings);
        AlignTrailingLabels(placed, jumps);
    }

    // The block laid out in the ways it can be, where the text leaves the
    // choice of bytes or branches open: the first way that makes every ENDIF
    // of the text and keeps every label named by an offset there, or else
    // the one that keeps the most. A way in which the labels before some IF
    // HITBY CharacterN find no branch is tried again with two bytes that
    // show as nothing before those alone.
    BlockPlacement Placement(std::size_t i, std::size_t pos, bool lastInText, const std::vector<std::size_t>& pads,
                             CompileErrors& errors) const
    {
        constexpr int WAYS = 16;
        constexpr int MOST_RETRIES = 4;
        const std::vector<SpareProducer> spares = Spares();
        std::optional<BlockPlacement> best;
        for (int way = 0; way < WAYS; ++way) {
            BlockOptions options{.lastInText = lastInText,
                                 .earliestReach = (way & 1) != 0,
                                 .hideElsePart = (way & 2) != 0,
                                 .padJoinedHitByLabels = (way & 4) != 0,
                                 .jumpsFirst = (way & 8) != 0,
                                 .padsBefore = pads,
                                 .spares = spares,
                                 .lastAddressable = lastAddressable_};
            CompileErrors faults;
            BlockPlacement placement = LayOutBlock(blocks_[i], pos, labels_, options, faults);
            for (int retry = 0; faults.Any() && !placement.unlinedHitBys.empty() && retry < MOST_RETRIES; ++retry) {
                options.padsBefore.resize(blocks_[i].items.size(), 0);
                for (const std::size_t item : placement.unlinedHitBys)
                    ++options.padsBefore[item];
                faults = {};
                placement = LayOutBlock(blocks_[i], pos, labels_, options, faults);
            }
            if (faults.Any() || (best && placement.anchorsKept <= best->anchorsKept))
                continue;
            best = std::move(placement);
            if (best->anchorsKept == blocks_[i].anchors)
                return std::move(*best);
        }
        return best ? std::move(*best)
                    : LayOutBlock(blocks_[i], pos, labels_,
                                  {.lastInText = lastInText,
                                   .padsBefore = pads,
                                   .spares = spares,
                                   .lastAddressable = lastAddressable_},
                                  errors);
    }

    std::vector<SpareProducer> Spares() const
    {
        std::vector<SpareProducer> spares;
        for (const Spare& spare : spare_)
            spares.push_back(spare.producer);
        return spares;
    }

    // The spares of the blocks before that the block aimed are aimed there
    // (past the end of the code: a branch into its own operand, a jump to
    // the file's first byte), and its own spares are on offer to the blocks
    // after.
    void TakeSpares(const BlockPlacement& placement, PlacedScript& placed)
    {
        std::vector<bool> taken(spare_.size(), false);
        for (const auto& [number, target] : placement.sparesAimed) {
            const Spare& spare = spare_[number];
            PlacedLine& line = placed[spare.block].lines[spare.line];
            retargets_.push_back({spare.block, spare.line, line.target});
            line.target = static_cast<std::uint32_t>(
                target == NOWHERE ? DeadEnd(spare.producer.jump, spare.producer.origin) : target);
            taken[number] = true;
        }
        std::vector<Spare> left;
        for (std::size_t k = 0; k < spare_.size(); ++k)
            if (!taken[k])
                left.push_back(spare_[k]);
        spare_ = std::move(left);
        for (const auto& [line, producer] : placement.spares)
            spare_.push_back({placed.size(), line, producer});
    }

    // The ways to make room at the first line that starts where a label
    // after the last code stands, the better first, or none where no line
    // does. Where that line is the branch of an IF HITBY CharacterN, two
    // bytes right before its "IF HITBY", after the ENDIFs there, which then
    // stands at the place with no line of its own, as in the file the text
    // came from. Right after the label before the line, where no IF of the
    // block is open, so that the two bytes lengthen no IF whose branch the
    // text fixes.
    std::vector<Room> RoomsForTrailingLabels(const PlacedScript& placed) const
    {
        for (std::size_t b = 0; b < placed.size(); ++b) {
            const std::vector<PlacedLine>& lines = placed[b].lines;
            for (std::size_t l = 0; l < lines.size(); ++l) {
                if (!namedTrailing_.contains(static_cast<std::uint32_t>(lines[l].offset)) || IsJoinedHitBy(lines, l))
                    continue;
                if (l == 0)
                    return {{b, std::nullopt}};
                const std::vector<Item>& items = blocks_[b].items;
                const std::size_t item = std::min(lineItems_[b][l], items.size() - 1);
                std::size_t first = item;
                while (first > 0 && items[first - 1].kind != Item::Kind::Label &&
                       items[first - 1].kind != Item::Kind::InnerHits)
                    --first;
                if (IsJoinedHitBy(lines, l - 1) && first != item)
                    return {{b, item}, {b, first}};
                return {{b, first}};
            }
        }
        return {};
    }

    // The "IF HITBY" of an "IF HITBY CharacterN": the tidy pass empties its
    // line before it places labels, so a label for its place goes to the end.
    static bool IsJoinedHitBy(const std::vector<PlacedLine>& lines, std::size_t line)
    {
        return lines[line].Code() == HitByCode() && line + 1 < lines.size() &&
               lines[line + 1].sourceLine == lines[line].sourceLine;
    }

    const ScriptText& script_;
    CompileErrors& errors_;
    const std::size_t lastAddressable_;
    std::vector<BlockItems> blocks_;
    LabelPlaces labels_;
    std::unordered_set<std::uint32_t> namedTrailing_; // the places of the labels after the last code named by them
    std::vector<GotoLine> gotos_;
    std::vector<std::vector<std::size_t>> lineItems_;
    std::vector<std::optional<std::size_t>> anchoredStarts_; // of each block, as AnchoredStart gives it
    std::vector<std::size_t> anchorsKept_;                   // of each block laid out
    struct Spare {
        std::size_t block = 0;
        std::size_t line = 0; // placed
        SpareProducer producer;
    };
    std::vector<Spare> spare_;
    // The blocks laid out, before the jumps are aimed at labels, and for
    // each the state of the layout before it, so that a layout that changes
    // a block lays out only the blocks from it on.
    PlacedScript laidOut_;
    std::size_t end_ = 0; // of the last code laid out
    struct Checkpoint {
        std::size_t pos = 0;
        std::vector<Spare> spares;
        std::size_t gotos = 0;
        std::size_t retargets = 0;
    };
    std::vector<Checkpoint> checkpoints_;
    struct Retarget {
        std::size_t block = 0;
        std::size_t line = 0;
        std::optional<std::uint32_t> was;
    };
    std::vector<Retarget> retargets_; // the spares of blocks before that later blocks aimed, in order
};

} // namespace

PlacedScript PlaceTidiedCode(const ScriptText& script, bool eEdition, CompileErrors& errors)
{
    return TidiedLayout(script, eEdition, errors).Place();
}
