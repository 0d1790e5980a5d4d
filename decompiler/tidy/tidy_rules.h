#pragma once

#include <string>
#include <string_view>

#include "common/ascii_case.h"

// The rewrites of a statement's words that the tidy pass makes and the way
// back undoes: both directions call these, so that they cannot drift apart.
// Each replaces every occurrence, without regard to case, as the pass does.

// A conditional jump's condition turned round, the IF block then holding
// what the jump skips: "IF NOT c" becomes "IF c", and "IF c" "IF NOT c".
// `negated` says which the statement is (its text begins "IF NOT").
inline void TurnConditionRound(std::string& text, bool negated)
{
    if (negated)
        ReplaceAllIgnoringCase(text, " NOT", "");
    else
        ReplaceAllIgnoringCase(text, "IF ", "IF NOT ");
}

// "IF HITBY" right before a comparison of CONTENTS tests what HITBY loaded:
// the two are one statement, IF HITBY CharacterN.
inline constexpr std::string_view BARE_HITBY = "IF HITBY";
inline constexpr std::string_view COMPARED_CONTENTS = "IF CONTENTS";
inline void JoinHitBy(std::string& text)
{
    ReplaceAllIgnoringCase(text, "CONTENTS", "HITBY");
}
