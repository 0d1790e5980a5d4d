#include "cli/commands.h"
#include "cli/file_streams.h"
#include "cli/input_kind.h"
#include "common/line_list.h"
#include "tokens/detokenise.h"

namespace {

LineList Decode(const QZByteArray& data, FileKind kind, bool /*tidy*/)
{
    if (IsTokenFile(kind))
        return Detokenise(data);
    throw UsageError("decoding object files is not supported yet");
}

} // namespace

int RunDecode(const Arguments& arguments)
{
    const FileKind kind = InputKind(arguments);
    const LineList lines = Decode(ReadInput(arguments.input), kind, !arguments.noTidy);
    WriteOutput(arguments.output.value_or(std::string(STANDARD_STREAM)), JoinLines(lines));
    return 0;
}
