#include "compiler/compile.h"

#include <algorithm>
#include <optional>
#include <string>

#include "common/text_form.h"
#include "compiler/direct_layout.h"
#include "compiler/object_image.h"
#include "compiler/round_trip_check.h"
#include "compiler/script_text.h"
#include "compiler/tidied_layout.h"
#include "common/ascii_case.h"

namespace {

constexpr std::string_view GOTO = "GOTO";
constexpr std::string_view LABEL_AFTER_GOTO = "GOTO Label";

bool FitsAuthorField(std::string_view name)
{
    return name.size() <= AUTHOR_FIELD_SIZE &&
           std::ranges::all_of(name, [](char c) { return IsPrintableAscii(static_cast<std::uint8_t>(c)); });
}

// The names whose author line gives the text's. The tidy pass reads the
// author line as it reads every line: a name that holds "GOTO 0x" and digits
// comes out with "GOTO Label" and the digits, so that name is tried first.
std::vector<std::string> AuthorNames(const ScriptText& script)
{
    std::vector<std::string> names;
    const std::string line = std::string(AUTHOR_PREFIX) + script.author;
    const std::size_t jump = line.find(GOTO);
    if (script.form == ScriptForm::Tidied && jump != std::string::npos &&
        line.compare(jump, LABEL_AFTER_GOTO.size(), LABEL_AFTER_GOTO) == 0) {
        const std::string target = line.substr(jump + LABEL_AFTER_GOTO.size());
        std::string before = line;
        ReplaceAllIgnoringCase(before, "Label" + target, "0x" + target);
        names.push_back(before.substr(AUTHOR_PREFIX.size()));
    }
    names.push_back(script.author);
    std::erase_if(names, [](const std::string& name) { return !FitsAuthorField(name); });
    return names;
}

} // namespace

CompileResult CompileScript(const LineList& lines, bool eEdition)
{
    CompileErrors errors;
    const ScriptText script = ReadScriptText(lines, errors);
    const std::vector<std::string> authors = AuthorNames(script);
    if (authors.empty())
        errors.Add(1, "the author's name holds at most 16 characters, each a printable ASCII character");
    if (errors.Any())
        return {{}, errors.Sorted(), {}};
    PlacedScript placed = script.form == ScriptForm::Direct ? PlaceDirectCode(script, eEdition, errors)
                                                            : PlaceTidiedCode(script, eEdition, errors);
    if (errors.Any())
        return {{}, errors.Sorted(), {}};
    QZByteArray file = WriteObjectFile(script, placed, eEdition, errors);
    if (errors.Any())
        return {{}, errors.Sorted(), {}};
    std::optional<CompileError> difference;
    for (const std::string& author : authors) {
        WriteAuthorField(file, author);
        RoundTrip check = CheckRoundTrip(lines, file, eEdition, script.form);
        if (!check.difference)
            return {std::move(file), {}, std::move(check.renamed)};
        if (!difference)
            difference = check.difference;
    }
    return {{}, {*difference}, {}};
}

std::string RenamesText(const std::vector<RenamedLabel>& renamed)
{
    if (renamed.empty())
        return {};
    std::string text = "LABEL " + renamed.front().name + " decodes as LABEL " + renamed.front().decodedName +
                       ", as the code before it moved";
    if (const std::size_t more = renamed.size() - 1; more == 1)
        text += " (and 1 more label named by its offset)";
    else if (more > 1)
        text += " (and " + std::to_string(more) + " more labels named by their offsets)";
    return text;
}
