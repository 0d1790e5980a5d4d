/*
 * Checks the first two lines for the forms they must have, and counts characters outside 32 to 126
 * only from the third line on, since the first two are not packed as body.
 */
#include "tokens/packing_losses.h"

#include <algorithm>

#include "common/text_form.h"
#include "tokens/tokenise.h"

PackingLosses FindPackingLosses(const LineList& lines)
{
    PackingLosses losses;
    losses.noAuthorLine = !lines.empty() && !BeginsAuthorLine(lines[0]);
    losses.noSeparatorLine = lines.size() > 1 && !IsSeparatorLine(lines[1]);
    for (std::size_t i = 2; i < lines.size(); ++i) {
        const auto dropped = static_cast<std::size_t>(std::count_if(
            lines[i].begin(), lines[i].end(), [](char c) { return !IsPrintableAscii(static_cast<std::uint8_t>(c)); }));
        // The first line holding a dropped character is recorded while the running total is still
        // zero; i + 1 turns the index into a line number counted from 1.
        if (dropped > 0 && losses.droppedCharacters == 0)
            losses.firstLineWithDropped = i + 1;
        losses.droppedCharacters += dropped;
    }
    return losses;
}
