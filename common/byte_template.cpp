#include "common/byte_template.h"

#include <iterator>

namespace {

using Rows = std::vector<std::uint8_t>;

// The position 1 to TEMPLATE_BYTES - 1 whose worst list is shortest: the
// templates of `rows` that take any byte there and the most that name one
// value.
std::size_t KeyPosition(const std::vector<ByteTemplate>& templates, const Rows& rows)
{
    std::size_t best = 1, bestWorst = SIZE_MAX;
    for (std::size_t k = 1; k < TEMPLATE_BYTES && rows.size() > 1; ++k) {
        std::array<std::uint16_t, 256> naming{};
        std::size_t takingAny = 0, mostNaming = 0;
        for (const std::uint8_t row : rows) {
            if (templates[row].TakesAny(k))
                ++takingAny;
            else
                mostNaming = std::max<std::size_t>(mostNaming, ++naming[templates[row].literal[k]]);
        }
        if (takingAny + mostNaming < bestWorst) {
            best = k;
            bestWorst = takingAny + mostNaming;
        }
    }
    return best;
}

// Adds the rows that `keep` keeps as a list and returns its number.
template <class Keep>
std::uint16_t AddList(std::vector<Rows>& lists, const Rows& rows, Keep keep)
{
    std::ranges::copy_if(rows, std::back_inserter(lists.emplace_back()), keep);
    return static_cast<std::uint16_t>(lists.size() - 1);
}

} // namespace

// List 0 is the empty list, of every first byte that no template takes.
TemplateTable::TemplateTable(std::vector<ByteTemplate> templates) : templates_(std::move(templates)), lists_(1)
{
    if (templates_.size() > 256)
        throw std::invalid_argument("template numbers are held in bytes");
    std::array<Rows, 256> byFirstByte;
    for (std::size_t row = 0; row < templates_.size(); ++row) {
        if (!templates_[row].isSlot[0])
            byFirstByte[templates_[row].literal[0]].push_back(static_cast<std::uint8_t>(row));
        else
            for (Rows& rows : byFirstByte)
                rows.push_back(static_cast<std::uint8_t>(row));
    }
    for (unsigned first = 0; first < 256; ++first)
        if (!byFirstByte[first].empty())
            IndexFirstByte(static_cast<std::uint8_t>(first), byFirstByte[first]);
}

// The key position for the templates that can begin with `first` (`rows`),
// and a list for each key byte: one for all the bytes that none of them
// names there, and one for each byte that one names.
void TemplateTable::IndexFirstByte(std::uint8_t first, const std::vector<std::uint8_t>& rows)
{
    const std::size_t k = KeyPosition(templates_, rows);
    keyAt_[first] = static_cast<std::uint8_t>(k);
    keyListsOf_[first] = static_cast<std::uint16_t>(keyLists_.size());
    KeyLists& keyLists = keyLists_.emplace_back();
    const std::uint16_t unnamed = AddList(lists_, rows, [&](std::uint8_t row) { return templates_[row].TakesAny(k); });
    keyLists.fill(unnamed);
    for (const std::uint8_t row : rows) {
        const std::uint8_t key = templates_[row].literal[k];
        if (!templates_[row].TakesAny(k) && keyLists[key] == unnamed)
            keyLists[key] = AddList(lists_, rows, [&](std::uint8_t other) { return templates_[other].Accepts(k, key); });
    }
}
