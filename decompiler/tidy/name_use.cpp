/*
 * Counts, for each label name, the lines that contain it. The constructor collects the names and
 * counts every line; Add and Remove then follow lines as they change, and Used and UsedBesidesOne
 * read the counts. FindNames looks only where the names' common start stands, tries each distinct
 * length there, and leaves pointers to the counts it hit in found_.
 */
#include "decompiler/tidy/name_use.h"

#include <algorithm>

#include "decompiler/tidy/line_text.h"

namespace {

// How many characters at the start of `a` and `b` agree.
std::size_t SharedStart(std::string_view a, std::string_view b)
{
    return static_cast<std::size_t>(std::ranges::mismatch(a, b).in1 - a.begin());
}

} // namespace

NameUse::NameUse(const LineList& lines)
{
    for (const std::string& line : lines) {
        const std::string_view name = CharsFrom(line, 7);
        // Position 7, counted from 1, is just after "LABEL ". A name already seen is taken only
        // once.
        if (!StartsWith(line, "LABEL") || name.empty() || uses_.contains(name))
            continue;
        // Label0112 followed by Label0200 leaves "Label0". Names that share nothing leave it
        // empty, and then every position is tried.
        if (uses_.empty())
            commonStart_ = name;
        else
            commonStart_.resize(SharedStart(commonStart_, name));
        uses_.emplace(std::string(name), 0);
        nameLengths_.push_back(name.size());
    }
    std::ranges::sort(nameLengths_);
    nameLengths_.erase(std::unique(nameLengths_.begin(), nameLengths_.end()), nameLengths_.end());
    for (const std::string& line : lines)
        Add(line);
}

void NameUse::FindNames(std::string_view line)
{
    found_.clear();
    // uses_ is checked first because front() of an empty vector must not be read.
    if (uses_.empty() || line.size() < nameLengths_.front())
        return; // most statements are shorter than any name
    for (std::size_t at = line.find(commonStart_); at != std::string_view::npos; at = line.find(commonStart_, at + 1)) {
        for (std::size_t length : nameLengths_) {
            // The lengths are sorted, so the rest are longer still; breaking here also keeps
            // substr inside the line.
            if (length > line.size() - at)
                break;
            const auto name = uses_.find(line.substr(at, length));
            if (name != uses_.end())
                found_.push_back(&name->second);
        }
    }
    // A line that holds a name twice still counts it once, so Remove undoes Add for the same text.
    std::ranges::sort(found_);
    found_.erase(std::unique(found_.begin(), found_.end()), found_.end());
}

void NameUse::Add(std::string_view line)
{
    FindNames(line);
    for (std::size_t* uses : found_)
        ++*uses;
}

void NameUse::Remove(std::string_view line)
{
    FindNames(line);
    for (std::size_t* uses : found_)
        --*uses;
}

bool NameUse::Used(std::string_view name) const
{
    if (name.empty())
        return true;
    const auto found = uses_.find(name);
    return found != uses_.end() && found->second > 0;
}

bool NameUse::UsedBesidesOne(std::string_view name) const
{
    if (name.empty())
        return true;
    const auto found = uses_.find(name);
    return found != uses_.end() && found->second > 1;
}
