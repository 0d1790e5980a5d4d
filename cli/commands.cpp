#include "cli/commands.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "cli/file_system.h"
#include "cli/job_plan.h"
#include "common/file_io.h"
#include "common/line_list.h"
#include "compiler/compile.h"
#include "converter/convert.h"
#include "decompiler/short_form.h"
#include "common/quoted.h"
#include "files/file_kind.h"
#include "files/reference_check.h"
#include "tokens/packing_losses.h"
#include "tokens/tokenise.h"

namespace {

// Decoded text is written a piece of whole lines at a time.
constexpr std::size_t OUTPUT_PIECE_SIZE = 64 * 1024;

constexpr std::string_view CANNOT_CONVERT = "Cannot convert file";
constexpr std::string_view CANNOT_COMPILE = "Cannot compile file";

QZByteArray ReadInput(const std::string& path)
{
    return path == STANDARD_STREAM ? ReadStandardInput() : ReadWholeFile(path);
}

void WriteStandardOutput(std::string_view bytes)
{
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0)
        throw FileError(std::string("Cannot write standard output: ") + std::strerror(errno));
}

// Writes what `produce` hands out to standard output for "-", or whole or
// not at all to the file.
void WriteOutput(const std::string& path, const ProducePieces& produce)
{
    if (path == STANDARD_STREAM)
        produce(WriteStandardOutput);
    else
        WriteFileAtomically(path, produce);
}

void WriteOutput(const std::string& path, const QZByteArray& bytes)
{
    WriteOutput(path, [&bytes](const WritePiece& write) { write(BytesAsText(bytes)); });
}

std::string UnknownKind(const std::string& input, FileKind kind)
{
    if (kind != FileKind::None)
        return {};
    return "cannot tell what " + Quoted(input) + " is: " + std::string(NO_KIND_REASON) +
           "; name its kind with --as T|eT|O|eO";
}

std::string NotAnObjectFile(const std::string& input, FileKind kind)
{
    if (kind == FileKind::None)
        return UnknownKind(input, kind);
    if (IsObjectFile(kind))
        return {};
    return "only object files (\"O.\" or \"eO.\") can be converted, and " + Quoted(input) + " is a token file";
}

std::string TextName(const std::string& input, FileKind)
{
    return TextFileName(FileNameOf(input));
}

// As the window suggests: O.NAME gives eO.NAME and eO.NAME gives O.NAME. A
// name that does not give the kind --as names gives no name.
std::string ConvertedName(const std::string& input, FileKind kind)
{
    if (KindOfPath(input) != kind)
        throw UsageError("the name " + Quoted(input) + " gives no name for the converted file: give it with -o");
    return ConvertedFileName(FileNameOf(input));
}

// The name of the token file the text came from: O.NAME.txt gives T.NAME,
// eO.NAME.txt gives eT.NAME, T.NAME.txt gives T.NAME.
std::string TokenName(const std::string& input, FileKind)
{
    std::string name = TokenFileName(NameWithoutTextSuffix(FileNameOf(input)));
    if (name.empty())
        throw UsageError("the name " + Quoted(input) + " gives no name for the token file");
    return name;
}

std::string NotAnObjectFileText(const std::string& input, FileKind kind)
{
    if (kind == FileKind::None)
        return "cannot tell which edition " + Quoted(input) +
               " is for: its file name begins with neither \"O.\" nor \"eO.\"; name it with --as O|eO";
    if (IsObjectFile(kind))
        return {};
    return "only the text of an object file (\"O.\" or \"eO.\") compiles, and " + Quoted(input) +
           " is named as a token file's";
}

// O.NAME.txt gives O.NAME and eO.NAME.txt gives eO.NAME. A name that does
// not give the kind --as names gives no name.
std::string CompiledName(const std::string& input, FileKind kind)
{
    const std::string_view name = NameWithoutTextSuffix(FileNameOf(input));
    if (KindOfFileName(name) != kind)
        throw UsageError("the name " + Quoted(input) + " gives no name for the object file: give it with -o");
    return std::string(name);
}

int RunCommand(const Arguments& arguments, const CommandRules& rules)
{
    const std::vector<Job> jobs = PlanJobs(arguments, rules);
    if (arguments.directory)
        MakeDirectory(*arguments.directory);
    bool anyFailed = false;
    for (const Job& job : jobs) {
        std::string failure = job.failure;
        if (failure.empty()) {
            try {
                rules.make(job, arguments);
            } catch (const FileError& error) {
                failure = error.what();
            } catch (const std::bad_alloc&) {
                failure = FileFailure(rules.failurePrefix, job.input, OUT_OF_MEMORY);
            }
        }
        if (!failure.empty()) {
            PrintError(failure);
            anyFailed = true;
        }
    }
    return anyFailed ? EXIT_FILE_ERROR : 0;
}

// A script in the short form leaves out what its compilation does without;
// a token file's text is as it stands.
void MakeText(const Job& job, const Arguments& arguments)
{
    LineList lines = DecodeFile(job.input, ReadInput(job.input), job.kind, !arguments.noTidy);
    if (arguments.shortForm && IsObjectFile(job.kind))
        ShortenText(lines, !arguments.noTidy);
    // The text goes out a piece at a time, so that a large one is never
    // copied whole.
    WriteOutput(job.output, [&lines](const WritePiece& write) { WriteJoinedLines(lines, OUTPUT_PIECE_SIZE, write); });
}

// An input as messages that point at its lines name it: FILE in FILE:LINE,
// which stays one line whatever the name holds.
std::string SourceName(const std::string& input)
{
    return input == STANDARD_STREAM ? "standard input" : Escaped(input);
}

// Packing drops, as its rules say, what a token file cannot hold; the user
// hears of each kind of loss, with the line where it begins.
void WarnOfPackingLosses(const std::string& input, const LineList& lines)
{
    const PackingLosses losses = FindPackingLosses(lines);
    const std::string name = SourceName(input);
    if (losses.noAuthorLine)
        PrintWarning(name +
                     ":1: the first line does not begin \"Author\": it gives no author's name and is not packed");
    if (losses.noSeparatorLine)
        PrintWarning(name + ":2: the second line is not the separator line of 40 \"-\", and is not packed");
    if (const std::size_t count = losses.droppedCharacters; count > 0)
        PrintWarning(name + ":" + std::to_string(losses.firstLineWithDropped) + ": " + std::to_string(count) +
                     (count == 1 ? " character" : " characters") +
                     " that a token file cannot hold (bytes outside 32 to 126) " + (count == 1 ? "was" : "were") +
                     " dropped, the first on this line");
}

void MakeTokens(const Job& job, const Arguments&)
{
    const QZByteArray text = ReadInput(job.input);
    const LineList lines = SplitLines(BytesAsText(text));
    WarnOfPackingLosses(job.input, lines);
    WriteOutput(job.output, Tokenise(lines));
}

void MakeConverted(const Job& job, const Arguments&)
{
    const QZByteArray converted = Convert(ReadInput(job.input), IsEEdition(job.kind));
    if (converted.empty())
        throw FileError(FileFailure(CANNOT_CONVERT, job.input, "it is empty, so nothing was written"));
    WriteOutput(job.output, converted);
}

// The object file a text is compiled onto, its reference: the one
// --reference names, or else an existing output file that the result
// replaces. An output written in place is no reference: what it holds stays
// before the result. With --fresh, or when there is none, the text is
// compiled from itself alone.
struct Reference {
    std::string path;
    QZByteArray file;
    bool named = false; // by --reference
};

std::optional<Reference> ReferenceOf(const Job& job, const Arguments& arguments)
{
    if (arguments.fresh)
        return std::nullopt;
    if (!job.reference.empty())
        return Reference{job.reference, ReadRegularFile(job.reference), true};
    if (IsWrittenInPlace(job.output) || !IdentityOf(job.output))
        return std::nullopt;
    return Reference{job.output, ReadRegularFile(job.output), false};
}

// A reference that seems not to be the text's source: the user's own is
// compiled onto all the same, with a warning; an existing output is left
// as it is, and the user is told how to go on.
void WarnOrRefuse(const Job& job, const Reference& reference, const std::string& reason)
{
    if (reason.empty())
        return;
    const std::string what = Quoted(reference.path) + " " + reason;
    if (reference.named)
        PrintWarning(what);
    else
        throw FileError(FileFailure(CANNOT_COMPILE, job.input,
                                    what + "; give --fresh to replace it, or --reference to name the object file "
                                           "the text came from"));
}

// Each line of a text that does not compile, and each warning of one that
// does, as FILE:LINE: reason.
void PrintByLine(const std::string& input, const std::vector<CompileError>& lines, std::string_view kind)
{
    for (const CompileError& line : lines)
        std::fprintf(stderr, "%s:%zu: %.*s%s\n", SourceName(input).c_str(), line.line, static_cast<int>(kind.size()),
                     kind.data(), line.reason.c_str());
}

// A text that does not compile is reported a fault to a line, and nothing
// is written. Labels named by their offsets that a text compiled alone names
// otherwise are told of: its decoding will not give them back by those
// names; onto a reference, where code an edit moves takes its labels' names
// with it, only with --verbose, which tells what changed.
void MakeCompiled(const Job& job, const Arguments& arguments)
{
    const QZByteArray text = ReadInput(job.input);
    const bool eEdition = IsEEdition(job.kind);
    const std::optional<Reference> reference = ReferenceOf(job, arguments);
    const std::string noObjectFile = reference ? WhyNoObjectFile(reference->file, eEdition) : "";
    if (reference)
        WarnOrRefuse(job, *reference, noObjectFile);
    const CompileResult result =
        CompileScript(SplitLines(BytesAsText(text)), eEdition, reference ? &reference->file : nullptr);
    if (reference && noObjectFile.empty())
        WarnOrRefuse(job, *reference, WhyNotTheSource(result));
    if (!result.errors.empty()) {
        PrintByLine(job.input, result.errors, "");
        throw FileError(FileFailure(CANNOT_COMPILE, job.input, "its faults are above, so nothing was written"));
    }
    PrintByLine(job.input, result.warnings, "warning: ");
    if (!result.renamed.empty() && (!reference || arguments.verbose))
        PrintByLine(job.input, {{result.renamed.front().line, RenamesText(result.renamed)}}, "warning: ");
    if (arguments.verbose)
        PrintError(SourceName(job.input) + ": " +
                   (reference ? ChangesText(result.changes) : std::string("compiled from the text alone")));
    WriteOutput(job.output, result.file);
}

constexpr CommandRules DECODE{UnknownKind, TextName, CommandRules::Output::StandardOutput, "Cannot decode file",
                              MakeText};
constexpr CommandRules TOKENISE{nullptr, TokenName, CommandRules::Output::MustBeGiven, "Cannot pack file", MakeTokens};
constexpr CommandRules CONVERT{NotAnObjectFile, ConvertedName, CommandRules::Output::BesideInput, CANNOT_CONVERT,
                               MakeConverted};
constexpr CommandRules COMPILE{NotAnObjectFileText, CompiledName, CommandRules::Output::BesideInput, CANNOT_COMPILE,
                               MakeCompiled};

} // namespace

int RunDecode(const Arguments& arguments)
{
    return RunCommand(arguments, DECODE);
}

int RunTokenise(const Arguments& arguments)
{
    return RunCommand(arguments, TOKENISE);
}

int RunConvert(const Arguments& arguments)
{
    return RunCommand(arguments, CONVERT);
}

int RunCompile(const Arguments& arguments)
{
    if (arguments.reference && !IsFolder(*arguments.reference) && arguments.inputs.size() > 1)
        throw UsageError("--reference names one object file, and several texts are given: give a folder");
    return RunCommand(arguments, COMPILE);
}

void PrintError(std::string_view message)
{
    std::fprintf(stderr, "quorble: %.*s\n", static_cast<int>(message.size()), message.data());
}

void PrintWarning(std::string_view message)
{
    PrintError("warning: " + std::string(message));
}
