#pragma once

#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/line_list.h"

// How the text of a compiled file compares with the text compiled: the
// same, byte for byte; the same statements in the same structure, blanks,
// blank lines, unnamed labels and (tidied) UNKNOWN COMMANDs aside, with the
// labels, or the offsets of code laid out anew, named otherwise; or
// different. A jump to a line goes to one of the lines of that offset
// (blocks that share code show the same offset twice, and a text compiled
// alone lays each out on its own).
enum class Comparison { Same, Renamed, Different };

namespace compiled_text_detail {

inline std::string_view Trimmed(std::string_view line)
{
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

// The offset in front of a direct code line, "0100" of "0100: END".
inline std::string_view OffsetOf(std::string_view text)
{
    const std::size_t colon = text.find(": ");
    if (colon < 4 || colon == std::string_view::npos)
        return {};
    for (const char c : text.substr(0, colon))
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return {};
    return text.substr(0, colon);
}

// A statement with its offset and jump target apart, and its labels named
// by the order in which the text first names them.
struct Statement {
    std::string words;
    std::string_view offset;
    std::string_view target;

    bool operator==(const Statement&) const = default;
};

inline std::vector<Statement> Statements(const LineList& lines)
{
    std::set<std::string_view> named;
    for (const std::string& line : lines)
        if (const std::string_view text = Trimmed(line); text.starts_with("GOTO "))
            named.insert(text.substr(5));
    std::map<std::string_view, std::string> names;
    std::vector<Statement> statements;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view text = i == 0 ? std::string_view(lines[0]) : Trimmed(lines[i]);
        if (i == 0 && text == "Author:")
            text = "Author: ";
        if (text.empty() || text == "UNKNOWN COMMAND")
            continue;
        Statement statement{std::string(text), {}, {}};
        if (i > 0) {
            statement.offset = OffsetOf(text);
            std::string_view rest = statement.offset.empty() ? text : text.substr(statement.offset.size() + 2);
            if (const std::size_t target = rest.find("GOTO 0x"); target != std::string_view::npos) {
                statement.target = rest.substr(target + 7);
                rest = rest.substr(0, target + 7);
            }
            statement.words = rest;
        }
        for (const std::string_view word : {std::string_view("LABEL "), std::string_view("GOTO ")}) {
            if (!text.starts_with(word))
                continue;
            const std::string_view name = text.substr(word.size());
            if (word == "LABEL " && !named.contains(name))
                statement.words.clear();
            else
                statement.words =
                    std::string(word) + names.emplace(name, "L" + std::to_string(names.size())).first->second;
        }
        if (!statement.words.empty())
            statements.push_back(statement);
    }
    return statements;
}

inline std::optional<std::uint32_t> Offset(std::string_view digits)
{
    std::uint32_t value = 0;
    if (digits.empty() || digits.size() > 8)
        return std::nullopt;
    for (const char c : digits) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0)
            return std::nullopt;
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return value;
}

// The same statements, each jump going to a line that stands where one of
// the lines its target named stands; a jump to a place inside the code,
// where no line starts, goes where that byte went with the line before it;
// a jump elsewhere goes to the same place.
inline bool SameProgram(const std::vector<Statement>& text, const std::vector<Statement>& decoded)
{
    if (text.size() != decoded.size())
        return false;
    std::set<std::pair<std::string_view, std::string_view>> moved; // offsets: the text's, the decoded's
    std::map<std::uint32_t, std::uint32_t> lineMoves;              // the same, by value
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A line written without its offset takes the place it is given.
        if (text[i].words != decoded[i].words || (!text[i].offset.empty() && decoded[i].offset.empty()))
            return false;
        if (text[i].offset.empty())
            continue;
        moved.emplace(text[i].offset, decoded[i].offset);
        lineMoves.emplace(*Offset(text[i].offset), *Offset(decoded[i].offset));
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i].target == decoded[i].target)
            continue;
        if (moved.contains({text[i].target, decoded[i].target}))
            continue;
        const auto target = Offset(text[i].target), goneTo = Offset(decoded[i].target);
        if (!target || !goneTo || lineMoves.empty() || *target < lineMoves.begin()->first)
            return false;
        const auto before = std::prev(lineMoves.upper_bound(*target));
        if (*goneTo != before->second + (*target - before->first))
            return false;
    }
    return true;
}

} // namespace compiled_text_detail

inline Comparison Compare(const LineList& text, const LineList& decoded)
{
    if (text == decoded)
        return Comparison::Same;
    using namespace compiled_text_detail;
    return SameProgram(Statements(text), Statements(decoded)) ? Comparison::Renamed : Comparison::Different;
}

// Whether the warnings of a compilation say that the file reads back
// otherwise than the text: "line 5 reads back as ELSE, which runs the same".
template <typename Result>
bool ReadsBackOtherwise(const Result& result)
{
    for (const auto& warning : result.warnings)
        if (warning.reason.find("which runs the same") != std::string::npos)
            return true;
    return false;
}
