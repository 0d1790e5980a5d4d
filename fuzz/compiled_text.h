#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "common/line_list.h"

// How the text of a compiled file compares with the text compiled: the
// same, byte for byte; the same statements in the same structure, blanks,
// blank lines, unnamed labels and (tidied) UNKNOWN COMMANDs aside and the
// labels named otherwise; or different.
enum class Comparison { Same, LabelsRenamed, Different };

namespace compiled_text_detail {

inline std::string_view Trimmed(std::string_view line)
{
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

// The statements, each label named by the order in which the text names it
// first.
inline LineList Statements(const LineList& lines)
{
    std::set<std::string_view> named;
    for (const std::string& line : lines)
        if (const std::string_view text = Trimmed(line); text.starts_with("GOTO "))
            named.insert(text.substr(5));
    std::map<std::string_view, std::string> names;
    LineList statements;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view text = i == 0 ? std::string_view(lines[0]) : Trimmed(lines[i]);
        if (i == 0 && text == "Author:")
            text = "Author: ";
        if (text.empty() || text == "UNKNOWN COMMAND")
            continue;
        std::string statement(text);
        for (const std::string_view word : {std::string_view("LABEL "), std::string_view("GOTO ")}) {
            if (!text.starts_with(word))
                continue;
            const std::string_view name = text.substr(word.size());
            if (word == "LABEL " && !named.contains(name))
                statement.clear();
            else
                statement = std::string(word) + names.emplace(name, "L" + std::to_string(names.size())).first->second;
        }
        if (!statement.empty())
            statements.push_back(statement);
    }
    return statements;
}

} // namespace compiled_text_detail

inline Comparison Compare(const LineList& text, const LineList& decoded)
{
    if (text == decoded)
        return Comparison::Same;
    using compiled_text_detail::Statements;
    return Statements(text) == Statements(decoded) ? Comparison::LabelsRenamed : Comparison::Different;
}
