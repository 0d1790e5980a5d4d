#include "files/reference_check.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "common/hex.h"
#include "common/object_layout.h"
#include "converter/conversion_direction.h"
#include "tokens/tokens.h"

namespace {

using namespace object_layout;

// Every token file ends with the sixteen empty sections that close it.
bool EndsAsATokenFile(const QZByteArray& file)
{
    constexpr std::size_t ENDING_SIZE = 2 * token_bytes::ENDING_SECTIONS;
    if (file.size() < ENDING_SIZE)
        return false;
    for (std::size_t k = file.size() - ENDING_SIZE; k < file.size(); k += 2)
        if (file[k] != token_bytes::LINE_END || file[k + 1] != token_bytes::SECTION_END)
            return false;
    return true;
}

struct RoutineAddress {
    int type = 0;
    bool hits = false;
    std::uint32_t address = 0;
};

// The first routine address of the header that is neither 0 nor inside the
// file at `loadBase`; nothing when every one is. The file holds the whole
// header.
std::optional<RoutineAddress> AddressOutside(const QZByteArray& file, std::uint32_t loadBase)
{
    for (int t = 0; t < TYPE_COUNT; ++t)
        for (const bool hits : {false, true}) {
            const std::uint32_t address = object_layout::HeaderAddress(file, hits ? HITS_LOW : ACTION_LOW, t);
            if (address != 0 && (address < loadBase || address - loadBase >= file.size()))
                return RoutineAddress{t, hits, address};
        }
    return std::nullopt;
}

// The calls into the run-time that one edition makes and the other does
// not: those of the conversion table's rows whose two forms differ, found
// in the code area as Convert finds them, each match stepped over whole so
// that no operand inside it is taken for a call. Where both editions' forms
// match, the longer is taken: the e edition's LOOK(NE) is the start of the
// plain edition's IF NORTHOF.
struct EditionCalls {
    std::size_t plain = 0;
    std::size_t e = 0;
};

EditionCalls CountEditionCalls(const QZByteArray& file)
{
    static const ConversionDirection FROM_PLAIN = ReadConversions(false);
    static const ConversionDirection FROM_E = ReadConversions(true);
    EditionCalls calls;
    for (std::size_t p = CODE_AREA; p < file.size();) {
        const std::optional<std::size_t> plain = FROM_PLAIN.search.FirstMatchAt(file, p);
        const std::optional<std::size_t> e = FROM_E.search.FirstMatchAt(file, p);
        const std::size_t plainLength = plain ? FROM_PLAIN.search[*plain].length : 0;
        const std::size_t eLength = e ? FROM_E.search[*e].length : 0;
        const bool eForm = eLength > plainLength;
        const std::optional<std::size_t> row = eForm ? e : plain;
        if (!row) {
            ++p;
            continue;
        }
        if (CONVERSIONS[*row].plain != CONVERSIONS[*row].e)
            ++(eForm ? calls.e : calls.plain);
        p += std::max(plainLength, eLength);
    }
    return calls;
}

std::string EditionName(bool eEdition)
{
    return eEdition ? "e" : "plain";
}

} // namespace

std::string WhyNoObjectFile(const QZByteArray& file, bool eEdition)
{
    if (file.empty())
        return "is empty";
    if (EndsAsATokenFile(file))
        return "is a token file";
    if (file.size() < CODE_AREA)
        return "is shorter than the " + std::to_string(CODE_AREA) + "-byte header of an object file";
    const std::optional<RoutineAddress> outside = AddressOutside(file, LoadBase(eEdition));
    const bool fitsOther = !AddressOutside(file, LoadBase(!eEdition));
    // Both editions' calls read as code in a file of either, so only a file
    // that makes the other's alone is taken for the other's.
    const EditionCalls calls = CountEditionCalls(file);
    const std::size_t own = eEdition ? calls.e : calls.plain;
    const std::size_t other = eEdition ? calls.plain : calls.e;
    const bool otherEditionCalls = own == 0 && other > 0;
    if (!outside && !otherEditionCalls)
        return {};
    if (fitsOther || !outside)
        return "holds code for the " + EditionName(!eEdition) + " edition";
    return "is no object file of the " + EditionName(eEdition) + " edition: Character" + std::to_string(outside->type) +
           (outside->hits ? "'s hits" : "'s action") + " would begin at 0x" + Hex(outside->address, 4) +
           ", outside the file";
}

std::string WhyNotTheSource(const CompileResult& result)
{
    const Changes& changes = result.changes;
    if (changes.keptRoutines > 0 || (!changes.author && changes.flags.empty()))
        return {};
    return "holds another program: no routine of it is in the text";
}
