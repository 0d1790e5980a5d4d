/*
 * Builds an object file from a seed. SampleBuilder picks which types get an action routine, a hits
 * routine or both, shares the code area among those routines, and fills each routine with
 * statements drawn from the pattern table, either structured or jump-heavy. It then writes the
 * header (author, flag bytes, routine addresses) and the bytes of each statement. Build fixes the
 * order of these steps: the layout needs the routine list, the statements need each routine's
 * bounds, and operand writing needs both. Free functions after the builder make sweep options,
 * descriptions, the other edition's call templates, a foreign game's file and a backward-branch
 * file.
 */
#include "testing/sample_object_file.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "common/byte_template.h"
#include "common/object_layout.h"
#include "compiler/compile.h"
#include "converter/conversions.h"
#include "decompiler/decompile.h"
#include "decompiler/patterns.h"
#include "decompiler/templates.h"
#include "testing/sample_plan.h"
#include "testing/sample_structured_code.h"

namespace {

using namespace object_layout;

constexpr std::string_view AUTHOR = "Sample\r";
// The highest 16-bit address. lastReachable_ subtracts the load base from it to get the last file
// offset that a 16-bit address can reach.
constexpr std::uint32_t ADDRESS_LIMIT = 0xFFFF;

// A pattern counts as a jump when one of its operands is a relative branch target or an absolute
// address.
bool IsJump(std::uint8_t pattern)
{
    return HasOperand(pattern, OperandForm::BranchTarget) || HasOperand(pattern, OperandForm::Address);
}

// Matches substrings, so the word "KEY" excludes every template whose text holds it anywhere, such
// as "IF NOT KEY".
bool IsExcluded(std::string_view text, const std::vector<std::string>& excluded)
{
    return std::any_of(excluded.begin(), excluded.end(),
                       [text](const std::string& word) { return text.find(word) != std::string_view::npos; });
}

class SampleBuilder {
public:
    // lastReachable_ is computed from loadBase_, so loadBase_ must stay declared before it.
    explicit SampleBuilder(const SampleOptions& options)
        : options_(options),
          random_(options.seed),
          loadBase_(LoadBase(options.eEdition)),
          lastReachable_(ADDRESS_LIMIT - loadBase_)
    {
        // statementPool_ gets every pattern index that neither exclusion list removes, and
        // jumpPool_ gets the jumps among them. jumpPool_ is therefore always a subset of
        // statementPool_.
        for (std::size_t i = 0; i < PATTERNS.size(); ++i) {
            if (IsExcluded(PATTERNS[i].text, options.excludedStatements) ||
                std::ranges::find(options.excludedTemplates, PATTERNS[i].hex) != options.excludedTemplates.end())
                continue;
            statementPool_.push_back(static_cast<std::uint8_t>(i));
            if (IsJump(static_cast<std::uint8_t>(i)))
                jumpPool_.push_back(static_cast<std::uint8_t>(i));
        }
    }

    QZByteArray Build()
    {
        // The file is kept at least as long as the header area, so header writes stay in bounds
        // for tiny sizes. The resize below trims it back to the requested length.
        file_.assign(std::max(options_.size, CODE_AREA), 0);
        ChooseRoutines();
        LayOutRoutines();
        ChooseStatements();
        WriteHeader();
        for (const SampleStatement& statement : statements_)
            WriteStatement(statement);
        file_.resize(options_.size);
        return file_;
    }

private:
    // Some types have no routine, some a hits routine only, some both.
    void ChooseRoutines()
    {
        for (int t = 0; t < TYPE_COUNT; ++t) {
            // Rolls 0–9 give no routine, 10–19 a hits routine only, 20–44 both routines, and 45–99
            // an action routine only.
            const std::size_t roll = random_.Below(100);
            const bool action = roll >= 20;
            const bool hits = (roll >= 10 && roll < 20) || (roll >= 20 && roll < 45);
            if (action)
                routines_.push_back({t, BlockKind::Action});
            if (hits)
                routines_.push_back({t, BlockKind::Hits});
        }
        // Every routine needs at least one byte. With 5 code bytes, for example, only the first 5
        // routines chosen survive.
        const std::size_t codeBytes = options_.size > CODE_AREA ? options_.size - CODE_AREA : 0;
        routines_.resize(std::min(routines_.size(), codeBytes));
    }

    // Shares the code area out by random weights, every routine at least one
    // byte long. When the last routine would begin beyond a 16-bit address's
    // reach, the others close up before it and it takes the rest.
    void LayOutRoutines()
    {
        // Also guards the count - 1 arithmetic and weights.back() below, which would break on an
        // empty list.
        if (routines_.empty())
            return;
        const std::size_t count = routines_.size();
        const std::size_t codeBytes = options_.size - CODE_AREA;
        std::vector<std::size_t> weights(count);
        std::size_t weightSum = 0;
        for (std::size_t& weight : weights)
            weightSum += weight = 1 + random_.Below(4);
        // The routines before the last one get their weight's share of the code bytes left after
        // one byte is reserved per routine, plus their own reserved bytes. Take codeBytes 100 and
        // weights 2,1,1: frontWeight is 3 and frontShare is 97*3/4 + 2 = 74.
        const std::size_t frontWeight = weightSum - weights.back();
        const std::size_t frontShare = (codeBytes - count) * frontWeight / weightSum + (count - 1);
        // The cap makes the last routine start no later than lastReachable_, so its header address
        // still fits in 16 bits.
        const std::size_t frontBytes = std::min<std::size_t>(frontShare, lastReachable_ - CODE_AREA);

        std::size_t offset = CODE_AREA;
        for (std::size_t i = 0; i + 1 < count; ++i) {
            routines_[i].start = offset;
            // Continuing the example, the lengths come to 1 + 72*2/3 = 49 and 1 + 72/3 = 25, and
            // the last routine takes 100 - 74 = 26. Floor division keeps the front routines inside
            // frontBytes.
            routines_[i].length = 1 + (frontBytes - (count - 1)) * weights[i] / frontWeight;
            offset += routines_[i].length;
        }
        routines_.back().start = offset;
        routines_.back().length = CODE_AREA + codeBytes - offset;
    }

    void ChooseStatements()
    {
        if (options_.family == SampleFamily::Realistic)
            ChooseStructuredStatements();
        else
            ChooseJumpHeavyStatements();
    }

    void ChooseStructuredStatements()
    {
        // AimJumps runs only after every routine is planned, so all statements exist when targets
        // are chosen.
        StructuredCode code(random_, statementPool_, lastReachable_, statements_);
        for (std::size_t r = 0; r < routines_.size(); ++r)
            code.PlanRoutine(r, routines_[r]);
        code.AimJumps(routines_);
    }

    // Fills each routine with statements that fit, half of them jumps or
    // branches, then END in its last byte. Their targets are drawn as the
    // bytes are written.
    void ChooseJumpHeavyStatements()
    {
        for (std::size_t r = 0; r < routines_.size(); ++r) {
            std::size_t offset = routines_[r].start;
            const std::size_t last = routines_[r].Last();
            // Stops short of the last byte, which is kept for END. PickFitting is given the bytes
            // left before it.
            while (offset < last) {
                const bool jump = random_.Percent(50) && !jumpPool_.empty();
                const std::uint8_t pattern = PickFitting(random_, jump ? jumpPool_ : statementPool_, last - offset, fitting_);
                // The target stays empty, so WriteOperand draws it from starts_ when it writes the
                // bytes.
                statements_.push_back({pattern, offset, r, std::nullopt});
                offset += PatternLength(pattern);
            }
            statements_.push_back({END_PATTERN, last, r, std::nullopt});
        }
        // Routines are laid out in rising order and statements rise within each routine, so
        // starts_ is sorted. The lower_bound and upper_bound searches below rely on this.
        for (const SampleStatement& statement : statements_)
            starts_.push_back(statement.offset);
    }

    void WriteHeader()
    {
        std::copy(AUTHOR.begin(), AUTHOR.end(), file_.begin());
        for (int t = 0; t < TYPE_COUNT; ++t) {
            // Each of the three flag tables holds one byte per type.
            file_[FIRST_FLAGS + t] = SparseByte();
            file_[SECOND_FLAGS + t] = SparseByte();
            file_[USER_FLAGS + t] = SparseByte();
        }
        for (const SampleRoutine& routine : routines_) {
            // Each type has a low byte in its table, and the high byte sits 0x20 further on. A
            // routine at run-time address 0x1A2B stores 0x2B and 0x1A.
            const std::size_t low = (routine.kind == BlockKind::Action ? ACTION_LOW : HITS_LOW) + routine.type;
            const std::uint32_t address = loadBase_ + static_cast<std::uint32_t>(routine.start);
            file_[low] = static_cast<std::uint8_t>(address & 0xFF);
            file_[low + 0x20] = static_cast<std::uint8_t>(address >> 8);
        }
    }

    void WriteStatement(const SampleStatement& statement)
    {
        const Template& t = Templates()[statement.pattern];
        const std::span<std::uint8_t> bytes = std::span(file_).subspan(statement.offset, t.hex.length);
        // Slot bytes are randomized first, so a slot that no operand covers still gets a value.
        // Operands then overwrite their own bytes.
        for (std::size_t k = 0; k < t.hex.length; ++k)
            bytes[k] = t.hex.isSlot[k] ? RandomByte() : t.hex.literal[k];
        for (std::size_t i = 0; i < t.text.size(); ++i)
            if (const auto* operand = std::get_if<Operand>(&t.text[i]))
                WriteOperand(statement, *operand, NamesCharacter(t, i), bytes);
    }

    void WriteOperand(const SampleStatement& statement, const Operand& operand, bool namesCharacter,
                      std::span<std::uint8_t> bytes)
    {
        std::uint8_t& v = bytes[operand.k];
        switch (operand.form) {
        case OperandForm::Decimal:
            // A number that names a character stays below the type count, so it names an existing
            // type. Other numbers fall in 0–99.
            v = static_cast<std::uint8_t>(random_.Below(namesCharacter ? TYPE_COUNT : 100));
            return;
        case OperandForm::Colour:
        case OperandForm::DirectionLetter:
            v = static_cast<std::uint8_t>(random_.Below(8));
            return;
        case OperandForm::EventNumber:
            // Gives a run of low bits, from 1 (n=0) through 3 and 7 up to 255 (n=7).
            v = static_cast<std::uint8_t>((2u << random_.Below(8)) - 1);
            return;
        case OperandForm::BitNumber:
            v = static_cast<std::uint8_t>(1u << random_.Below(8));
            return;
        case OperandForm::DirectionWord:
            v = DIRECTIONS[random_.Below(DIRECTIONS.size())].value;
            return;
        case OperandForm::BranchTarget: {
            // The branch offset is relative to the byte after the operand. A target 5 bytes back
            // stores 0xFB through the unsigned wrap.
            const std::size_t from = statement.offset + operand.k + 1;
            const std::size_t target = statement.target ? *statement.target : BranchTarget(statement.routine, from);
            v = static_cast<std::uint8_t>(target - from);
            return;
        }
        case OperandForm::Address: {
            const std::size_t target = statement.target ? *statement.target : AnyStart();
            const std::uint32_t address = loadBase_ + static_cast<std::uint32_t>(target);
            // The high byte goes at k and the low byte at kLow.
            v = static_cast<std::uint8_t>(address >> 8);
            bytes[operand.kLow] = static_cast<std::uint8_t>(address & 0xFF);
            return;
        }
        case OperandForm::Chance: {
            // The value lies in 1..0x7FFF, so it is never zero and its high byte is at most 0x7F.
            const std::size_t chance = 1 + random_.Below(0x7FFF);
            v = static_cast<std::uint8_t>(chance >> 8);
            bytes[operand.kLow] = static_cast<std::uint8_t>(chance & 0xFF);
            return;
        }
        }
    }

    // Whether the operand at `piece` follows the literal "Character".
    static bool NamesCharacter(const Template& t, std::size_t piece)
    {
        // Piece 0 has no literal before it.
        const auto* literal = piece > 0 ? std::get_if<std::string_view>(&t.text[piece - 1]) : nullptr;
        return literal != nullptr && literal->ends_with("Character");
    }

    // A statement start inside the routine within a relative branch's reach
    // of `from`, forward more often than back. In the table a branch's
    // operand is its statement's last byte, so the next statement begins at
    // `from` and there is always a forward target.
    std::size_t BranchTarget(std::size_t routine, std::size_t from)
    {
        const SampleRoutine& home = routines_[routine];
        // The search window is clipped to the routine and to the branch's reach both ways. [first,
        // here) holds the backward starts and [here, last) the forward ones.
        const std::size_t low = std::max(home.start, from > BRANCH_REACH_BACK ? from - BRANCH_REACH_BACK : 0);
        const std::size_t high = std::min(home.Last(), from + BRANCH_REACH_FORWARD);
        const auto first = std::lower_bound(starts_.begin(), starts_.end(), low);
        const auto here = std::lower_bound(starts_.begin(), starts_.end(), from);
        const auto last = std::upper_bound(starts_.begin(), starts_.end(), high);
        // Backward is chosen only when a backward start exists: always when no forward one does,
        // and otherwise one time in four.
        const bool back = here != first && (here == last || random_.Percent(25));
        return back ? PickFrom(first, here) : PickFrom(here, last);
    }

    // Any statement start that a 16-bit address reaches.
    std::size_t AnyStart()
    {
        // Statement starts from the code area's beginning up to lastReachable_.
        return PickFrom(std::lower_bound(starts_.begin(), starts_.end(), CODE_AREA),
                        std::upper_bound(starts_.begin(), starts_.end(), lastReachable_));
    }

    std::size_t PickFrom(std::vector<std::size_t>::const_iterator first, std::vector<std::size_t>::const_iterator last)
    {
        return first[static_cast<std::ptrdiff_t>(random_.Below(static_cast<std::size_t>(last - first)))];
    }

    std::uint8_t RandomByte() { return static_cast<std::uint8_t>(random_.Next()); }

    // Each bit set with a chance of one in four.
    std::uint8_t SparseByte() { return RandomByte() & RandomByte(); }

    // A reference, so the builder must not outlive the options. GenerateObjectFile builds and
    // discards it within one expression.
    const SampleOptions& options_;
    SeededRandom random_;
    const std::uint32_t loadBase_;
    const std::uint32_t lastReachable_;
    std::vector<std::uint8_t> statementPool_;
    std::vector<std::uint8_t> jumpPool_;
    std::vector<std::uint8_t> fitting_;
    std::vector<SampleRoutine> routines_;
    std::vector<SampleStatement> statements_;
    std::vector<std::size_t> starts_; // of every statement, for jump-heavy targets
    QZByteArray file_;
};

} // namespace

QZByteArray GenerateObjectFile(const SampleOptions& options)
{
    return SampleBuilder(options).Build();
}

// Loops over family, then edition, then size, then seed, giving 12 options for each size.
std::vector<SampleOptions> SampleSweep(std::initializer_list<std::size_t> sizes)
{
    std::vector<SampleOptions> sweep;
    for (const SampleFamily family : {SampleFamily::Realistic, SampleFamily::JumpHeavy})
        for (const bool eEdition : {false, true})
            for (const std::size_t size : sizes)
                for (std::uint64_t seed = 1; seed <= 3; ++seed) {
                    SampleOptions& options = sweep.emplace_back();
                    options.family = family;
                    options.eEdition = eEdition;
                    options.size = size;
                    options.seed = seed;
                }
    return sweep;
}

// The family is printed as its enum number, for example "family 1 e size 600 seed 2".
std::string Described(const SampleOptions& options)
{
    return "family " + std::to_string(static_cast<int>(options.family)) + (options.eEdition ? " e" : " plain") +
           " size " + std::to_string(options.size) + " seed " + std::to_string(options.seed);
}

std::vector<std::string> OtherEditionCalls(bool eEdition)
{
    std::vector<std::string> calls;
    for (const TemplateRow& pattern : PATTERNS) {
        const ByteTemplate template_ = ReadByteTemplate(pattern.hex);
        // A pattern qualifies when it matches the other edition's form of a conversion row whose
        // two forms differ. A row with equal forms belongs to both editions and never qualifies.
        const auto isOtherEditionForm = [&](const ConversionRow& row) {
            return row.plain != row.e && template_ == ReadByteTemplate(eEdition ? row.plain : row.e);
        };
        if (std::ranges::any_of(CONVERSIONS, isOtherEditionForm))
            calls.emplace_back(pattern.hex);
    }
    return calls;
}

QZByteArray AnotherGamesFile(bool eEdition)
{
    return CompileScript({"Author: Someone else", "NAME Character0", "DEFINE ACTION", "  MOVE(F)", "  END"}, eEdition)
        .file;
}

std::size_t SixteenBitFileSize(bool eEdition)
{
    // Chosen so that the last byte, at offset size - 1, loads at loadBase + size - 1 = 0xFFFF.
    return 0x10000 - object_layout::LoadBase(eEdition);
}

QZByteArray BackwardBranchFile(bool eEdition, std::size_t size)
{
    using namespace object_layout;
    const std::uint32_t loadBase = LoadBase(eEdition);
    constexpr std::uint8_t BRANCH[] = {0xC9, 0x05, 0xD0, 0xFC};
    QZByteArray bytes(size, 0);
    bytes[0] = 0x0D; // an empty author field
    const std::uint32_t start = loadBase + CODE_AREA;
    // Only type 0's action entry is set, and it points at the start of the code area.
    bytes[ACTION_LOW] = start & 0xFF;
    bytes[ACTION_HIGH] = static_cast<std::uint8_t>(start >> 8);
    // Copies whole four-byte units while they fit. Any remainder of under four bytes stays zero.
    for (std::size_t at = CODE_AREA; at + sizeof BRANCH <= size; at += sizeof BRANCH)
        std::copy(std::begin(BRANCH), std::end(BRANCH), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return bytes;
}
