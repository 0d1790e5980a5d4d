/*
 * Builds a random object file of a requested size: a header with author text, flag bytes and
 * routine addresses, then a code area of routines filled with statements drawn from the compiled
 * byte templates. SampleBuilder works in stages. It chooses which types get action and hits
 * routines, shares the code area among them, fills each routine with statements ending in END,
 * then writes the header and each statement's bytes. Later stages read the routine list, statement
 * list and sorted statement starts that earlier stages build, so the order of calls in Build
 * matters. All randomness comes from one generator seeded from the options, so equal options give
 * equal files.
 */
#include "decompiler/sample_object_file.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "common/object_layout.h"
#include "decompiler/code_block.h"
#include "decompiler/compiled_patterns.h"
#include "decompiler/operand_tables.h"

namespace {

using namespace object_layout;

constexpr std::string_view AUTHOR = "Sample\r";
// The highest 16-bit address: a routine or jump target must lie at or below it once the load base
// is added.
constexpr std::uint32_t ADDRESS_LIMIT = 0xFFFF;
// A relative branch reaches from 128 bytes back to 127 bytes forward of the byte after its
// operand.
constexpr std::size_t BRANCH_REACH_BACK = 128;
constexpr std::size_t BRANCH_REACH_FORWARD = 127;

// SplitMix64: small, and the same numbers on every platform.
class SampleRandom {
public:
    explicit SampleRandom(std::uint64_t seed) : state_(seed) {}

    std::uint64_t Next()
    {
        // Each call advances the state by a fixed odd step and scrambles the result, so the
        // sequence depends only on the seed.
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // A number from 0 to n - 1 (n > 0).
    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }

    // True with a chance of percent in a hundred, e.g. Percent(25) for a roll of 0 to 24.
    bool Percent(unsigned percent) { return Below(100) < percent; }

private:
    std::uint64_t state_;
};

struct Routine {
    // Index of the type whose header entry points at this routine; start is a file offset and
    // length counts bytes from it.
    int type = 0;
    BlockKind kind = BlockKind::Action;
    std::size_t start = 0;
    std::size_t length = 0;
};

struct Statement {
    // An index into BYTE_PATTERNS, which fits in a byte because the table has 105 rows.
    std::uint8_t pattern = 0;
    std::size_t offset = 0;
    std::size_t routine = 0;
};

// A template counts as a jump if it writes a relative branch or a 16-bit address, whether or not
// it is conditional.
bool IsJump(const BytePattern& pattern)
{
    const auto pieces = std::span(pattern.pieces).first(pattern.pieceCount);
    return std::any_of(pieces.begin(), pieces.end(), [](const TextPiece& piece) {
        return piece.form == PieceForm::BranchTarget || piece.form == PieceForm::Address;
    });
}

bool IsExcluded(std::string_view text, const std::vector<std::string>& excluded)
{
    // Excluded words match as substrings of the statement text, so "GOTO" removes every
    // conditional branch as well as the plain jumps.
    return std::any_of(excluded.begin(), excluded.end(),
                       [text](const std::string& word) { return text.find(word) != std::string_view::npos; });
}

class SampleBuilder {
public:
    // lastReachable_ is the largest file offset whose address, once the load base is added, still
    // fits in 16 bits.
    explicit SampleBuilder(const SampleOptions& options)
        : options_(options),
          random_(options.seed),
          loadBase_(LoadBase(options.eEdition)),
          lastReachable_(ADDRESS_LIMIT - loadBase_)
    {
        for (std::size_t i = 0; i < BYTE_PATTERNS.size(); ++i) {
            if (IsExcluded(PATTERNS[i].text, options.excludedStatements))
                continue;
            statementPool_.push_back(static_cast<std::uint8_t>(i));
            if (IsJump(BYTE_PATTERNS[i]))
                jumpPool_.push_back(static_cast<std::uint8_t>(i));
        }
    }

    QZByteArray Build()
    {
        // The buffer is at least CODE_AREA long so header writes stay in bounds even for a small
        // size. It is cut to exactly options_.size at the end, which can drop part of the header.
        file_.assign(std::max(options_.size, CODE_AREA), 0);
        ChooseRoutines();
        LayOutRoutines();
        ChooseStatements();
        WriteHeader();
        for (const Statement& statement : statements_)
            WriteStatement(statement);
        file_.resize(options_.size);
        return file_;
    }

private:
    // Some types have no routine, some a hits routine only, some both.
    void ChooseRoutines()
    {
        for (int t = 0; t < TYPE_COUNT; ++t) {
            const std::size_t roll = random_.Below(100);
            const bool action = roll >= 20;
            // Rolls 0 to 9 give no routine (10%), 10 to 19 a hits routine only (10%), 20 to 44
            // both (25%) and 45 to 99 an action routine only (55%). Within a type, the action
            // routine comes before the hits routine.
            const bool hits = (roll >= 10 && roll < 20) || (roll >= 20 && roll < 45);
            if (action)
                routines_.push_back({t, BlockKind::Action});
            if (hits)
                routines_.push_back({t, BlockKind::Hits});
        }
        const std::size_t codeBytes = options_.size > CODE_AREA ? options_.size - CODE_AREA : 0;
        // Keeps at most one routine per code byte, so every routine can have its one byte for END;
        // no code area means no routines.
        routines_.resize(std::min(routines_.size(), codeBytes));
    }

    // Shares the code area out by random weights, every routine at least one
    // byte long. When the last routine would begin beyond a 16-bit address's
    // reach, the others close up before it and it takes the rest.
    void LayOutRoutines()
    {
        if (routines_.empty())
            return;
        const std::size_t count = routines_.size();
        const std::size_t codeBytes = options_.size - CODE_AREA;
        std::vector<std::size_t> weights(count);
        std::size_t weightSum = 0;
        for (std::size_t& weight : weights)
            weightSum += weight = 1 + random_.Below(4);
        const std::size_t frontWeight = weightSum - weights.back();
        // Each routine first gets one byte, and the spare bytes are split by weight. Example: 100
        // code bytes and weights 2, 1, 3 give (97 × 3 / 6) + 2 = 50 front bytes, lengths 1 + 48 ×
        // 2 / 3 = 33 and 1 + 48 / 3 = 17, and the last routine takes the other 50, rounding
        // remainders included.
        const std::size_t frontShare = (codeBytes - count) * frontWeight / weightSum + (count - 1);
        // The sum of the front lengths never exceeds frontBytes, so this cap keeps the last
        // routine's start within 16-bit reach. With one routine, frontWeight is zero and the loop
        // below does not run.
        const std::size_t frontBytes = std::min<std::size_t>(frontShare, lastReachable_ - CODE_AREA);

        std::size_t offset = CODE_AREA;
        for (std::size_t i = 0; i + 1 < count; ++i) {
            routines_[i].start = offset;
            routines_[i].length = 1 + (frontBytes - (count - 1)) * weights[i] / frontWeight;
            offset += routines_[i].length;
        }
        routines_.back().start = offset;
        routines_.back().length = CODE_AREA + codeBytes - offset;
    }

    // Fills each routine with statements that fit, then END in its last byte.
    void ChooseStatements()
    {
        for (std::size_t r = 0; r < routines_.size(); ++r) {
            std::size_t offset = routines_[r].start;
            const std::size_t endOffset = routines_[r].start + routines_[r].length - 1;
            // Statements fill only the bytes before endOffset. END is one byte, so PickStatement's
            // fallback always fits and the loop always advances.
            while (offset < endOffset) {
                const std::uint8_t pattern = PickStatement(endOffset - offset);
                statements_.push_back({pattern, offset, r});
                offset += BYTE_PATTERNS[pattern].length;
            }
            statements_.push_back({END_PATTERN, endOffset, r});
        }
        for (const Statement& statement : statements_)
            starts_.push_back(statement.offset);
    }

    std::uint8_t PickStatement(std::size_t room)
    {
        // Jump-heavy samples take half their picks from the jump pool when it is not empty.
        const bool jump = options_.family == SampleFamily::JumpHeavy && random_.Percent(50);
        const std::vector<std::uint8_t>& pool = jump && !jumpPool_.empty() ? jumpPool_ : statementPool_;
        // fitting_ is a member so its storage is reused across calls rather than reallocated for
        // every statement.
        fitting_.clear();
        for (const std::uint8_t pattern : pool)
            if (BYTE_PATTERNS[pattern].length <= room)
                fitting_.push_back(pattern);
        return fitting_.empty() ? END_PATTERN : fitting_[random_.Below(fitting_.size())];
    }

    void WriteHeader()
    {
        std::copy(AUTHOR.begin(), AUTHOR.end(), file_.begin());
        for (int t = 0; t < TYPE_COUNT; ++t) {
            file_[FIRST_FLAGS + t] = SparseByte();
            file_[SECOND_FLAGS + t] = SparseByte();
            file_[USER_FLAGS + t] = SparseByte();
        }
        for (const Routine& routine : routines_) {
            // The high byte of each routine address sits 0x20 after its low byte. Types without a
            // routine keep the zeros from Build.
            const std::size_t low = (routine.kind == BlockKind::Action ? ACTION_LOW : HITS_LOW) + routine.type;
            const std::uint32_t address = loadBase_ + static_cast<std::uint32_t>(routine.start);
            file_[low] = static_cast<std::uint8_t>(address & 0xFF);
            file_[low + 0x20] = static_cast<std::uint8_t>(address >> 8);
        }
    }

    void WriteStatement(const Statement& statement)
    {
        const BytePattern& pattern = BYTE_PATTERNS[statement.pattern];
        const std::span<std::uint8_t> bytes = std::span(file_).subspan(statement.offset, pattern.length);
        for (std::size_t k = 0; k < pattern.length; ++k)
            bytes[k] = pattern.isLiteral[k] ? pattern.literal[k] : RandomByte();
        for (std::uint8_t i = 0; i < pattern.pieceCount; ++i)
            WriteOperand(statement, pattern, i, bytes);
    }

    void WriteOperand(const Statement& statement, const BytePattern& pattern, std::size_t pieceIndex,
                      std::span<std::uint8_t> bytes)
    {
        const TextPiece& piece = pattern.pieces[pieceIndex];
        std::uint8_t& v = bytes[piece.k];
        switch (piece.form) {
        case PieceForm::Literal:
            return;
        case PieceForm::Decimal:
            // A number after the text "Character" names a type, so it stays below TYPE_COUNT;
            // other numbers run from 0 to 99.
            v = static_cast<std::uint8_t>(random_.Below(NamesCharacter(pattern, pieceIndex) ? TYPE_COUNT : 100));
            return;
        case PieceForm::Colour:
        case PieceForm::DirectionLetter:
            v = static_cast<std::uint8_t>(random_.Below(8));
            return;
        case PieceForm::EventNumber:
            // Masks of the low n bits: n from 1 to 8 gives 1, 3, 7, up to 255.
            v = static_cast<std::uint8_t>((2u << random_.Below(8)) - 1);
            return;
        case PieceForm::BitNumber:
            v = static_cast<std::uint8_t>(1u << random_.Below(8));
            return;
        case PieceForm::DirectionWord:
            v = DIRECTIONS[random_.Below(DIRECTIONS.size())].value;
            return;
        case PieceForm::BranchTarget: {
            const std::size_t from = statement.offset + piece.k + 1;
            // The stored byte is the target's distance from the byte after the operand, as an
            // unsigned byte. For example, a target 10 bytes back gives 0xF6.
            v = static_cast<std::uint8_t>(BranchTarget(statement.routine, from) - from);
            return;
        }
        case PieceForm::Address: {
            const std::uint32_t address = loadBase_ + static_cast<std::uint32_t>(JumpTarget(statement.routine));
            // The high byte goes in the piece's own slot and the low byte in kLow, matching
            // templates such as "4Cyyxx".
            v = static_cast<std::uint8_t>(address >> 8);
            bytes[piece.kLow] = static_cast<std::uint8_t>(address & 0xFF);
            return;
        }
        case PieceForm::Chance: {
            // The value runs from 1 to 0x7FFF, split high byte into the piece's slot and low byte
            // into kLow.
            const std::size_t chance = 1 + random_.Below(0x7FFF);
            v = static_cast<std::uint8_t>(chance >> 8);
            bytes[piece.kLow] = static_cast<std::uint8_t>(chance & 0xFF);
            return;
        }
        }
    }

    static bool NamesCharacter(const BytePattern& pattern, std::size_t pieceIndex)
    {
        return pieceIndex > 0 && pattern.pieces[pieceIndex - 1].text.ends_with("Character");
    }

    // A statement start inside the routine within a relative branch's reach
    // of `from`, forward more often than back. In the table a branch's
    // operand is its statement's last byte, so the next statement begins at
    // `from` and there is always a forward target.
    std::size_t BranchTarget(std::size_t routine, std::size_t from)
    {
        const Routine& home = routines_[routine];
        const std::size_t low = std::max(home.start, from > BRANCH_REACH_BACK ? from - BRANCH_REACH_BACK : 0);
        const std::size_t high = std::min(home.start + home.length - 1, from + BRANCH_REACH_FORWARD);
        const auto first = std::lower_bound(starts_.begin(), starts_.end(), low);
        const auto here = std::lower_bound(starts_.begin(), starts_.end(), from);
        const auto last = std::upper_bound(starts_.begin(), starts_.end(), high);
        // [first, here) holds the backward targets and [here, last) the forward ones. Back is
        // chosen one time in four when it exists, or always when no forward target lies within
        // reach.
        const bool back = here != first && (here == last || random_.Percent(25));
        return back ? PickFrom(first, here) : PickFrom(here, last);
    }

    // A statement start that a 16-bit address reaches: in realistic code
    // mostly one of the same routine, otherwise anywhere.
    std::size_t JumpTarget(std::size_t routine)
    {
        const Routine& home = routines_[routine];
        // A local target needs the routine to start within reach. High is still capped at
        // lastReachable_, since a routine can extend past it.
        const bool local = options_.family == SampleFamily::Realistic && random_.Percent(60) &&
                           home.start <= lastReachable_;
        const std::size_t low = local ? home.start : CODE_AREA;
        const std::size_t high = local ? std::min<std::size_t>(home.start + home.length - 1, lastReachable_)
                                       : lastReachable_;
        return PickFrom(std::lower_bound(starts_.begin(), starts_.end(), low),
                        std::upper_bound(starts_.begin(), starts_.end(), high));
    }

    std::size_t PickFrom(std::vector<std::size_t>::const_iterator first, std::vector<std::size_t>::const_iterator last)
    {
        // Uniform choice between first and last, which must not be equal.
        return first[static_cast<std::ptrdiff_t>(random_.Below(static_cast<std::size_t>(last - first)))];
    }

    std::uint8_t RandomByte() { return static_cast<std::uint8_t>(random_.Next()); }

    // Each bit set with a chance of one in four.
    std::uint8_t SparseByte() { return RandomByte() & RandomByte(); }

    // The last template row, END, serves as both routine terminator and fallback. The
    // static_assert breaks the build if the table's order changes.
    static constexpr std::uint8_t END_PATTERN = PATTERNS.size() - 1;
    static_assert(PATTERNS[END_PATTERN].text == "END");

    // Held by reference, so the options must outlive the builder, as they do in
    // GenerateObjectFile.
    const SampleOptions& options_;
    SampleRandom random_;
    const std::uint32_t loadBase_;
    const std::uint32_t lastReachable_;
    std::vector<std::uint8_t> statementPool_;
    std::vector<std::uint8_t> jumpPool_;
    std::vector<std::uint8_t> fitting_;
    std::vector<Routine> routines_;
    std::vector<Statement> statements_;
    std::vector<std::size_t> starts_;
    QZByteArray file_;
};

} // namespace

QZByteArray GenerateObjectFile(const SampleOptions& options)
{
    return SampleBuilder(options).Build();
}
