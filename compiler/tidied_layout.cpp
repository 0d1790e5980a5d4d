#include "compiler/tidied_layout.h"

#include <algorithm>
#include <limits>
#include <map>
#include <string>

#include "common/hex.h"
#include "common/object_layout.h"

namespace {

using namespace object_layout;

constexpr std::size_t NONE = std::numeric_limits<std::size_t>::max();
constexpr std::string_view LABEL_NAME = "Label";
constexpr int MOST_LAYOUTS = 8;

// One line of a tidied block, read.
struct Item {
    enum class Kind { Code, If, Else, Endif, Label, Goto, InnerHits } kind = Kind::Code;
    std::size_t line = 0;
    StatementKind statement = StatementKind::Plain; // of Code and If
    std::vector<LineCode> choices;                  // of Code and If
    std::string_view name;                          // of Label and Goto
};

struct BlockItems {
    int type = 0;
    const BlockText* text = nullptr;
    std::vector<Item> items;
};

// The offset a label's name gives, when it is "Label" and four upper-case
// hexadecimal digits, or eight for a place below the load base.
std::optional<std::uint32_t> NamedOffset(std::string_view name, bool eightDigits)
{
    if (!name.starts_with(LABEL_NAME))
        return std::nullopt;
    const std::string_view digits = name.substr(LABEL_NAME.size());
    if (digits.size() != 4 && !(eightDigits && digits.size() == 8))
        return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : digits) {
        if (UpperHexDigitValue(c) < 0)
            return std::nullopt;
        value = value << 4 | static_cast<std::uint32_t>(UpperHexDigitValue(c));
    }
    return value;
}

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

// Where each label stands, and which labels a GOTO jumps down to.
struct LabelPlaces {
    std::map<std::string_view, std::size_t> textOrder; // of the LABEL lines in the blocks
    std::map<std::string_view, std::uint32_t> trailing;
    std::map<std::string_view, std::size_t> placed; // offsets, as the layout finds them
};

// A conditional branch or an ELSE's jump that can make an ENDIF line: a
// branch at its target, within its reach; a jump, at a place after it.
struct Producer {
    std::size_t line = 0;   // the placed line of the branch or jump
    bool jump = false;
    std::size_t origin = 0; // a branch's distances count from here; a jump's end
    std::size_t reach = 0;  // the furthest target
    bool used = false;

    bool Reaches(std::size_t target) const { return !used && (jump ? target > origin : target >= origin && target <= reach); }
};

// An IF still open in the text, and the branch it brought, if any.
struct OpenIf {
    std::size_t producer = NONE;
    std::size_t line = 0;
};

// Lays out one block from a start offset, IFs and ELSEs made into branches
// and jumps whose ENDIFs fall where the text has them.
class BlockLayout {
public:
    // `padsBefore`, when not empty, holds for each item the paddings that go
    // before it.
    // Each ENDIF is made by its own IF's branch where that reaches, unless
    // `earliestReach`: then always by the branch whose reach ends first,
    // which finds branches for every ENDIF whenever there are.
    BlockLayout(const BlockItems& block, std::size_t start, const LabelPlaces& labels, bool useAnchors, bool lastInText,
                const std::vector<std::size_t>& padsBefore, bool earliestReach, CompileErrors& errors)
        : block_(block), labels_(labels), useAnchors_(useAnchors), lastInText_(lastInText),
          earliestReach_(earliestReach), errors_(errors), pos_(start)
    {
        placed_.type = block.type;
        placed_.kind = block.text->kind;
        placed_.headingLine = block.text->headingLine;
        for (item_ = 0; item_ < block.items.size(); ++item_) {
            for (std::size_t pad = 0; pad < (padsBefore.empty() ? 0 : padsBefore[item_]); ++pad)
                Pad();
            Place(item_);
        }
        CloseAtBlockEnd();
        AimLeftovers();
    }

    const PlacedBlock& Block() const { return placed_; }
    std::size_t End() const { return pos_; }
    // Where the block's labels stand.
    const std::map<std::string_view, std::size_t>& PlacedLabels() const { return placedLabels_; }
    // The item that each placed line belongs to, or stands before.
    const std::vector<std::size_t>& LineItems() const { return lineItems_; }
    // Each GOTO's placed line and the label it names.
    const std::vector<std::pair<std::size_t, std::string_view>>& Jumps() const { return jumps_; }

private:
    using Kind = Item::Kind;

    void Place(std::size_t i)
    {
        const Item& item = block_.items[i];
        switch (item.kind) {
        case Kind::Endif:
            if (open_.empty()) {
                errors_.Add(item.line, "ENDIF without IF");
                return;
            }
            run_.push_back({open_.back(), item.line});
            open_.pop_back();
            return;
        case Kind::Else:
            PlaceElse(item);
            return;
        case Kind::Label:
            // A label can stand at the line where the hits routine begins.
            if (lineFor_ == LineFor::Hits)
                lineFor_ = LineFor::Nothing;
            Close(item.line, "a LABEL");
            PlaceLabel(item);
            lineFor_ = LineFor::Label;
            closures_.push_back(pos_);
            return;
        case Kind::InnerHits:
            Close(item.line, "DEFINE HITS");
            placed_.innerHits = pos_;
            lineFor_ = LineFor::Hits;
            closures_.push_back(pos_);
            return;
        default:
            PlaceCode(item);
            return;
        }
    }

    // The ENDIFs right before a label, a heading or a separator line close
    // every IF open there, whatever the branches aim at; an IF left open is
    // a fault. A place that an ELSE, a label or DEFINE HITS stands before
    // must still begin a line when no code follows: two bytes that show as
    // nothing.
    void Close(std::size_t line, const std::string& what)
    {
        if (!open_.empty())
            errors_.Add(open_.back().line, "this IF is still open at " + what +
                                               " (line " + std::to_string(line) +
                                               "), where the decompiler closes every IF");
        open_.clear();
        run_.clear();
        if (lineFor_ != LineFor::Nothing)
            Pad();
        lineFor_ = LineFor::Nothing;
    }

    void PlaceLabel(const Item& item)
    {
        const std::optional<std::uint32_t> anchor = NamedOffset(item.name, false);
        if (useAnchors_ && anchor) {
            if (*anchor >= pos_ && (*anchor - pos_) % PADDING_LENGTH == 0)
                while (pos_ < *anchor)
                    Pad();
        }
        placedLabels_[item.name] = pos_;
    }

    // An ELSE is the jump that ends the first part and a branch's ENDIF right
    // after it: the branch of its IF, or of any IF above that reaches (the
    // tidy pass makes an ELSE even of a branch whose IF a label has closed).
    void PlaceElse(const Item& item)
    {
        Resolve();
        const std::size_t jump = AddLine(JumpChoices(0), item.line);
        const std::size_t elsePart = pos_;
        elsePart_ = elsePart;
        const std::size_t own = open_.empty() ? NONE : open_.back().producer;
        const std::size_t branch = Choose(own, elsePart, Takes::Branches);
        if (branch == NONE)
            errors_.Add(item.line, open_.empty() ? "ELSE without IF"
                                                 : "no IF above this ELSE branches to it: the IF's first part runs"
                                                   " past the 127 bytes a branch reaches");
        else
            Aim(branch, elsePart);
        producers_.push_back({jump, true, elsePart, NONE, false});
        if (!open_.empty())
            open_.back().producer = producers_.size() - 1;
        afterGoto_ = false;
        lineFor_ = LineFor::Else; // the ENDIF before the else part's first line becomes the ELSE
    }

    void PlaceCode(const Item& item)
    {
        Resolve();
        lineFor_ = LineFor::Nothing;
        afterGoto_ = false;
        switch (item.kind == Kind::Goto ? StatementKind::Jump : item.statement) {
        case StatementKind::Jump:
            jumps_.emplace_back(AddLine(JumpChoices(0), item.line), item.name);
            afterGoto_ = GoesDown(item);
            return;
        case StatementKind::HitByBranch:
            AddLine({HitByCode()}, item.line);
            [[fallthrough]];
        case StatementKind::Branch: {
            const std::size_t at = pos_;
            const std::size_t line = AddLine(item.choices, item.line);
            if (line == NONE)
                return;
            const std::size_t origin = BranchOrigin(placed_.lines[line].Code(), at);
            producers_.push_back({line, false, origin, origin + BRANCH_REACH_FORWARD, false});
            open_.push_back({producers_.size() - 1, item.line});
            return;
        }
        case StatementKind::BareIf:
            AddLine({HitByCode()}, item.line);
            open_.push_back({NONE, item.line});
            return;
        case StatementKind::Plain:
            AddLine(item.choices, item.line);
            return;
        }
    }

    // Whether the GOTO's label stands below it in the text, where the tidy
    // pass would turn it into an ELSE if a branch's ENDIF followed it.
    bool GoesDown(const Item& item) const
    {
        if (labels_.trailing.contains(item.name))
            return true;
        const auto label = labels_.textOrder.find(item.name);
        return label != labels_.textOrder.end() && label->second > item.line;
    }

    std::size_t AddLine(std::vector<LineCode> choices, std::size_t sourceLine)
    {
        if (choices.empty())
            return NONE; // a line whose statement was refused
        placed_.lines.push_back({pos_, std::move(choices), 0, sourceLine});
        lineItems_.push_back(item_);
        pos_ += CodeLength(placed_.lines.back().Code());
        return placed_.lines.size() - 1;
    }

    // Two bytes that show as nothing in tidied text; after a GOTO they also
    // keep a branch's ENDIF from following it.
    void Pad()
    {
        AddLine({PaddingCode()}, placed_.lines.empty() ? placed_.headingLine : placed_.lines.back().sourceLine);
        afterGoto_ = false;
    }

    // The ENDIFs before the code at pos_, each made by a branch (or an ELSE's
    // jump) aimed here. Right after a GOTO down, the first line here must
    // not be a branch's ENDIF, which would make the GOTO an ELSE: a jump's
    // ENDIF goes first, or two bytes that show as nothing stand between.
    // Right after an ELSE's own jump, no jump may aim here: its label would
    // come between the jump and the ENDIF that becomes the ELSE.
    void Resolve()
    {
        if (run_.empty())
            return;
        bool jumpFirst = afterGoto_;
        if (jumpFirst && Choose(NONE, pos_, Takes::Jumps) == NONE) {
            Pad();
            jumpFirst = false;
        }
        // An else part that shows nothing, whose ENDIFs no other branch
        // reaches: it holds two bytes that show as nothing, and the ELSE's
        // jump goes past them.
        const auto branches = std::ranges::count_if(producers_, [&](const Producer& producer) {
            return !producer.jump && producer.Reaches(pos_);
        });
        if (pos_ == elsePart_ && static_cast<std::size_t>(branches) < run_.size())
            Pad();
        for (const auto& [endif, line] : run_) {
            const Takes takes = jumpFirst ? Takes::Jumps : pos_ == elsePart_ ? Takes::Branches : Takes::Any;
            const std::size_t producer = Choose(endif.producer, pos_, takes);
            jumpFirst = false;
            if (producer == NONE) {
                errors_.Add(line, "no IF above this ENDIF branches to it: its block runs past the 127 bytes a"
                                  " branch reaches");
                continue;
            }
            Aim(producer, pos_);
        }
        run_.clear();
    }

    enum class Takes { Any, Branches, Jumps };

    // The IF's own branch or jump when it reaches; otherwise, of all that
    // do, the one whose reach ends first, which leaves the others for later
    // places.
    std::size_t Choose(std::size_t own, std::size_t target, Takes takes) const
    {
        const auto fits = [&](const Producer& producer) {
            return producer.Reaches(target) && (takes == Takes::Any || producer.jump == (takes == Takes::Jumps));
        };
        if (own != NONE && !earliestReach_ && fits(producers_[own]))
            return own;
        std::size_t best = NONE;
        for (std::size_t i = 0; i < producers_.size(); ++i)
            if (fits(producers_[i]) && (best == NONE || producers_[i].reach < producers_[best].reach))
                best = i;
        return best;
    }

    void Aim(std::size_t producer, std::size_t target)
    {
        producers_[producer].used = true;
        if (producers_[producer].line == NONE)
            return;
        for (LineCode& code : placed_.lines[producers_[producer].line].choices)
            SetTarget(code, static_cast<std::uint32_t>(target));
    }

    void CloseAtBlockEnd()
    {
        // An "IF HITBY" that is the text's very last line is left open: the
        // tidy pass closes the IFs at the end before the last line.
        const bool openHitByLast = lastInText_ && open_.size() == 1 && open_.back().producer == NONE &&
                                   !block_.items.empty() && block_.items.back().line == open_.back().line;
        if (openHitByLast)
            open_.clear();
        Close(block_.text->headingLine, "the end of the block");
        closures_.push_back(pos_);
    }

    // A branch or jump that makes no ENDIF of the text goes where its ENDIF
    // is dropped: to a closing place (a label, the hits routine, the block's
    // end), where every IF is closed already; a branch that reaches none goes
    // into its own operand, where no line starts, and its ENDIF goes to the
    // end of the list, after every IF is closed.
    void AimLeftovers()
    {
        for (std::size_t i = 0; i < producers_.size(); ++i) {
            const Producer& producer = producers_[i];
            if (producer.used)
                continue;
            const auto closure = std::ranges::find_if(closures_, [&](std::size_t at) {
                return producer.jump ? at > producer.origin : at >= producer.origin && at <= producer.reach;
            });
            Aim(i, closure != closures_.end() ? *closure : producer.origin - 1);
        }
    }

    const BlockItems& block_;
    const LabelPlaces& labels_;
    const bool useAnchors_;
    const bool lastInText_;
    const bool earliestReach_;
    CompileErrors& errors_;
    PlacedBlock placed_;
    std::size_t pos_;
    std::vector<Producer> producers_;
    std::vector<OpenIf> open_;
    std::vector<std::pair<OpenIf, std::size_t>> run_; // the ENDIFs since the last code, with their lines
    std::vector<std::size_t> closures_;
    std::vector<std::pair<std::size_t, std::string_view>> jumps_;
    std::size_t elsePart_ = NONE; // where the last ELSE's else part begins
    std::size_t item_ = 0;
    std::vector<std::size_t> lineItems_;
    std::map<std::string_view, std::size_t> placedLabels_;
    bool afterGoto_ = false;
    // What the place stands before, when it must begin a line.
    enum class LineFor { Nothing, Else, Label, Hits } lineFor_ = LineFor::Nothing;
};

class TidiedLayout {
public:
    TidiedLayout(const ScriptText& script, bool eEdition, CompileErrors& errors)
        : script_(script), errors_(errors)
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
    // before the line that then covers that place, or, before a block's
    // first line, a byte that no block shows; and the code is laid out
    // again.
    PlacedScript Place()
    {
        if (errors_.Any())
            return {};
        Spacing spacing{std::vector<std::vector<std::size_t>>(blocks_.size()), std::vector<std::size_t>(blocks_.size())};
        for (int attempt = 0;; ++attempt) {
            CompileErrors errors;
            PlacedScript placed = LayOut(spacing, errors);
            if (errors.Any() || attempt == MOST_LAYOUTS || !SpaceForTrailingLabels(placed, spacing)) {
                errors_ = errors;
                return placed;
            }
        }
    }

private:
    // What the layout adds to make room: paddings before a block's items,
    // and bytes before a block.
    struct Spacing {
        std::vector<std::vector<std::size_t>> padsBefore;
        std::vector<std::size_t> gapBefore;
    };

    struct GotoLine {
        std::size_t block = 0;
        std::size_t line = 0;
        std::string_view name;
    };

    BlockItems ReadBlock(int type, const BlockText& text, bool eEdition)
    {
        BlockItems block{type, &text, {}};
        for (const TextLine& line : text.lines)
            block.items.push_back(ReadItem(line, eEdition, errors_));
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
            else if (const auto offset = NamedOffset(name, true))
                labels_.trailing[name] = *offset;
            else
                labels_.trailing[name] = 0; // after the last code, once that is laid out
        }
        for (const BlockItems& block : blocks_)
            for (const Item& item : block.items)
                if (item.kind == Item::Kind::Goto && !labels_.textOrder.contains(item.name) &&
                    !labels_.trailing.contains(item.name))
                    errors_.Add(item.line, "GOTO " + std::string(item.name) + ": no LABEL " + std::string(item.name));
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
        const std::size_t relative =
            BlockLayout(blocks_[i], 0, labels_, false, false, {}, false, scratch).PlacedLabels().at(first->name);
        const std::uint32_t anchor = *NamedOffset(first->name, false);
        if (anchor < relative + CODE_AREA)
            return std::nullopt;
        return anchor - relative;
    }

    // A trailing label named otherwise than by an offset stands after the
    // last code.
    void AimGotos(PlacedScript& placed, std::size_t end)
    {
        for (const GotoLine& jump : gotos_) {
            std::uint32_t target = 0;
            if (const auto label = labels_.placed.find(jump.name); label != labels_.placed.end())
                target = static_cast<std::uint32_t>(label->second);
            else if (const auto offset = NamedOffset(jump.name, true); offset && labels_.trailing.contains(jump.name))
                target = *offset;
            else
                target = static_cast<std::uint32_t>(end);
            if (jump.line == NONE)
                continue;
            for (LineCode& code : placed[jump.block].lines[jump.line].choices)
                SetTarget(code, target);
        }
    }

    PlacedScript LayOut(const Spacing& spacing, CompileErrors& errors)
    {
        PlacedScript placed;
        lineItems_.clear();
        gotos_.clear();
        labels_.placed.clear();
        std::size_t pos = CODE_AREA;
        for (std::size_t i = 0; i < blocks_.size(); ++i) {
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
                continue;
            }
            // A block whose labels stand further on than the code before them
            // reaches begins where the last ended, when the bytes it lacks
            // can be hidden before its first label; otherwise that far on,
            // where the header can cut the block before from the gap: a gap
            // of one byte it cannot, as a hits address at the byte before a
            // block ends it nowhere.
            const std::optional<std::size_t> anchored = AnchoredStart(i);
            if (anchored && *anchored > pos + 1 && (*anchored - pos) % PADDING_LENGTH != 0)
                pos = *anchored;
            pos += spacing.gapBefore[i];
            const bool lastInText = i + 1 == blocks_.size() && blocks_[i].type == TYPE_COUNT - 1 &&
                                    script_.trailingLabels.empty();
            const BlockLayout layout = LayOutBlock(i, pos, lastInText, spacing.padsBefore[i], errors);
            labels_.placed.insert(layout.PlacedLabels().begin(), layout.PlacedLabels().end());
            pos = layout.End();
            for (const auto& [line, name] : layout.Jumps())
                gotos_.push_back({placed.size(), line, name});
            lineItems_.push_back(layout.LineItems());
            placed.push_back(layout.Block());
        }
        AimGotos(placed, pos);
        return placed;
    }

    // The block laid out with each IF's own branch where it reaches, or,
    // where that leaves an ENDIF without a branch, with the branches whose
    // reach ends first.
    BlockLayout LayOutBlock(std::size_t i, std::size_t pos, bool lastInText, const std::vector<std::size_t>& pads,
                            CompileErrors& errors) const
    {
        CompileErrors natural;
        BlockLayout layout(blocks_[i], pos, labels_, true, lastInText, pads, false, natural);
        if (natural.Any())
            return BlockLayout(blocks_[i], pos, labels_, true, lastInText, pads, true, errors);
        return layout;
    }

    // Whether any room was added.
    bool SpaceForTrailingLabels(const PlacedScript& placed, Spacing& spacing)
    {
        bool added = false;
        for (const auto& [name, offset] : labels_.trailing) {
            if (!NamedOffset(name, true))
                continue;
            for (std::size_t b = 0; b < placed.size(); ++b) {
                const std::vector<PlacedLine>& lines = placed[b].lines;
                const auto hit = std::ranges::find(lines, std::size_t{offset}, &PlacedLine::offset);
                if (hit == lines.end() || IsJoinedHitBy(lines, hit))
                    continue;
                const auto before = std::ranges::find_if(lines, [offset](const PlacedLine& line) {
                    return line.offset + PADDING_LENGTH <= offset && offset < line.End() + PADDING_LENGTH;
                });
                if (hit == lines.begin()) {
                    ++spacing.gapBefore[b];
                    added = true;
                } else if (before != lines.end() && lineItems_[b][static_cast<std::size_t>(before - lines.begin())] <
                                                        blocks_[b].items.size()) {
                    std::vector<std::size_t>& pads = spacing.padsBefore[b];
                    pads.resize(blocks_[b].items.size(), 0);
                    ++pads[lineItems_[b][static_cast<std::size_t>(before - lines.begin())]];
                    added = true;
                }
            }
        }
        return added;
    }

    // The "IF HITBY" of an "IF HITBY CharacterN": the tidy pass empties its
    // line before it places labels, so a label for its place goes to the end.
    static bool IsJoinedHitBy(const std::vector<PlacedLine>& lines, std::vector<PlacedLine>::const_iterator line)
    {
        return line->Code() == HitByCode() && line + 1 != lines.end() && line[1].sourceLine == line->sourceLine;
    }

    const ScriptText& script_;
    CompileErrors& errors_;
    std::vector<BlockItems> blocks_;
    LabelPlaces labels_;
    std::vector<GotoLine> gotos_;
    std::vector<std::vector<std::size_t>> lineItems_;
};

} // namespace

PlacedScript PlaceTidiedCode(const ScriptText& script, bool eEdition, CompileErrors& errors)
{
    return TidiedLayout(script, eEdition, errors).Place();
}
