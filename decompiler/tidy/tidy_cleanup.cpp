// Steps 4 to 6 of the tidy pass: offsets, unused labels, unknown commands
// and empty lines go.

#include "decompiler/tidy/tidy_lines.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "decompiler/tidy/line_text.h"

// Step 4, offsets. Only code lines, and the ENDIF and ELSE lines made with an
// offset in front, have ":" as their fifth character; headings, label lines
// and plain "ENDIF" lines keep their form. A code line with a five-digit
// offset has a digit there and keeps its offset.
void StripOffsets(LineList& lines)
{
    for (std::string& line : lines)
        if (line.size() > 4 && line[4] == ':')
            line.erase(0, 6);
}

// Step 5, labels in use and unknown commands. A label line is emptied and
// kept only if some line still contains its name: a label whose jumps all
// became ELSE, or that nothing names, is dropped. "UNKNOWN COMMAND" lines,
// two-byte sequences that stand for no statement, are emptied too. Lines
// emptied earlier in the walk no longer count as naming a label.

namespace {

// The label names of a list, each with how often it stands in the lines now:
// a name is in use while that count is above zero. A name can stand in a
// line only where the start that all names share does ("Label" for the
// decompiler's), so only those places are looked at.
struct NameUse {
    std::vector<std::string> names; // as the label lines give them
    std::unordered_map<std::string_view, std::ptrdiff_t> uses; // by views into `names`
    std::vector<std::size_t> lengths; // of the names, sorted, each once
    std::string commonStart;
};

NameUse LabelNames(const LineList& lines)
{
    NameUse use;
    for (const std::string& line : lines)
        if (StartsWith(line, "LABEL") && line.size() > 6)
            use.names.emplace_back(CharsFrom(line, 7));
    for (const std::string& name : use.names) {
        if (!use.uses.emplace(name, 0).second)
            continue;
        use.lengths.push_back(name.size());
        if (use.uses.size() == 1)
            use.commonStart = name;
        else
            use.commonStart.resize(static_cast<std::size_t>(
                std::ranges::mismatch(use.commonStart, name).in1 - use.commonStart.begin()));
    }
    std::ranges::sort(use.lengths);
    use.lengths.erase(std::unique(use.lengths.begin(), use.lengths.end()), use.lengths.end());
    return use;
}

// Adds `change` to the count of each name for every place it stands in `line`.
void CountNames(NameUse& use, std::string_view line, std::ptrdiff_t change)
{
    if (use.names.empty() || line.size() < use.lengths.front())
        return; // most statements are shorter than any name
    for (std::size_t at = line.find(use.commonStart); at != std::string_view::npos;
         at = line.find(use.commonStart, at + 1)) {
        for (const std::size_t length : use.lengths) {
            if (length > line.size() - at)
                break;
            if (const auto found = use.uses.find(line.substr(at, length)); found != use.uses.end())
                found->second += change;
        }
    }
}

// The empty name stands in every line.
bool IsUsed(const NameUse& use, std::string_view name)
{
    const auto found = use.uses.find(name);
    return name.empty() || (found != use.uses.end() && found->second > 0);
}

} // namespace

void DropUnusedLabels(LineList& lines)
{
    NameUse use = LabelNames(lines);
    for (const std::string& line : lines)
        CountNames(use, line, +1);
    for (std::string& line : lines) {
        if (StartsWith(line, "LABEL")) {
            const std::string_view name = CharsFrom(line, 7);
            CountNames(use, line, -1);
            if (!IsUsed(use, name)) {
                line.clear();
            } else {
                if (!StartsWith(line, "LABEL "))
                    line = "LABEL " + std::string(name);
                CountNames(use, line, +1);
            }
        }
        if (LineIs(line, "UNKNOWN COMMAND")) {
            CountNames(use, line, -1);
            line.clear();
        }
    }
}

// Step 6, empty lines: the lines emptied on the way go.
void DropEmptyLines(LineList& lines)
{
    std::erase_if(lines, [](const std::string& line) { return line.empty(); });
}
