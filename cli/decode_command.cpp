#include <cstddef>
#include <string>
#include <string_view>

#include "app/decode_file.h"
#include "cli/commands.h"
#include "cli/file_streams.h"
#include "cli/input_kind.h"
#include "common/line_list.h"

namespace {

// Standard output takes the text a piece at a time; a file is written whole.
constexpr std::size_t OUTPUT_PIECE_SIZE = 64 * 1024;

} // namespace

int RunDecode(const Arguments& arguments)
{
    const FileKind kind = InputKind(arguments);
    const LineList lines = DecodeFile(ReadInput(arguments.input), kind, !arguments.noTidy);
    const std::string output = arguments.output.value_or(std::string(STANDARD_STREAM));
    if (output == STANDARD_STREAM)
        WriteJoinedLines(lines, OUTPUT_PIECE_SIZE, [&](std::string_view piece) { WriteOutput(output, piece); });
    else
        WriteOutput(output, JoinLines(lines));
    return 0;
}
