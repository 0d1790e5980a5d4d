#include "decompiler/short_form.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "common/text_form.h"
#include "decompiler/patterns.h"

namespace {

constexpr std::string_view DEFINE_TYPE = "DEFINE TYPE";
constexpr std::string_view USER_FLAG = "UserFlag";

bool IsBlank(std::string_view line)
{
    return line.find_first_not_of(' ') == std::string_view::npos;
}

bool IsFlagLine(std::string_view line)
{
    const std::string_view text = line.substr(std::min(line.find_first_not_of(' '), line.size()));
    return std::ranges::find(FLAGNAMES, text) != FLAGNAMES.end() ||
           (text.size() == USER_FLAG.size() + 1 && text.starts_with(USER_FLAG) && text.back() >= '0' &&
            text.back() <= '7');
}

// The lines of a text, compacted as they are walked: each line kept moves
// up to the next place free.
class Compacted {
public:
    explicit Compacted(LineList& lines) : lines_(lines) {}

    std::size_t Size() const { return lines_.size(); }
    const std::string& operator[](std::size_t i) const { return lines_[i]; }

    // The first line with text from `from` on, below `end`.
    std::size_t NextWritten(std::size_t from, std::size_t end) const
    {
        while (from < end && IsBlank(lines_[from]))
            ++from;
        return from;
    }

    void Keep(std::size_t i)
    {
        if (i != kept_)
            lines_[kept_] = std::move(lines_[i]);
        ++kept_;
    }

    void KeepBlank()
    {
        lines_[kept_++].clear();
    }

    void KeepRange(std::size_t begin, std::size_t end)
    {
        for (std::size_t i = begin; i < end; ++i)
            Keep(i);
    }

    void Finish() { lines_.resize(kept_); }

private:
    LineList& lines_;
    std::size_t kept_ = 0;
};

// The lines of one type, from its separator line up to the next or the
// end: its NAME line, DEFINE TYPE, its flags, its block, with the tidy
// pass's blank lines among them; the last type's may end in the labels of
// places that no line starts.
void ShortenType(Compacted& text, std::size_t separator, std::size_t end, bool tidied)
{
    const std::size_t name = text.NextWritten(separator + 1, end);
    const std::size_t defineType = text.NextWritten(name + 1, end);
    const bool definesType = defineType < end && text[defineType] == DEFINE_TYPE;
    const std::size_t afterDefineType = definesType ? text.NextWritten(defineType + 1, end) : end;
    if (definesType && afterDefineType == end)
        return; // nothing but its NAME line and DEFINE TYPE
    if (tidied)
        text.KeepBlank(); // in place of the separator line
    if (!definesType || IsFlagLine(text[afterDefineType])) {
        text.KeepRange(separator + 1, end);
        return;
    }
    // DEFINE TYPE without flags goes, and the blank line after it.
    text.KeepRange(separator + 1, defineType);
    text.KeepRange(afterDefineType, end);
}

} // namespace

void ShortenText(LineList& lines, bool tidied)
{
    Compacted text(lines);
    const auto nextSeparator = [&lines](std::size_t from) {
        return static_cast<std::size_t>(
            std::find_if(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end(), IsSeparatorLine) -
            lines.begin());
    };
    std::size_t separator = nextSeparator(0);
    text.KeepRange(0, separator);
    while (separator < text.Size()) {
        const std::size_t next = nextSeparator(separator + 1);
        ShortenType(text, separator, next, tidied);
        separator = next;
    }
    text.Finish();
}
