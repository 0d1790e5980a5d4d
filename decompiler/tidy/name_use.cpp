#include "decompiler/tidy/name_use.h"

#include <algorithm>

#include "decompiler/tidy/line_text.h"

namespace {

unsigned char Byte(char c)
{
    return static_cast<unsigned char>(c);
}

} // namespace

NameUse::NameUse(const LineList& lines)
{
    for (const std::string& line : lines) {
        const std::string_view name = CharsFrom(line, 7);
        if (!line.starts_with("LABEL") || name.empty() || uses_.contains(name))
            continue;
        uses_.emplace(std::string(name), 0);
        nameLengths_.push_back(name.size());
        startsName_[Byte(name.front())] = true;
    }
    std::ranges::sort(nameLengths_);
    nameLengths_.erase(std::unique(nameLengths_.begin(), nameLengths_.end()), nameLengths_.end());
    for (const std::string& line : lines)
        Add(line);
}

void NameUse::FindNames(std::string_view line)
{
    found_.clear();
    for (std::size_t at = 0; at < line.size(); ++at) {
        if (!startsName_[Byte(line[at])])
            continue;
        for (std::size_t length : nameLengths_) {
            if (length > line.size() - at)
                break;
            const auto name = uses_.find(line.substr(at, length));
            if (name != uses_.end())
                found_.push_back(&name->second);
        }
    }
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
