#include "compiler/object_image.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <span>

#include "common/object_layout.h"
#include "common/text_form.h"
#include "compiler/header_addresses.h"

namespace {

using namespace object_layout;

// Larger offsets are taken for a mistake rather than a file of zeros.
constexpr std::size_t LARGEST_FILE = 0x100000;
constexpr std::uint32_t NO_OWNER = 0;
constexpr int SCAN_ROUNDS = 3;

void WriteFlags(QZByteArray& file, const ScriptText& script)
{
    for (std::size_t t = 0; t < script.types.size(); ++t) {
        file[FIRST_FLAGS + t] = script.types[t].firstFlags;
        file[SECOND_FLAGS + t] = script.types[t].secondFlags;
        file[USER_FLAGS + t] = script.types[t].userFlags;
    }
}

// Code `i` of the line, taking each byte that another line holds at its
// place (`heldAt(offset)`) where it writes the same text with it; or
// nothing, and why.
template <class HeldAt>
std::optional<CodeBytes> CodeOverHeldBytes(const PlacedLine& line, std::size_t i, std::uint32_t loadBase,
                                           HeldAt heldAt, std::string& fault)
{
    const LineCode choice = line.CodeOf(i);
    const std::optional<CodeBytes> code = WriteCode(choice, line.offset, loadBase, fault);
    if (!code)
        return std::nullopt;
    HeldBytes held{};
    for (std::size_t k = 0; k < code->length; ++k)
        held[k] = heldAt(line.offset + k);
    std::optional<CodeBytes> taken = TakeHeldBytes(choice, *code, held, line.offset, loadBase);
    if (!taken)
        fault = "its code differs from that of another block's line over the same bytes";
    return taken;
}

// The code bytes, each with the line that wrote it first, so that lines
// that two overlapping blocks both show write the same bytes.
class CodeWriter {
public:
    CodeWriter(QZByteArray& file, std::uint32_t loadBase)
        : file_(file), loadBase_(loadBase), owners_(file.size(), NO_OWNER)
    {
    }

    std::uint32_t LoadBase() const { return loadBase_; }

    // Writes the line with the first of its codes that can be written there;
    // gives the fault of the first when none can.
    std::string Write(PlacedLine& line, std::size_t id)
    {
        std::string firstFault;
        for (std::size_t i = 0; i < line.choices.size(); ++i) {
            std::string fault;
            if (TryWrite(line, i, id, fault))
                return {};
            if (i == 0)
                firstFault = fault;
        }
        return firstFault;
    }

    // Whether the line can take its code `i` and does. Where another line
    // has written a byte already, the code takes that byte if it writes the
    // same text with it.
    bool TryWrite(PlacedLine& line, std::size_t i, std::size_t id, std::string& fault)
    {
        const auto heldAt = [this, id](std::size_t at) -> std::optional<std::uint8_t> {
            if (owners_[at] == NO_OWNER || owners_[at] == id)
                return std::nullopt;
            return file_[at];
        };
        const std::optional<CodeBytes> code = CodeOverHeldBytes(line, i, loadBase_, heldAt, fault);
        if (!code)
            return false;
        Claim(line, i, *code, id);
        return true;
    }

    void Claim(PlacedLine& line, std::size_t i, const CodeBytes& code, std::size_t id)
    {
        for (std::size_t k = 0; k < code.length; ++k) {
            file_[line.offset + k] = code.bytes[k];
            if (owners_[line.offset + k] == NO_OWNER)
                owners_[line.offset + k] = static_cast<std::uint32_t>(id);
        }
        line.chosen = i;
    }

private:
    QZByteArray& file_;
    const std::uint32_t loadBase_;
    std::vector<std::uint32_t> owners_;
};

struct LineRef {
    PlacedLine* line = nullptr;
    std::size_t id = 0; // from 1, in the order of the placed script
};

// The lines in groups whose bytes meet (blocks overlap where a type's code
// runs on over another's): all lines in order of their offsets, a group
// from each place where no earlier line's bytes reach, each group with its
// most rigid lines first: the bytes of fallback lines, then lines of one
// code, which take the bytes of those before where they write the same text
// with them.
struct OverlapGroups {
    std::vector<LineRef> lines;
    std::vector<std::size_t> starts; // of each group in `lines`, and the end

    std::span<const LineRef> Group(std::size_t g) const
    {
        return std::span(lines).subspan(starts[g], starts[g + 1] - starts[g]);
    }
};

OverlapGroups GroupOverlaps(PlacedScript& placed)
{
    OverlapGroups groups;
    for (PlacedBlock& block : placed)
        for (PlacedLine& line : block.lines)
            groups.lines.push_back({&line, groups.lines.size() + 1});
    std::ranges::stable_sort(groups.lines, {}, [](const LineRef& ref) { return ref.line->offset; });
    std::size_t end = 0;
    for (std::size_t i = 0; i < groups.lines.size(); ++i) {
        const PlacedLine& line = *groups.lines[i].line;
        if (i == 0 || line.offset >= end)
            groups.starts.push_back(i);
        end = std::max(end, line.offset + CodeLength(line.choices.front()));
    }
    groups.starts.push_back(groups.lines.size());
    for (std::size_t g = 0; g + 1 < groups.starts.size(); ++g)
        std::stable_sort(groups.lines.begin() + static_cast<std::ptrdiff_t>(groups.starts[g]),
                         groups.lines.begin() + static_cast<std::ptrdiff_t>(groups.starts[g + 1]),
                         [](const LineRef& a, const LineRef& b) {
                             const auto rigidity = [](const LineRef& ref) {
                                 return std::pair(ref.line->choices.front().row != LineCode::FALLBACK,
                                                  ref.line->choices.size() > 1);
                             };
                             return rigidity(a) < rigidity(b);
                         });
    return groups;
}

// A code for each line of a group such that they write the same bytes
// where they meet: each line's codes tried in order, the later lines' in
// full for each.
class GroupSolver {
public:
    GroupSolver(std::span<const LineRef> group, std::uint32_t loadBase)
        : group_(group), loadBase_(loadBase), codes_(group.size()), chosen_(group.size())
    {
    }

    // The fault of the line that could not be written, when none was found.
    std::optional<std::pair<std::size_t, std::string>> Solve()
    {
        if (Solve(0))
            return std::nullopt;
        return std::pair(group_[deepest_].line->sourceLine, fault_);
    }

    void WriteTo(CodeWriter& writer) const
    {
        for (std::size_t i = 0; i < group_.size(); ++i)
            writer.Claim(*group_[i].line, chosen_[i], codes_[i], group_[i].id);
    }

private:
    static constexpr int MOST_STEPS = 1 << 14;

    bool Solve(std::size_t i)
    {
        if (i == group_.size())
            return true;
        const PlacedLine& line = *group_[i].line;
        for (std::size_t c = 0; c < line.choices.size() && ++steps_ < MOST_STEPS; ++c) {
            const auto heldAt = [this](std::size_t at) -> std::optional<std::uint8_t> {
                const auto byte = bytes_.find(at);
                return byte == bytes_.end() ? std::nullopt : std::optional(byte->second);
            };
            std::string fault;
            const std::optional<CodeBytes> code = CodeOverHeldBytes(line, c, loadBase_, heldAt, fault);
            if (!code) {
                if (i >= deepest_ && (i > deepest_ || fault_.empty())) {
                    deepest_ = i;
                    fault_ = fault;
                }
                continue;
            }
            std::vector<std::size_t> added;
            for (std::size_t k = 0; k < code->length; ++k)
                if (bytes_.emplace(line.offset + k, code->bytes[k]).second)
                    added.push_back(line.offset + k);
            codes_[i] = *code;
            chosen_[i] = c;
            if (Solve(i + 1))
                return true;
            for (const std::size_t at : added)
                bytes_.erase(at);
        }
        return false;
    }

    const std::span<const LineRef> group_;
    const std::uint32_t loadBase_;
    std::vector<CodeBytes> codes_;
    std::vector<std::size_t> chosen_;
    std::map<std::size_t, std::uint8_t> bytes_;
    std::size_t deepest_ = 0;
    std::string fault_;
    int steps_ = 0;
};

// A line alone takes the first of its codes that can be written; lines
// that overlap are solved together.
void WriteCodeLines(PlacedScript& placed, CodeWriter& writer, CompileErrors& errors)
{
    const OverlapGroups groups = GroupOverlaps(placed);
    for (std::size_t g = 0; g + 1 < groups.starts.size(); ++g) {
        const std::span<const LineRef> group = groups.Group(g);
        if (group.size() == 1) {
            if (const std::string fault = writer.Write(*group[0].line, group[0].id); !fault.empty())
                errors.Add(group[0].line->sourceLine, fault);
            continue;
        }
        GroupSolver solver(group, writer.LoadBase());
        if (const auto fault = solver.Solve())
            errors.Add(fault->first, fault->second);
        else
            solver.WriteTo(writer);
    }
}

std::size_t FileLength(const PlacedScript& placed, CompileErrors& errors)
{
    std::size_t length = CODE_AREA;
    for (const PlacedBlock& block : placed) {
        for (const PlacedLine& line : block.lines) {
            if (line.End() > LARGEST_FILE)
                errors.Add(line.sourceLine, "the code lies past 1 MiB");
            else
                length = std::max(length, line.End());
        }
    }
    return length;
}

// Another code of a line that the scan reads as the line's code, in place
// of one it reads otherwise; a few rounds, as a change can mend or spoil the
// line before.
void MendScanReadings(QZByteArray& file, PlacedScript& placed, CodeWriter& writer)
{
    for (int round = 0; round < SCAN_ROUNDS; ++round) {
        bool changed = false;
        std::size_t id = 0;
        for (PlacedBlock& block : placed) {
            for (PlacedLine& line : block.lines) {
                ++id;
                if (ScanReads(file, line.offset, line.Code()))
                    continue;
                const std::size_t was = line.chosen;
                const auto readsAs = [&](std::size_t i) {
                    std::string fault;
                    return CodeLength(line.choices[i]) == CodeLength(line.choices[was]) &&
                           writer.TryWrite(line, i, id, fault) && ScanReads(file, line.offset, line.Code());
                };
                for (std::size_t i = 0; i < line.choices.size(); ++i) {
                    if (i != was && readsAs(i)) {
                        changed = true;
                        break;
                    }
                }
                if (!ScanReads(file, line.offset, line.Code())) {
                    std::string fault;
                    writer.TryWrite(line, was, id, fault);
                }
            }
        }
        if (!changed)
            return;
    }
}

} // namespace

void WriteAuthorField(QZByteArray& file, std::string_view name)
{
    const std::size_t length = std::min(name.size(), AUTHOR_FIELD_SIZE);
    std::fill_n(file.begin(), AUTHOR_FIELD_SIZE, 0);
    std::copy_n(name.begin(), length, file.begin());
    if (length < AUTHOR_FIELD_SIZE)
        file[length] = CARRIAGE_RETURN;
}

QZByteArray WriteObjectFile(const ScriptText& script, PlacedScript& placed, bool eEdition, CompileErrors& errors)
{
    QZByteArray file(FileLength(placed, errors), 0);
    if (errors.Any())
        return {};
    WriteAuthorField(file, script.author);
    WriteFlags(file, script);
    CodeWriter writer(file, LoadBase(eEdition));
    WriteCodeLines(placed, writer, errors);
    if (errors.Any())
        return {};
    MendScanReadings(file, placed, writer);
    WriteHeaderAddresses(file, placed, LoadBase(eEdition), errors);
    return file;
}
