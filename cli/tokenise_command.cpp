/*
 * Packs a text input, read from a file or from standard input, into a token file written to the
 * file or standard output that the required -o names.
 */
#include "cli/commands.h"
#include "cli/file_streams.h"
#include "common/line_list.h"
#include "tokens/tokenise.h"

int RunTokenise(const Arguments& arguments)
{
    if (!arguments.output)
        throw UsageError("tokenise needs the output file: -o OUT (\"-o -\" for standard output)");
    const QZByteArray text = ReadInput(arguments.input);
    const LineList lines = SplitLines(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
    WriteOutput(*arguments.output, Tokenise(lines));
    return 0;
}
