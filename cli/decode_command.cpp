#include "app/decode_file.h"
#include "cli/commands.h"
#include "cli/file_streams.h"
#include "cli/input_kind.h"
#include "common/line_list.h"

int RunDecode(const Arguments& arguments)
{
    const FileKind kind = InputKind(arguments);
    const LineList lines = DecodeFile(ReadInput(arguments.input), kind, !arguments.noTidy);
    WriteOutput(arguments.output.value_or(std::string(STANDARD_STREAM)), JoinLines(lines));
    return 0;
}
