#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "compiler/compile_errors.h"
#include "compiler/placed_code.h"
#include "compiler/script_text.h"
#include "compiler/statement_forms.h"

// One block of a tidied text laid out from a start offset: each IF a
// conditional branch and each ELSE a jump, aimed so that the tidy pass makes
// their ENDIFs where the text has them. The tidy pass puts an ENDIF before
// the line a branch goes to (a prefixed ENDIF, which it turns into an ELSE
// when the line before it is a GOTO to a label further down), and one before
// the label of an ELSE's jump; it drops an ENDIF that no IF is open for,
// and closes every open IF before a label, a heading and a separator line.
// So the ENDIFs in a run before a statement are alike, and any branch above
// that reaches the statement, or any ELSE's jump, can make any of them; the
// ENDIFs before a label or at the end of the block close what is open
// whatever the branches aim at.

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
    std::size_t anchors = 0; // labels named by an offset
};

// The offset a label's name gives, when it is "Label" and four upper-case
// hexadecimal digits, or eight for a place below the load base.
std::optional<std::uint32_t> NamedOffset(std::string_view name, bool eightDigits);

// Where each label stands, and which labels a GOTO jumps down to.
struct LabelPlaces {
    std::map<std::string_view, std::size_t> textOrder; // of the LABEL lines in the blocks
    std::map<std::string_view, std::uint32_t> trailing;
    std::map<std::string_view, std::size_t> placed; // offsets, as the layout finds them
};

// The target of a spare aimed at the end of the text, where no line starts:
// a branch is aimed into its own operand, a jump past the end of the code.
inline constexpr std::size_t NOWHERE = std::numeric_limits<std::size_t>::max() - 1;

// Where a jump that must go where no line starts goes: the file's first
// byte, which every jump reaches.
inline constexpr std::size_t NOWHERE_JUMP = 0;

// Where a branch or jump goes when it reaches no place that needs it: a jump
// to NOWHERE_JUMP, a branch into its own operand (the byte before `origin`,
// the place it counts from).
inline std::size_t DeadEnd(bool jump, std::size_t origin)
{
    return jump ? NOWHERE_JUMP : origin - 1;
}

// A branch or jump of a block before that makes no ENDIF there.
struct SpareProducer {
    bool jump = false;
    std::size_t origin = 0; // a branch's distances count from here; a jump's end
    std::size_t reach = 0;  // the furthest target
};

// How a block is laid out.
struct BlockOptions {
    bool useAnchors = true;   // labels named by an offset are put there where the code allows
    bool untilAnchor = false; // the layout stops at the first label named by an offset
    bool lastInText = false; // the block ends the text, where an "IF HITBY" may stay open
    // Each ENDIF is made by its own IF's branch where that reaches, unless
    // `earliestReach`: then always by the branch whose reach ends first,
    // which finds branches for every ENDIF whenever there are.
    bool earliestReach = false;
    // An ELSE whose else part shows nothing, right before its ENDIF, takes
    // another branch for that ENDIF, unless `hideElsePart`: then the else
    // part holds two bytes that show as nothing, and the ELSE's own jump
    // makes the ENDIF.
    bool hideElsePart = false;
    // A label right before an IF HITBY CharacterN is the target of a branch
    // that makes no ENDIF of the text, unless `padJoinedHitByLabels`: then
    // it stands before two bytes that show as nothing.
    bool padJoinedHitByLabels = false;
    // An ELSE's jump that may make an ENDIF is taken after every branch that
    // reaches, unless `jumpsFirst`: then before, which saves the branches for
    // the places only a branch can make, an ELSE's.
    bool jumpsFirst = false;
    // For the items, from the first, the paddings before each: before a
    // statement, after the ENDIFs before it.
    std::vector<std::size_t> padsBefore;
    // The spare branches and jumps of the blocks before, numbered from 0: a
    // branch the block may aim at an ENDIF within its reach, a jump where a
    // GOTO down is followed by ENDIFs, and either past the end of the code,
    // for the text's last ENDIFs.
    std::vector<SpareProducer> spares;
    // The last offset a jump reaches, at the edition's highest address.
    std::size_t lastAddressable = 0;
};

struct BlockPlacement {
    PlacedBlock block;
    std::size_t end = 0;                            // the offset after the block's last byte
    std::map<std::string_view, std::size_t> labels; // where the block's labels stand
    std::size_t anchorsKept = 0;                    // labels named by an offset that stand there
    std::vector<std::size_t> lineItems;             // the item each placed line belongs to, or stands before
    std::vector<std::pair<std::size_t, std::string_view>> jumps; // each GOTO's placed line and its label
    // The branches and ELSE jumps of the block that make no ENDIF of the
    // text (their placed lines), and the spares of the blocks before that it
    // aims (their numbers, and where, past the end of the code for a branch:
    // into its own operand).
    std::vector<std::pair<std::size_t, SpareProducer>> spares;
    std::vector<std::pair<std::size_t, std::size_t>> sparesAimed;
    // The IF HITBY CharacterN items whose label found no branch to make it
    // a line.
    std::vector<std::size_t> unlinedHitBys;
};

BlockPlacement LayOutBlock(const BlockItems& block, std::size_t start, const LabelPlaces& labels,
                           const BlockOptions& options, CompileErrors& errors);
