#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/hex.h"
#include "common/line_list.h"
#include "common/text_form.h"
#include "testing/seeded_random.h"

// Made-up direct output of the decompiler, for testing and timing the tidy
// pass: the author line, then 32 type sections (separator, NAME, DEFINE TYPE,
// flag lines, a code block under DEFINE ACTION or DEFINE HITS) whose code
// lines "HHHH: text" are rich in jumps. Jump targets hit lines of the same
// block forward and backward, lines of other blocks, places between lines,
// places outside the listed code and, for GOTO, routines below the load base
// (eight digits). Blocks may overlap, so an offset can stand on two lines;
// a wide sample runs its offsets past 0xFFFF into five digits. The author's
// name is sometimes made of jump-like pieces, as the author field is free
// text. The same seed gives the same lines.
class DirectOutputSample {
public:
    struct Shape {
        std::size_t codeLines;
        bool wideOffsets;
    };

    static LineList Make(std::uint32_t seed, Shape shape) { return DirectOutputSample(seed).Lines(shape); }

private:
    static constexpr std::uint32_t CODE_AREA = 0xF0;
    static constexpr std::uint32_t WIDE_START = 0xFF80;
    static constexpr int TYPE_COUNT = 32;
    static constexpr std::array<std::uint32_t, 8> TEMPLATE_SIZES = {1, 2, 2, 3, 4, 5, 6, 7};

    explicit DirectOutputSample(std::uint32_t seed) : random_(seed) {}

    std::uint32_t Below(std::size_t n) { return static_cast<std::uint32_t>(random_.Below(n)); }
    bool Chance(std::uint32_t percent) { return Below(100) < percent; }

    template <std::size_t N>
    std::string_view OneOf(const std::array<std::string_view, N>& choices)
    {
        return choices[Below(N)];
    }

    LineList Lines(Shape shape)
    {
        nextOffset_ = shape.wideOffsets ? WIDE_START : CODE_AREA;
        LineList lines{AuthorLine()};
        const std::size_t perBlock = shape.codeLines / TYPE_COUNT + 1;
        for (int type = 0; type < TYPE_COUNT; ++type) {
            lines.push_back(SEPARATOR_LINE);
            lines.push_back("NAME Character" + std::to_string(type));
            lines.push_back("DEFINE TYPE");
            AppendFlags(lines);
            if (Chance(85))
                AppendBlock(lines, perBlock / 2 + Below(perBlock));
        }
        return lines;
    }

    std::string AuthorLine()
    {
        static constexpr std::array<std::string_view, 16> PIECES = {
            "GOTO", " ", "0x", "0100", "0112", "01120", "LABE", "Label", "Auth", "IF ", "NOT", "ENDIF", "x", "-", ":", "Fred",
        };
        std::string name;
        if (Chance(50)) {
            while (name.size() < AUTHOR_FIELD_SIZE && Chance(85))
                name += OneOf(PIECES);
            name.resize(std::min(name.size(), AUTHOR_FIELD_SIZE));
        } else {
            name = "Fred";
        }
        return std::string(AUTHOR_PREFIX) + name;
    }

    void AppendFlags(LineList& lines)
    {
        static constexpr std::array<std::string_view, 16> FLAGS = {
            "invalid0", "Transport", "invalid1", "Squash", "One",   "Cycle",   "Two",    "Under",
            "Four",     "VPush",     "invalid5", "HPush",  "Gorvin", "Deadly", "Animate", "Solid",
        };
        for (std::string_view flag : FLAGS)
            if (Chance(10))
                lines.emplace_back(flag);
        for (int bit = 0; bit < 8; ++bit)
            if (Chance(5))
                lines.push_back("UserFlag" + std::to_string(bit));
    }

    void AppendBlock(LineList& lines, std::size_t count)
    {
        const bool action = Chance(80);
        lines.push_back(action ? "DEFINE ACTION" : "DEFINE HITS");
        if (Chance(10) && !blockStarts_.empty())
            nextOffset_ = blockStarts_[Below(blockStarts_.size())];  // overlapping blocks
        blockStarts_.push_back(nextOffset_);
        offsets_.clear();
        for (std::size_t i = 0; i <= count; ++i) {
            offsets_.push_back(nextOffset_);
            nextOffset_ += TEMPLATE_SIZES[Below(TEMPLATE_SIZES.size())];
        }
        const std::size_t innerHits = action && Chance(20) ? Below(count + 1) : count + 1;
        for (std::size_t i = 0; i < count; ++i) {
            if (i == innerHits)
                lines.push_back("DEFINE HITS");
            lines.push_back(Hex(offsets_[i], 4) + ": " + Statement(i));
            if (hitByNext_ && i + 1 < count) {
                ++i;
                lines.push_back(Hex(offsets_[i], 4) + ": " + ContentsJump(i));
            }
            hitByNext_ = false;
        }
    }

    std::string Statement(std::size_t i)
    {
        static constexpr std::array<std::string_view, 16> PLAIN = {
            "MOVE(E)", "MOVE(N)", "LOOK(F)", "LOOK(NW)", "SCORE(12)", "SOUND(3)", "EFFECT(0)", "FLIP",
            "STATE(1)", "FLASH(RED)", "KILLGORVIN", "CREATE(Character5,SE)", "CREATE(Character2)",
            "CHANGE(Character1,Character7)", "CREATE(CONTENTS,S)", "CREATE(Character5,@yy)",
        };
        const std::uint32_t roll = Below(100);
        if (roll < 35)
            return ConditionalJump(i);
        if (roll < 43) {
            hitByNext_ = true;
            return "IF HITBY";
        }
        if (roll < 60)
            return "GOTO 0x" + GotoTarget(i);
        if (roll < 64)
            return "UNKNOWN COMMAND";
        if (roll < 68)
            return Hex(Below(256), 2);  // a byte no template matched
        if (roll < 72)
            return "END";
        return std::string(OneOf(PLAIN));
    }

    std::string ConditionalJump(std::size_t i)
    {
        static constexpr std::array<std::string_view, 20> CONDITIONS = {
            "IF KEY",          "IF NOT KEY",        "IF MOVING",         "IF NOT MOVING",
            "IF EASTOF",       "IF NOT NORTHOF",    "IF NOT STATE(0)",   "IF NOT STATE(1)",
            "IF EVENT(2)",     "IF NOT EVENT(0)",   "IF UserFlag7",      "IF NOT UserFlag3",
            "IF UserFlag!xx",  "IF CHANCE(50%)",    "IF NOT CHANCE(12.5%)", "IF HITBY(Character0)",
            "IF NOT HITBY(Character0)", "IF CONTENTS Character3", "IF NOT CONTENTS Character3", "IF NOT SOUTHOF",
        };
        return std::string(OneOf(CONDITIONS)) + " GOTO 0x" + BranchTarget(i);
    }

    std::string ContentsJump(std::size_t i)
    {
        return std::string(Chance(50) ? "IF NOT CONTENTS" : "IF CONTENTS") + " Character" + std::to_string(Below(32)) +
               " GOTO 0x" + BranchTarget(i);
    }

    // A branch target: four or more digits of a file offset.
    std::string BranchTarget(std::size_t i) { return Hex(TargetOffset(i), 4); }

    // A GOTO target: a run-time address minus the load base, four digits, or
    // eight beginning FFFF when the address lies below the load base.
    std::string GotoTarget(std::size_t i)
    {
        if (Chance(8))
            return "FFFF" + Hex(Below(0x10000), 4);
        return Hex(TargetOffset(i) & 0xFFFF, 4);
    }

    std::uint32_t TargetOffset(std::size_t i)
    {
        const std::uint32_t roll = Below(100);
        const std::size_t last = offsets_.size() - 1;
        if (roll < 55) {  // a line of this block, or the place just past it
            const std::size_t from = i > 6 ? i - 6 : 0;
            return offsets_[std::min(last, from + Below(18))];
        }
        if (roll < 63)
            return offsets_[std::min(last, i + 1 + Below(4))] + 1;  // maybe between lines
        if (roll < 73)
            return blockStarts_[Below(blockStarts_.size())] + Below(8);  // another block
        if (roll < 83)
            return offsets_[i] >= 0x10000 ? offsets_[i] >> 4 : nextOffset_ + Below(64);  // a five-digit line's first four
        return CODE_AREA + Below(0x400);
    }

    SeededRandom random_;
    std::uint32_t nextOffset_ = CODE_AREA;
    std::vector<std::uint32_t> blockStarts_;
    std::vector<std::uint32_t> offsets_;
    bool hitByNext_ = false;
};
