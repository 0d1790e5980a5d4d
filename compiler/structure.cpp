/*
 * Reads the blocks of a routine in one pass over its entries, keeping a stack of open IFs and
 * ELSEs and setting each one's branch or jump target as its ELSE or ENDIF comes. NextLabels runs
 * first, so that an ELSE outside any IF can jump to the next LABEL. KeptEndifs maps each offset an
 * ENDIF was made for to that ENDIF.
 */
#include "compiler/structure.h"

#include <queue>

namespace {

using Kind = Entry::Kind;

// For each entry, the first LABEL after it, or the entry count.
std::vector<std::uint32_t> NextLabels(const std::vector<Entry>& entries)
{
    std::vector<std::uint32_t> next(entries.size());
    auto label = static_cast<std::uint32_t>(entries.size());
    // next[e] is set before `label` moves, so a LABEL gets the LABEL after it, not itself: for
    // [If, Label, Else] next is {1, 3, 3}.
    for (std::size_t e = entries.size(); e-- > 0;) {
        next[e] = label;
        if (entries[e].kind == Kind::Label)
            label = static_cast<std::uint32_t>(e);
    }
    return next;
}

} // namespace

Structure ReadStructure(const std::vector<Entry>& entries)
{
    Structure structure;
    structure.target.assign(entries.size(), Structure::NONE);
    const std::vector<std::uint32_t> nextLabel = NextLabels(entries);
    std::vector<std::size_t> open;         // IFs and ELSEs, innermost last
    std::vector<std::size_t> justClosed;   // IFs the ENDIFs right before this entry closed
    // A max-heap of entry indices, so its top is the nearest IF above.
    std::priority_queue<std::size_t> spare; // IFs closed right before a LABEL: an ELSE takes the nearest
    for (std::size_t e = 0; e < entries.size(); ++e) {
        const Entry& entry = entries[e];
        // Only an unbroken run of ENDIFs right before a LABEL makes spares; any other entry drops
        // them below.
        if (entry.kind == Kind::Label)
            for (const std::size_t c : justClosed)
                spare.push(c);
        if (entry.kind != Kind::Endif)
            justClosed.clear();
        switch (entry.kind) {
        case Kind::If:
            open.push_back(e);
            break;
        case Kind::Else:
            if (!open.empty()) {
                if (entries[open.back()].kind == Kind::Else)
                    structure.doubled.push_back(e);
                // A bare IF has no branch, so its target stays NONE, though the ELSE still takes
                // its place on the stack.
                if (!entries[open.back()].bareIf)
                    structure.target[open.back()] = static_cast<std::uint32_t>(e + 1);
                open.back() = e;
                break;
            }
            // For [If, Endif, Label, Else]: IF 0 first targets 1, becomes a spare at the LABEL,
            // and is adopted here, so it targets 4 and the ELSE jumps to nextLabel[3], 4, the
            // routine's end.
            structure.target[e] = nextLabel[e];
            if (spare.empty()) {
                structure.faults.emplace_back(e, "ELSE outside any IF: write the jump as GOTO and a LABEL");
                break;
            }
            structure.target[spare.top()] = static_cast<std::uint32_t>(e + 1);
            structure.adopted.emplace_back(e, spare.top());
            spare.pop();
            break;
        case Kind::Endif:
            if (open.empty()) {
                structure.faults.emplace_back(e, "ENDIF without an open IF: take it out, or put its IF above it");
                break;
            }
            if (!entries[open.back()].bareIf)
                structure.target[open.back()] = static_cast<std::uint32_t>(e);
            // An IF whose block held an ELSE is never adopted.
            if (entries[open.back()].kind == Kind::If && !entries[open.back()].bareIf)
                justClosed.push_back(open.back());
            open.pop_back();
            break;
        default:
            break;
        }
    }
    for (const std::size_t e : open) {
        if (!entries[e].bareIf)
            structure.target[e] = static_cast<std::uint32_t>(entries.size());
        structure.faults.emplace_back(e, entries[e].kind == Kind::Else
                                             ? "this ELSE has no ENDIF: put one where its block ends"
                                             : "this IF has no ENDIF: put one where its block ends");
    }
    return structure;
}

std::map<std::uint32_t, std::uint32_t> KeptEndifs(const std::vector<Entry>& entries)
{
    std::map<std::uint32_t, std::uint32_t> endifs;
    for (std::size_t e = 0; e < entries.size(); ++e)
        if (entries[e].madeFor)
            endifs.try_emplace(*entries[e].madeFor, static_cast<std::uint32_t>(e));
    return endifs;
}
