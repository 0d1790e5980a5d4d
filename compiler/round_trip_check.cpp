#include "compiler/round_trip_check.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "decompiler/decompile.h"
#include "decompiler/text_budget.h"

namespace {

constexpr std::string_view BLANKS = " \t\r";
constexpr std::string_view GOTO = "GOTO ";
constexpr std::string_view AUTHOR_WITHOUT_NAME = "Author:";

struct Statement {
    std::size_t line = 0; // from 1
    std::string_view text;
};

std::string_view Trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(BLANKS);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(BLANKS) - first + 1);
}

// The lines that are statements, without their blanks.
std::vector<Statement> Statements(const LineList& lines, ScriptForm form)
{
    std::unordered_set<std::string_view> named;
    for (const std::string& line : lines)
        if (const std::string_view text = Trimmed(line); text.starts_with(GOTO))
            named.insert(text.substr(GOTO.size()));
    std::vector<Statement> statements;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view text = i == 0 ? std::string_view(lines[i]) : Trimmed(lines[i]);
        if (i == 0 && text == AUTHOR_WITHOUT_NAME)
            text = "Author: ";
        const bool unnamedLabel = text.starts_with(LABEL_PREFIX) && !named.contains(text.substr(LABEL_PREFIX.size()));
        const bool invisible = form == ScriptForm::Tidied && text == "UNKNOWN COMMAND";
        if (!text.empty() && !unnamedLabel && !invisible)
            statements.push_back({i + 1, text});
    }
    return statements;
}

// Label names taken one for one: the text's name for each of the decoded.
class LabelRenaming {
public:
    // Whether the lines are the same, but for label names taken one for one.
    bool Matches(std::string_view written, std::string_view decoded)
    {
        for (const std::string_view prefix : {LABEL_PREFIX, GOTO}) {
            if (!written.starts_with(prefix) || !decoded.starts_with(prefix))
                continue;
            const std::string_view name = written.substr(prefix.size()), decodedName = decoded.substr(prefix.size());
            const auto [forward, newName] = toDecoded_.emplace(name, decodedName);
            const auto [backward, newDecoded] = toWritten_.emplace(decodedName, name);
            return forward->second == decodedName && backward->second == name;
        }
        return written == decoded;
    }

private:
    std::unordered_map<std::string_view, std::string_view> toDecoded_;
    std::unordered_map<std::string_view, std::string_view> toWritten_;
};

} // namespace

std::optional<CompileError> CheckRoundTrip(const LineList& text, const QZByteArray& file, bool eEdition,
                                           ScriptForm form)
{
    LineList decodedLines;
    try {
        decodedLines = Decompile(file, eEdition, form == ScriptForm::Tidied);
    } catch (const TextTooLarge& tooLarge) {
        return CompileError{1, std::string("the compiled code's text is too large to compare: ") + tooLarge.what()};
    }
    const std::vector<Statement> written = Statements(text, form), decoded = Statements(decodedLines, form);
    LabelRenaming renaming;
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (i == decoded.size())
            return CompileError{written[i].line, "the compiled code decodes without this line"};
        const bool same = form == ScriptForm::Tidied ? renaming.Matches(written[i].text, decoded[i].text)
                                                     : written[i].text == decoded[i].text;
        if (!same)
            return CompileError{written[i].line, "the compiled code decodes differently here, as \"" +
                                                     std::string(decoded[i].text) + "\""};
    }
    if (decoded.size() > written.size())
        return CompileError{written.empty() ? 1 : written.back().line,
                            "the compiled code decodes with a further line after this one, \"" +
                                std::string(decoded[written.size()].text) + "\""};
    return std::nullopt;
}
