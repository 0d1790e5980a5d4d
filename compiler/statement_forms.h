#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/byte_array.h"
#include "common/byte_template.h"

// The template table read from the text side: the rows of PATTERNS whose
// statement text is a given line, with the value of each operand, and the
// bytes of a row placed at a file offset. The decompiler's compiled table is
// read here and nowhere else in the compiler.

// The code of one line: a row of the table and the values of its operands,
// or a single byte that no template gives (a fallback line).
struct LineCode {
    static constexpr std::uint8_t FALLBACK = 0xFF;
    static constexpr std::size_t MAX_OPERANDS = 2;

    std::uint8_t row = FALLBACK;
    // By operand, in the order of the row's compiled text: a byte, a file
    // offset (a branch's or a jump's target) or a chance out of 32768. A
    // fallback line's byte is values[0].
    std::array<std::uint32_t, MAX_OPERANDS> values{};

    bool operator==(const LineCode&) const = default;
};

// How a statement goes on, which is what a layout needs to know of it.
enum class StatementKind : std::uint8_t {
    Plain,       // on to the next statement
    Branch,      // an IF: a conditional branch, its target an operand
    HitByBranch, // "IF HITBY CharacterN": "IF HITBY" and then a branch
    BareIf,      // "IF HITBY" alone: an IF without a branch
    Jump,        // GOTO: an absolute jump, its target an operand
};

// The two ways the decompiler writes a conditional branch: as it stands, with
// its target ("IF KEY GOTO 0x010D"), or as the tidy pass leaves it, the
// condition turned round and the target gone ("IF NOT KEY").
enum class TextForm : std::uint8_t { Direct, Tidied };

struct StatementReading {
    StatementKind kind = StatementKind::Plain;
    std::vector<LineCode> choices; // empty when no row gives the text
    std::string fault;             // why, then
};

// The rows whose text, in that form, is `text`, each with its operand
// values, in table order. A fallback line is two upper-case hexadecimal
// digits. In the tidied form a GOTO names a label, which is no operand: the
// layout reads those lines itself, and no row is given for them.
StatementReading ReadStatement(std::string_view text, TextForm form);

// Puts the preferred code first: the rows of the edition's own routines, then
// those both editions share, then the other edition's (a file of one edition
// may call the other's, and its text reads the same). A statement that ends
// in a call reaches the routine with a jump (4C) when it is the last of its
// routine, with a subroutine call (20) otherwise; a GOTO jumps. Then rows
// that no longer template begins with, then the shortest.
void OrderChoices(std::vector<LineCode>& choices, bool eEdition, bool endsRoutine);

std::size_t CodeLength(const LineCode& code);

// The target of a branch or jump row, which a layout sets.
void SetTarget(LineCode& code, std::uint32_t offset);
std::optional<std::uint32_t> TargetOf(const LineCode& code);

// Where a branch row placed at p counts its distance from: the byte after
// its operand. A branch reaches from there 128 bytes back and 127 forward.
std::size_t BranchOrigin(const LineCode& code, std::size_t p);
inline constexpr std::size_t BRANCH_REACH_BACK = 128;
inline constexpr std::size_t BRANCH_REACH_FORWARD = 127;

// The bytes of the code placed at file offset p, or the reason they cannot
// be: a branch further than a relative branch reaches, or a jump target
// beyond the 16-bit address range.
struct CodeBytes {
    std::array<std::uint8_t, TEMPLATE_BYTES> bytes{};
    std::size_t length = 0;
};
std::optional<CodeBytes> WriteCode(const LineCode& code, std::size_t p, std::uint32_t loadBase, std::string& fault);

// The bytes of a code's place that other lines have written already.
using HeldBytes = std::array<std::optional<std::uint8_t>, TEMPLATE_BYTES>;

// The code's bytes with each byte that `held` names (one that another line
// has written there) in place of its own, where the row takes any byte there
// and the statement's text stays the same ("MOVE(N)" is 3 as well as 11);
// nothing when a held byte cannot be taken.
std::optional<CodeBytes> TakeHeldBytes(const LineCode& code, const CodeBytes& bytes, const HeldBytes& held,
                                       std::size_t p, std::uint32_t loadBase);

// Whether the decompiler's scan, at position p of the file, reads the code's
// row there (a fallback line: no row at all).
bool ScanReads(const QZByteArray& file, std::size_t p, const LineCode& code);

// Code the layouts write themselves: two bytes that show as nothing in
// tidied text ("UNKNOWN COMMAND"), the "IF HITBY" before a merged branch,
// and a jump (a JMP first, then a JSR), which the layout aims.
std::span<const LineCode> PaddingChoices();
std::span<const LineCode> HitByChoices();
std::span<const LineCode> JumpChoices();
LineCode HitByCode();
inline constexpr std::size_t PADDING_LENGTH = 2;
inline constexpr std::size_t JUMP_LENGTH = 3;
