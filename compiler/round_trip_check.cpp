/*
 * Decodes a compiled file again, in the same form as its text, and walks the given text and the
 * decoded one side by side, one statement at a time. Both sides go through the same Statements
 * filter, which drops blank lines, LABEL lines that no GOTO names and, in tidied form, UNKNOWN
 * COMMAND lines. In tidied form, LabelRenaming pairs each written label name with its decoded name
 * in both directions, so names may differ but must map one for one. The walk ends at the first
 * mismatch, or when one side runs out first, with a CompileError.
 */
#include "compiler/round_trip_check.h"

#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "compiler/block_layout.h"
#include "decompiler/decompile.h"
#include "decompiler/text_budget.h"

namespace {

constexpr std::string_view GOTO = "GOTO ";
constexpr std::string_view AUTHOR_WITHOUT_NAME = "Author:";

struct Statement {
    std::size_t line = 0; // from 1
    std::string_view text;
};

// The lines of a text that are statements, one after another, without
// their blanks.
class Statements {
public:
    Statements(const LineList& lines, ScriptForm form) : lines_(lines), form_(form)
    {
        // named_ holds views into `lines`, so the list must outlive this object.
        for (const std::string& line : lines)
            if (const std::string_view text = TrimmedLine(line); text.starts_with(GOTO))
                named_.insert(text.substr(GOTO.size()));
    }

    // The next statement, or nothing at the end.
    std::optional<Statement> Next()
    {
        for (; next_ < lines_.size(); ++next_) {
            // Only the first line is left untrimmed, so an author name keeps the blanks at its
            // edges for the comparison.
            std::string_view text = next_ == 0 ? std::string_view(lines_[0]) : TrimmedLine(lines_[next_]);
            // A bare "Author:" has lost the blank after its colon; it is compared as "Author: " so
            // that the bare form and the spaced form match.
            if (next_ == 0 && text == AUTHOR_WITHOUT_NAME)
                text = "Author: ";
            const bool unnamedLabel =
                text.starts_with(LABEL_PREFIX) && !named_.contains(text.substr(LABEL_PREFIX.size()));
            const bool invisible = form_ == ScriptForm::Tidied && text == "UNKNOWN COMMAND";
            if (!text.empty() && !unnamedLabel && !invisible)
                return Statement{++next_, text};
        }
        return std::nullopt;
    }

private:
    const LineList& lines_;
    const ScriptForm form_;
    std::unordered_set<std::string_view> named_;
    std::size_t next_ = 0;
};

// Label names taken one for one: the text's name for each of the decoded.
class LabelRenaming {
public:
    // Whether the lines are the same, but for label names taken one for one.
    bool Matches(const Statement& written, std::string_view decoded)
    {
        for (const std::string_view prefix : {LABEL_PREFIX, GOTO}) {
            if (!written.text.starts_with(prefix) || !decoded.starts_with(prefix))
                continue;
            const std::string_view name = written.text.substr(prefix.size());
            const std::string_view decodedName = decoded.substr(prefix.size());
            // emplace keeps the first pairing a name gets. For example, if "LABEL a" meets "LABEL
            // x", then a later "GOTO a" against "GOTO y" finds x rather than y and fails at the
            // return.
            const auto [forward, newName] = toDecoded_.emplace(name, decodedName);
            const auto [backward, newDecoded] = toWritten_.emplace(decodedName, name);
            // This records a name only on its first pairing, and only when NamedOffset accepts it,
            // so each renamed label is listed once, at the line where the text first names it.
            if (newName && name != decodedName && NamedOffset(name, true))
                renamed.push_back({written.line, std::string(name), std::string(decodedName)});
            // Checking both maps stops two written names from sharing one decoded name, and the
            // reverse.
            return forward->second == decodedName && backward->second == name;
        }
        return written.text == decoded;
    }

    std::vector<RenamedLabel> renamed; // named by an offset, and decoded under another name

private:
    std::unordered_map<std::string_view, std::string_view> toDecoded_;
    std::unordered_map<std::string_view, std::string_view> toWritten_;
};

} // namespace

RoundTrip CheckRoundTrip(const LineList& text, const QZByteArray& file, bool eEdition, ScriptForm form)
{
    LineList decodedLines;
    try {
        decodedLines = Decompile(file, eEdition, form == ScriptForm::Tidied);
    } catch (const TextTooLarge& tooLarge) {
        return {CompileError{1, std::string("the compiled code's text is too large to compare: ") + tooLarge.what()},
                {}};
    }
    Statements written(text, form), decoded(decodedLines, form);
    LabelRenaming renaming;
    // This is the line after which an extra decoded line is reported; it stays 1 when the text has
    // no statements.
    std::size_t lastLine = 1;
    for (std::optional<Statement> line = written.Next();; line = written.Next()) {
        const std::optional<Statement> decodedLine = decoded.Next();
        if (!line && !decodedLine)
            return {std::nullopt, std::move(renaming.renamed)};
        if (!line)
            return {CompileError{lastLine, "the compiled code decodes with a further line after this one, \"" +
                                               std::string(decodedLine->text) + "\""},
                    {}};
        if (!decodedLine)
            return {CompileError{line->line, "the compiled code decodes without this line"}, {}};
        // The direct form compares lines exactly, with no label renaming.
        const bool same = form == ScriptForm::Tidied ? renaming.Matches(*line, decodedLine->text)
                                                     : line->text == decodedLine->text;
        if (!same)
            return {CompileError{line->line, "the compiled code decodes differently here, as \"" +
                                                 std::string(decodedLine->text) + "\""},
                    {}};
        lastLine = line->line;
    }
}
