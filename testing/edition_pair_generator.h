#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/byte_array.h"
#include "common/object_layout.h"
#include "converter/conversions.h"
#include "testing/seeded_random.h"

// One script compiled for both editions, for tests and benchmarks.
struct EditionPair {
    QZByteArray plain;
    QZByteArray e;
};

// Builds object files from the statements of the conversion table, laid out
// for both editions at once from the templates' text: a 240-byte header with
// random author and flag bytes and routine addresses that are zero or the
// start of a statement, then a code area of random statements: table rows
// with random operands, RTS, and JMP and JSR to statement starts.
//
// The two files are exact conversions of each other because the generator
// keeps clear of the files for which that does not hold:
// - Header addresses are zero or inside the code area. A plain address from
//   0x4A80 to 0x5BAF lies below the plain code area and stays, yet it lies
//   inside the e code area and would move on the way back; an e address from
//   0xEED0 up would wrap past 0xFFFF to below the plain code area.
// - Files stay below 0xA540 bytes as long as the caller keeps the code area
//   small: beyond that, plain addresses wrap past 0xFFFF (same trap).
// - The scan takes every statement whole, in both directions: no row's
//   template can match where a later row's statement begins (the table test
//   checks this), no row begins with JMP, and the rows that begin with JSR
//   call pages 0x17 to 0x19, while a jump or call into the code area of a
//   small file goes to page 0x4A or higher. A JSR to such a page followed by
//   the right branch would be taken for a run-time call, and converted back
//   to different bytes.
// Operands are often 0x20 or 0x4C, the bytes that would be taken for a JSR
// or JMP if the scan did not step over a matched row as a unit.
class EditionPairGenerator {
public:
    explicit EditionPairGenerator(std::uint32_t seed) : random_(seed) {}

    // A pair whose code area holds at least `codeBytes` bytes (a statement
    // longer than the remainder overshoots it).
    EditionPair Generate(std::size_t codeBytes)
    {
        files_ = {QZByteArray(object_layout::CODE_AREA), QZByteArray(object_layout::CODE_AREA)};
        statementStarts_.clear();
        jumpTargets_.clear();
        while (files_.plain.size() < object_layout::CODE_AREA + codeBytes)
            AppendStatement();
        for (std::size_t slot : jumpTargets_)
            WriteAddress(slot, slot + 1, RandomStatementStart());
        WriteHeader();
        return files_;
    }

private:
    static constexpr std::uint8_t JMP = 0x4C;
    static constexpr std::uint8_t JSR = 0x20;
    static constexpr std::uint8_t RTS = 0x60;

    SeededRandom random_;
    EditionPair files_;
    std::vector<std::size_t> statementStarts_;
    std::vector<std::size_t> jumpTargets_;

    std::size_t Below(std::size_t bound) { return random_.Below(bound); }
    std::uint8_t RandomByte() { return random_.Byte(); }

    void AppendStatement()
    {
        statementStarts_.push_back(files_.plain.size());
        switch (Below(10)) {
        case 0: AppendJump(JMP); break;
        case 1: AppendJump(JSR); break;
        case 2: AppendToBoth(RTS, RTS); break;
        default: AppendRow(CONVERSIONS[Below(CONVERSIONS.size())]);
        }
    }

    void AppendToBoth(std::uint8_t plain, std::uint8_t e)
    {
        files_.plain.push_back(plain);
        files_.e.push_back(e);
    }

    void AppendJump(std::uint8_t opcode)
    {
        AppendToBoth(opcode, opcode);
        jumpTargets_.push_back(files_.plain.size());
        AppendToBoth(0, 0);
        AppendToBoth(0, 0);
    }

    void AppendRow(const ConversionRow& row)
    {
        for (std::size_t k = 0; k < row.plain.size(); k += 2) {
            const std::string_view plain = row.plain.substr(k, 2);
            if (plain == "##") {
                const std::uint8_t operand = RandomOperand();
                AppendToBoth(operand, operand);
            } else {
                AppendToBoth(HexByte(plain), HexByte(row.e.substr(k, 2)));
            }
        }
    }

    std::uint8_t RandomOperand()
    {
        static constexpr std::uint8_t OPCODE_LOOKALIKES[] = {JSR, JMP};
        return Below(2) == 0 ? OPCODE_LOOKALIKES[Below(2)] : RandomByte();
    }

    static std::uint8_t HexByte(std::string_view pair)
    {
        unsigned value = 0;
        std::from_chars(pair.data(), pair.data() + pair.size(), value, 16);
        return static_cast<std::uint8_t>(value);
    }

    // A file offset, or 0 for "no routine" and an empty code area.
    std::size_t RandomStatementStart()
    {
        return statementStarts_.empty() ? 0 : statementStarts_[Below(statementStarts_.size())];
    }

    std::size_t RandomRoutineStart() { return Below(3) == 0 ? 0 : RandomStatementStart(); }

    void WriteHeader()
    {
        using namespace object_layout;
        for (std::size_t offset = 0; offset < CODE_AREA; ++offset)
            SetInBoth(offset, RandomByte());
        for (std::size_t t = 0; t < TYPE_COUNT; ++t) {
            WriteAddress(ACTION_LOW + t, ACTION_HIGH + t, RandomRoutineStart());
            WriteAddress(HITS_LOW + t, HITS_HIGH + t, RandomRoutineStart());
        }
    }

    void SetInBoth(std::size_t offset, std::uint8_t byte)
    {
        files_.plain[offset] = byte;
        files_.e[offset] = byte;
    }

    // The run-time address of file offset `target` in each edition, 0 for 0.
    void WriteAddress(std::size_t low, std::size_t high, std::size_t target)
    {
        WriteAddressOf(files_.plain, low, high, target == 0 ? 0 : target + object_layout::PLAIN_LOAD_BASE);
        WriteAddressOf(files_.e, low, high, target == 0 ? 0 : target + object_layout::E_LOAD_BASE);
    }

    static void WriteAddressOf(QZByteArray& file, std::size_t low, std::size_t high, std::size_t address)
    {
        file[low] = static_cast<std::uint8_t>(address & 0xFF);
        file[high] = static_cast<std::uint8_t>((address >> 8) & 0xFF);
    }
};
