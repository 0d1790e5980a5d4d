#include "cli/commands.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "common/file_io.h"
#include "common/line_list.h"
#include "converter/convert.h"
#include "files/file_kind.h"
#include "tokens/tokenise.h"

namespace {

// "-" names standard input or standard output.
constexpr std::string_view STANDARD_STREAM = "-";

// Standard output takes decoded text a piece at a time; a file is written whole.
constexpr std::size_t OUTPUT_PIECE_SIZE = 64 * 1024;

QZByteArray ReadInput(const std::string& path)
{
    return path == STANDARD_STREAM ? ReadStandardInput() : ReadWholeFile(path);
}

// Writes the bytes to standard output for "-", or whole or not at all to the file.
void WriteOutput(const std::string& path, std::string_view bytes)
{
    if (path != STANDARD_STREAM) {
        WriteFileAtomically(path, bytes);
        return;
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0)
        throw FileError(std::string("Cannot write standard output: ") + std::strerror(errno));
}

void WriteOutput(const std::string& path, const QZByteArray& bytes)
{
    WriteOutput(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The kind of the input file: the one --as names, or else the one its file
// name gives.
FileKind InputKind(const Arguments& arguments)
{
    if (arguments.as) {
        if (std::optional<FileKind> kind = KindFromTag(*arguments.as))
            return *kind;
        throw UsageError("--as takes T, eT, O or eO, not \"" + *arguments.as + "\"");
    }
    FileKind kind = KindOfPath(arguments.input);
    if (kind == FileKind::None)
        throw UsageError("cannot tell what \"" + arguments.input +
                         "\" is: its file name begins with none of \"T.\", \"eT.\", \"O.\" and \"eO.\";"
                         " name its kind with --as T|eT|O|eO");
    return kind;
}

// Without -o the converted file goes beside the input under the other
// edition's name, as the window suggests: O.NAME gives eO.NAME and eO.NAME
// gives O.NAME.
std::string ConvertedOutputPath(const Arguments& arguments, FileKind kind)
{
    if (arguments.output)
        return *arguments.output;
    if (KindOfPath(arguments.input) != kind)
        throw UsageError("the name \"" + arguments.input + "\" gives no name for the converted file: give it with -o");
    return std::string(DirectoryOf(arguments.input)) + ConvertedFileName(FileNameOf(arguments.input));
}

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

int RunTokenise(const Arguments& arguments)
{
    if (!arguments.output)
        throw UsageError("tokenise needs the output file: -o OUT (\"-o -\" for standard output)");
    const QZByteArray text = ReadInput(arguments.input);
    const LineList lines = SplitLines(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
    WriteOutput(*arguments.output, Tokenise(lines));
    return 0;
}

int RunConvert(const Arguments& arguments)
{
    const FileKind kind = InputKind(arguments);
    if (!IsObjectFile(kind))
        throw UsageError("only object files (\"O.\" or \"eO.\") can be converted, and \"" + arguments.input +
                         "\" is a token file");
    const std::string output = ConvertedOutputPath(arguments, kind);
    const QZByteArray converted = Convert(ReadInput(arguments.input), IsEEdition(kind));
    if (converted.empty()) {
        std::fprintf(stderr, "quorble: \"%s\" is empty: nothing to convert, nothing written\n",
                     arguments.input.c_str());
        return 0;
    }
    WriteOutput(output, converted);
    return 0;
}
