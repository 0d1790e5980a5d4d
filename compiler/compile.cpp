#include "compiler/compile.h"

#include "compiler/direct_layout.h"
#include "compiler/object_image.h"
#include "compiler/round_trip_check.h"
#include "compiler/script_text.h"
#include "compiler/tidied_layout.h"

CompileResult CompileScript(const LineList& lines, bool eEdition)
{
    CompileErrors errors;
    const ScriptText script = ReadScriptText(lines, errors);
    if (errors.Any())
        return {{}, errors.Sorted()};
    PlacedScript placed = script.form == ScriptForm::Direct ? PlaceDirectCode(script, eEdition, errors)
                                                            : PlaceTidiedCode(script, eEdition, errors);
    if (errors.Any())
        return {{}, errors.Sorted()};
    QZByteArray file = WriteObjectFile(script, placed, eEdition, errors);
    if (errors.Any())
        return {{}, errors.Sorted()};
    if (const auto difference = CheckRoundTrip(lines, file, eEdition, script.form))
        return {{}, {*difference}};
    return {std::move(file), {}};
}
