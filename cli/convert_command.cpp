#include <cstdio>

#include "cli/commands.h"
#include "cli/file_streams.h"
#include "cli/input_kind.h"
#include "converter/convert.h"

namespace {

// Without -o the result goes beside the input under the other edition's
// name, as the window suggests: O.NAME gives eO.NAME and eO.NAME gives O.NAME.
std::string OutputPath(const Arguments& arguments, FileKind kind)
{
    if (arguments.output)
        return *arguments.output;
    if (KindOfPath(arguments.input) != kind)
        throw UsageError("the name \"" + arguments.input + "\" gives no name for the converted file: give it with -o");
    return std::string(DirectoryOf(arguments.input)) + ConvertedFileName(FileNameOf(arguments.input));
}

} // namespace

int RunConvert(const Arguments& arguments)
{
    const FileKind kind = InputKind(arguments);
    if (!IsObjectFile(kind))
        throw UsageError("only object files (\"O.\" or \"eO.\") can be converted, and \"" + arguments.input +
                         "\" is a token file");
    const std::string output = OutputPath(arguments, kind);
    const QZByteArray converted = Convert(ReadInput(arguments.input), IsEEdition(kind));
    if (converted.empty()) {
        std::fprintf(stderr, "quorble: \"%s\" is empty: nothing to convert, nothing written\n",
                     arguments.input.c_str());
        return 0;
    }
    WriteOutput(output, converted);
    return 0;
}
