#include "compiler/block_layout.h"

#include <algorithm>
#include <limits>
#include <string>

#include "common/hex.h"

namespace {

constexpr std::size_t NONE = std::numeric_limits<std::size_t>::max();
constexpr std::string_view LABEL_NAME = "Label";

// A conditional branch or an ELSE's jump that can make an ENDIF line: a
// branch at its target, within its reach; a jump, at a place after it.
struct Producer {
    std::size_t line = 0;   // the placed line of the branch or jump
    bool jump = false;
    std::size_t origin = 0; // a branch's distances count from here; a jump's end
    std::size_t reach = 0;  // the furthest target
    bool used = false;
    std::size_t spare = NONE; // a spare of a block before: its number

    bool Reaches(std::size_t target) const
    {
        return !used && (target == NOWHERE || (target >= origin && target <= reach && (!jump || target > origin)));
    }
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
    BlockLayout(const BlockItems& block, std::size_t start, const LabelPlaces& labels, const BlockOptions& options,
                CompileErrors& errors)
        : block_(block), labels_(labels), options_(options), errors_(errors), pos_(start)
    {
        result_.block.type = block.type;
        result_.block.kind = block.text->kind;
        result_.block.headingLine = block.text->headingLine;
        result_.block.lines.reserve(block.items.size());
        result_.lineItems.reserve(block.items.size());
        for (std::size_t i = 0; i < options.spares.size(); ++i)
            AddProducer({NONE, options.spares[i].jump, options.spares[i].origin, options.spares[i].reach, false, i});
        for (item_ = 0; item_ < block.items.size(); ++item_) {
            if (!BearsStatement(block.items[item_]))
                PadAsAsked();
            Place(item_);
            const Item& item = block.items[item_];
            if (options.untilAnchor && item.kind == Kind::Label && NamedOffset(item.name, false))
                return;
        }
        CloseAtBlockEnd();
        AimLeftovers();
        result_.end = pos_;
    }

    BlockPlacement Take() { return std::move(result_); }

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
            result_.block.innerHits = pos_;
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
        if (options_.useAnchors && anchor && *anchor >= pos_ && (*anchor - pos_) % PADDING_LENGTH == 0) {
            while (pos_ < *anchor)
                Pad();
            ++result_.anchorsKept;
        }
        result_.labels[item.name] = pos_;
    }

    // An ELSE is the jump that ends the first part and a branch's ENDIF right
    // after it: the branch of its IF, or of any IF above that reaches (the
    // tidy pass makes an ELSE even of a branch whose IF a label has closed).
    void PlaceElse(const Item& item)
    {
        Resolve(false);
        const std::size_t jump = AddLine(JumpChoices(), item.line);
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
        AddProducer({jump, true, elsePart, options_.lastAddressable, false});
        if (!open_.empty())
            open_.back().producer = producers_.size() - 1;
        afterGoto_ = false;
        lineFor_ = LineFor::Else; // the ENDIF before the else part's first line becomes the ELSE
    }

    static bool BearsStatement(const Item& item)
    {
        return item.kind == Kind::Code || item.kind == Kind::If || item.kind == Kind::Goto;
    }

    // The paddings asked for before the item; before a statement, after the
    // ENDIFs before it are made.
    void PadAsAsked()
    {
        for (std::size_t pad = 0; pad < (item_ < options_.padsBefore.size() ? options_.padsBefore[item_] : 0); ++pad)
            Pad();
    }

    void PlaceCode(const Item& item)
    {
        Resolve(item.statement == StatementKind::HitByBranch);
        PadAsAsked();
        // The tidy pass empties the line of the "IF HITBY" of an IF HITBY
        // CharacterN before it places labels: a label there needs a line,
        // the ENDIF of a branch that makes no other (which AimLeftovers
        // finds), or where asked two bytes that show as nothing.
        if (item.statement == StatementKind::HitByBranch && lineFor_ == LineFor::Label) {
            if (options_.padJoinedHitByLabels)
                Pad();
            else
                joinedHitByLabels_.push_back({pos_, item.line, item_});
        }
        lineFor_ = LineFor::Nothing;
        afterGoto_ = false;
        switch (item.kind == Kind::Goto ? StatementKind::Jump : item.statement) {
        case StatementKind::Jump:
            result_.jumps.emplace_back(AddLine(JumpChoices(), item.line), item.name);
            afterGoto_ = GoesDown(item);
            return;
        case StatementKind::HitByBranch:
            AddLine(HitByChoices(), item.line);
            [[fallthrough]];
        case StatementKind::Branch: {
            const std::size_t at = pos_;
            const std::size_t line = AddLine(item.choices, item.line);
            if (line == NONE)
                return;
            const std::size_t origin = BranchOrigin(result_.block.lines[line].Code(), at);
            AddProducer({line, false, origin, origin + BRANCH_REACH_FORWARD, false});
            open_.push_back({producers_.size() - 1, item.line});
            return;
        }
        case StatementKind::BareIf:
            AddLine(HitByChoices(), item.line);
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

    std::size_t AddLine(std::span<const LineCode> choices, std::size_t sourceLine)
    {
        if (choices.empty())
            return NONE; // a line whose statement was refused
        result_.block.lines.push_back({pos_, choices, std::nullopt, 0, sourceLine});
        result_.lineItems.push_back(item_);
        pos_ = result_.block.lines.back().End();
        return result_.block.lines.size() - 1;
    }

    // Two bytes that show as nothing in tidied text, which begin a line at
    // the place; after a GOTO they also keep a branch's ENDIF from following
    // it.
    void Pad()
    {
        AddLine(PaddingChoices(),
                result_.block.lines.empty() ? result_.block.headingLine : result_.block.lines.back().sourceLine);
        afterGoto_ = false;
        lineFor_ = LineFor::Nothing;
    }

    // The ENDIFs before the code at pos_, each made by a branch (or an ELSE's
    // jump) aimed here. Right after a GOTO down, the first line here must
    // not be a branch's ENDIF, which would make the GOTO an ELSE: a jump's
    // ENDIF goes first, or two bytes that show as nothing stand between.
    // Right after an ELSE's own jump, no jump may aim here: its label would
    // come between the jump and the ENDIF that becomes the ELSE; where the
    // branches do not suffice, or where asked, the else part holds two bytes
    // that show as nothing, and the ELSE's own jump goes past them. A jump's
    // ENDIF before the "IF HITBY" of an IF HITBY CharacterN, whose line the
    // tidy pass empties before it places labels, would go elsewhere with its
    // label, unless a branch's ENDIF begins a line there: otherwise two bytes
    // that show as nothing stand before the IF HITBY, and the ENDIFs before
    // them.
    void Resolve(bool beforeJoinedHitBy)
    {
        if (run_.empty())
            return;
        bool jumpFirst = afterGoto_;
        if (jumpFirst && Choose(NONE, pos_, Takes::Jumps) == NONE) {
            Pad();
            jumpFirst = false;
        }
        DropSpent();
        const auto branches = static_cast<std::size_t>(std::ranges::count_if(
            live_, [&](std::size_t i) { return !producers_[i].jump && producers_[i].Reaches(pos_); }));
        bool branchesOnly = pos_ == elsePart_;
        if (branchesOnly && (options_.hideElsePart || branches < run_.size())) {
            Pad();
            branchesOnly = false;
        }
        branchesOnly = branchesOnly || (beforeJoinedHitBy && branches >= run_.size());
        bool jumpAimed = false, branchAimed = false;
        for (const auto& [endif, line] : run_) {
            const Takes takes = jumpFirst ? Takes::Jumps : branchesOnly ? Takes::Branches : Takes::Any;
            const std::size_t producer = Choose(endif.producer, pos_, takes);
            jumpFirst = false;
            if (producer == NONE) {
                errors_.Add(line, "no IF above this ENDIF branches to it: its block runs past the 127 bytes a"
                                  " branch reaches");
                continue;
            }
            jumpAimed = jumpAimed || producers_[producer].jump;
            branchAimed = branchAimed || !producers_[producer].jump;
            Aim(producer, pos_);
        }
        run_.clear();
        if (beforeJoinedHitBy && jumpAimed && !branchAimed)
            Pad();
    }

    enum class Takes { Any, Branches, Jumps };

    // The IF's own branch or jump when it reaches; otherwise, of all that
    // do, the one whose reach ends first, which leaves the others for later
    // places.
    std::size_t Choose(std::size_t own, std::size_t target, Takes takes) const
    {
        const auto fits = [&](const Producer& producer) {
            return producer.Reaches(target) && (takes == Takes::Any || producer.jump == (takes == Takes::Jumps)) &&
                   (producer.spare == NONE || target == NOWHERE || (takes == Takes::Jumps) == producer.jump);
        };
        if (own != NONE && !options_.earliestReach && fits(producers_[own]))
            return own;
        // A jump reaches every place after it: it comes last, or, where the
        // branches are saved for the places only a branch can make (an
        // ELSE's), first.
        const std::size_t jumpDeadline = options_.jumpsFirst ? 0 : NONE;
        const auto deadline = [jumpDeadline](const Producer& producer) {
            return producer.jump ? jumpDeadline : producer.reach;
        };
        std::size_t best = NONE;
        const auto consider = [&](std::size_t i) {
            if (fits(producers_[i]) && (best == NONE || deadline(producers_[i]) < deadline(producers_[best])))
                best = i;
        };
        if (target == NOWHERE || target < pos_)
            for (std::size_t i = 0; i < producers_.size(); ++i)
                consider(i);
        else
            std::ranges::for_each(live_, consider);
        return best;
    }

    void AddProducer(const Producer& producer)
    {
        producers_.push_back(producer);
        live_.push_back(producers_.size() - 1);
    }

    // The branches and jumps that can still make an ENDIF here or further
    // on: not used, and for a branch, not yet past its reach. The rest stay
    // for the end of the text, and as spares.
    void DropSpent()
    {
        std::erase_if(live_, [this](std::size_t i) {
            const Producer& producer = producers_[i];
            return producer.used || (!producer.jump && producer.reach < pos_);
        });
    }

    void Aim(std::size_t producer, std::size_t target)
    {
        producers_[producer].used = true;
        if (producers_[producer].spare != NONE)
            result_.sparesAimed.emplace_back(producers_[producer].spare, target);
        if (producers_[producer].line == NONE)
            return;
        result_.block.lines[producers_[producer].line].target = static_cast<std::uint32_t>(target);
    }

    // At the end of the text the tidy pass closes the IFs still open before
    // the last line: ENDIFs after the last statement are those of branches
    // and jumps to no line, which it puts at the end of the list. Each is
    // made so where a branch or jump is left, into the branch's own operand
    // or past the end of the code. An "IF HITBY" that is the text's very last
    // line stays open.
    void CloseAtBlockEnd()
    {
        const bool openHitByLast = options_.lastInText && open_.size() == 1 && open_.back().producer == NONE &&
                                   !block_.items.empty() && block_.items.back().line == open_.back().line;
        if (openHitByLast)
            open_.clear();
        if (options_.lastInText) {
            for (const auto& [endif, line] : run_)
                if (const std::size_t producer = Choose(endif.producer, NOWHERE, Takes::Any); producer != NONE)
                    Aim(producer, producers_[producer].spare != NONE
                                      ? NOWHERE
                                      : DeadEnd(producers_[producer].jump, producers_[producer].origin));
            run_.clear();
        }
        Close(block_.text->headingLine, "the end of the block");
        closures_.push_back(pos_);
    }

    // A branch or jump that makes no ENDIF of the text goes where its ENDIF
    // is dropped: to a closing place (a label, the hits routine, the block's
    // end), where every IF is closed already; a branch that reaches none goes
    // into its own operand, and a jump to the file's first byte, where no
    // line starts: its ENDIF goes to the end of the list, after every IF is
    // closed. Such a branch or jump is
    // spare: a later block may aim it where it needs a jump's ENDIF, or at
    // the end of the text.
    void AimLeftovers()
    {
        for (const auto& [at, line, item] : joinedHitByLabels_) {
            const std::size_t branch = Choose(NONE, at, Takes::Branches);
            if (branch == NONE) {
                errors_.Add(line, "no IF above branches to the LABEL before this IF HITBY, which needs a line");
                result_.unlinedHitBys.push_back(item);
            } else {
                Aim(branch, at);
            }
        }
        for (std::size_t i = 0; i < producers_.size(); ++i) {
            const Producer& producer = producers_[i];
            if (producer.used || producer.spare != NONE)
                continue;
            // The closing places lie in order: the first at or past the origin.
            const auto closure = std::ranges::upper_bound(closures_, producer.origin - (producer.jump ? 0 : 1));
            const bool reached = closure != closures_.end() && producer.Reaches(*closure);
            Aim(i, reached ? *closure : DeadEnd(producer.jump, producer.origin));
            result_.spares.emplace_back(producer.line, SpareProducer{producer.jump, producer.origin, producer.reach});
        }
    }

    const BlockItems& block_;
    const LabelPlaces& labels_;
    const BlockOptions& options_;
    CompileErrors& errors_;
    BlockPlacement result_;
    std::size_t pos_;
    std::vector<Producer> producers_;
    std::vector<std::size_t> live_; // of producers_, a list that holds every one still of use
    std::vector<OpenIf> open_;
    std::vector<std::pair<OpenIf, std::size_t>> run_; // the ENDIFs since the last code, with their lines
    std::vector<std::size_t> closures_;
    std::size_t elsePart_ = NONE; // where the last ELSE's else part begins
    struct JoinedHitBy {
        std::size_t at = 0;   // where the label stands
        std::size_t line = 0; // of the text
        std::size_t item = 0;
    };
    std::vector<JoinedHitBy> joinedHitByLabels_;
    std::size_t item_ = 0;
    bool afterGoto_ = false;
    // What the place stands before, when it must begin a line.
    enum class LineFor { Nothing, Else, Label, Hits } lineFor_ = LineFor::Nothing;
};

} // namespace

std::optional<std::uint32_t> NamedOffset(std::string_view name, bool eightDigits)
{
    if (!name.starts_with(LABEL_NAME))
        return std::nullopt;
    const std::string_view digits = name.substr(LABEL_NAME.size());
    if (digits.size() != 4 && !(eightDigits && digits.size() == 8))
        return std::nullopt;
    return ReadUpperHex(digits);
}

BlockPlacement LayOutBlock(const BlockItems& block, std::size_t start, const LabelPlaces& labels,
                           const BlockOptions& options, CompileErrors& errors)
{
    return BlockLayout(block, start, labels, options, errors).Take();
}
