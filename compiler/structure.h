#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "compiler/program.h"

// The blocks of a tidied routine, as its IF, ELSE and ENDIF lines make
// them: where each IF's branch and each ELSE's jump goes. An IF branches,
// when its condition fails, to the line after its ELSE, or to its ENDIF;
// an ELSE jumps to its ENDIF. A second ELSE in one block ends the else
// part before it, which jumps past it: an IF opens a block and an ENDIF
// closes one, whatever ELSEs stand between, as the decoder counts them. A
// LABEL is a place and closes nothing.
//
// The decoder closes every IF before a LABEL, so an IF block that holds a
// loop's LABEL decodes as an IF closed right before that LABEL and, after
// it, an ELSE outside any IF. Such an ELSE is taken for the ELSE of the
// nearest IF above closed right before a LABEL (and not taken yet): that
// IF branches to the line after the ELSE, and the ELSE jumps to the next
// LABEL, where the decoder closes every IF, or to the routine's end.
struct Structure {
    static constexpr std::uint32_t NONE = UINT32_MAX;

    // By entry: for an IF or ELSE, the entry its branch or jump goes to
    // (the routine's end is the entry count); NONE for any other.
    std::vector<std::uint32_t> target;
    // The ELSEs outside any IF that took an IF, with the IF they took.
    std::vector<std::pair<std::size_t, std::size_t>> adopted;
    // The second ELSEs of a block.
    std::vector<std::size_t> doubled;
    // By entry, what is wrong there: an ENDIF or ELSE without an IF, an IF
    // or ELSE without an ENDIF.
    std::vector<std::pair<std::size_t, std::string>> faults;
};

Structure ReadStructure(const std::vector<Entry>& entries);

// The ENDIFs a routine kept, each by the offset of the code the decoder put
// it in before: the target of the branch it was made for. A kept branch
// whose text could not show its target goes to its ENDIF where the text
// keeps one (so that a line put in after that ENDIF comes after the
// target), else to the reference's byte.
std::map<std::uint32_t, std::uint32_t> KeptEndifs(const std::vector<Entry>& entries);
