#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/byte_template.h"
#include "compiler/script_text.h"
#include "decompiler/templates.h"

// The template table read from the text side, the inverse of writing a
// statement from its bytes (decompiler/templates.h): the templates whose
// statement text is a given line, with the value of each operand; and the
// bytes of a template placed at a file offset. The decompiler's table is
// read here and nowhere else in the compiler.

// A statement in code: a template of PATTERNS and the values of its
// operands, or a byte that no template gives (a fallback line).
struct Code {
    static constexpr std::uint8_t FALLBACK = ScannedCode::FALLBACK;
    static constexpr std::size_t MOST_OPERANDS = 2;

    std::uint8_t row = FALLBACK;
    // By operand, in the order of the template's text: a byte, a file
    // offset (a branch's or a jump's target) or a chance out of 32768. A
    // fallback line's byte is values[0].
    std::array<std::uint32_t, MOST_OPERANDS> values{};

    bool operator==(const Code&) const = default;
};

// How a statement goes on, which is what the way back needs to know of it.
enum class StatementKind : std::uint8_t {
    Plain,       // on to the next statement
    Branch,      // an IF: a conditional branch, its target an operand
    HitByBranch, // "IF HITBY CharacterN": "IF HITBY", then a branch
    BareIf,      // "IF HITBY" alone: an IF without a branch
    Jump,        // GOTO: an absolute jump, its target an operand
};

struct StatementReading {
    StatementKind kind = StatementKind::Plain;
    std::vector<Code> codes; // empty when no template gives the text
    std::string fault;       // why, then
    // What the text does not carry exactly, so that its code is one of
    // several that read back alike: a reference left standing for a byte
    // without a word ("@yy", "UserFlag!xx"), a chance between two values.
    std::string inexact;
    bool inexactChance = false;
};

// The templates whose text, in that form, is `text`, each with its operand
// values, in table order. A fallback line is two upper-case hexadecimal
// digits. In the tidied form a conditional branch reads as the tidy pass
// leaves it, its condition turned round and its target gone, and a GOTO
// names a label, which is no operand: no code is given for it.
StatementReading ReadStatement(std::string_view text, ScriptForm form);

// Every statement that form reads, as its shape: "MOVE(d)", "SCORE(n)",
// "CHANGE(Charactern,Characterm)", "IF NOT CHANCE(p%)". An operand is a
// word: n and m a number, d a direction letter, direction a direction word
// (or none, with its comma, for the place itself), colour, e an event
// number, b a user flag's number, p% a chance, 0xoffset a file offset.
std::vector<std::string> StatementShapes(ScriptForm form);

// Puts the code a statement written anew is given first, as a compiler of
// the kit would write it: the edition's own run-time routine; a call (20)
// of it, or a jump (4C) where the statement ends its routine, so that the
// routine ends there (a tail call); a test of a value, never of a constant
// (A5 49, not A9 49); code that no longer template begins with; the
// shortest. For the e
// edition, the plain edition's choice converted, so that a script compiled
// for either gives the files Convert makes of each other.
void PreferCodes(std::vector<Code>& codes, bool eEdition, bool endsRoutine);

std::size_t CodeLength(const Code& code);

// The target of a branch or jump, or nothing for other code.
std::optional<std::uint32_t> TargetOf(const Code& code);
void SetTarget(Code& code, std::uint32_t offset);
bool IsBranch(std::uint8_t row);
// Whether the code ends its path: END, or a jump (a GOTO or a tail call).
bool EndsPath(std::uint8_t row);

// The bytes of the code placed at file offset p, or why they cannot be: a
// branch further than a relative branch reaches, or a jump target beyond
// the 16-bit address range.
struct CodeBytes {
    std::array<std::uint8_t, TEMPLATE_BYTES> bytes{};
    std::size_t length = 0;
};
std::optional<CodeBytes> WriteCode(const Code& code, std::size_t p, std::uint32_t loadBase, std::string& fault);

// The direct line the scan reads at file offset p, its offset in front.
std::string CodeLineAt(const QZByteArray& file, std::size_t p, std::uint32_t loadBase);

// The code the scan read in a file: its template and operand values.
Code ReadCode(const ScannedCode& scanned, std::span<const std::uint8_t> file, std::uint32_t loadBase);

// Code the way back writes of its own: the load of CONTENTS that an IF
// CONTENTS compares (A5 1D, which shows as nothing in tidied text and so
// also serves as two bytes of padding), the "IF HITBY" before a joined
// branch, and the jump of an ELSE.
Code LoadContentsCode();
Code HitByCode();
Code JumpCode();
bool LoadsContents(std::uint8_t row);    // A5 1D
bool ComparesContents(std::uint8_t row); // C9 xx, which leaves what was loaded as it was

// The conditional branch that tests the opposite condition with the same
// operands: "IF KEY GOTO" for "IF NOT KEY GOTO", "IF NOT STATE(1) GOTO" for
// "IF NOT STATE(0) GOTO". A row that is no branch is its own.
std::uint8_t OppositeBranch(std::uint8_t row);

// A relative branch reaches this far back and forward from the byte after it.
inline constexpr std::size_t BRANCH_REACH_BACK = 128;
inline constexpr std::size_t BRANCH_REACH_FORWARD = 127;
