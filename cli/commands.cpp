#include "cli/commands.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "common/line_list.h"
#include "converter/convert.h"
#include "files/file_kind.h"
#include "tokens/tokenise.h"

namespace fs = std::filesystem;

namespace {

// "-" names standard input or standard output.
constexpr std::string_view STANDARD_STREAM = "-";

// Decoded text is written a piece of whole lines at a time.
constexpr std::size_t OUTPUT_PIECE_SIZE = 64 * 1024;

QZByteArray ReadInput(const std::string& path)
{
    return path == STANDARD_STREAM ? ReadStandardInput() : ReadWholeFile(path);
}

void WriteStandardOutput(std::string_view bytes)
{
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0)
        throw FileError(std::string("Cannot write standard output: ") + std::strerror(errno));
}

// Writes the bytes to standard output for "-", or whole or not at all to the file.
void WriteOutput(const std::string& path, std::string_view bytes)
{
    if (path == STANDARD_STREAM)
        WriteStandardOutput(bytes);
    else
        WriteFileAtomically(path, bytes);
}

void WriteOutput(const std::string& path, const QZByteArray& bytes)
{
    WriteOutput(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// One input file of a call, and where its result goes.
struct Job {
    std::string input;
    FileKind kind = FileKind::None;
    std::string output;  // a path, or "-" for standard output
    std::string failure; // why the file cannot be done; empty when it can
};

// What sets one command's jobs apart from another's.
struct CommandRules {
    enum class Output { StandardOutput, BesideInput, MustBeGiven };

    // Why a file of this kind cannot be done; empty when it can. Null for a
    // command that takes files of any name and no kind.
    std::string (*refusal)(const std::string& input, FileKind kind);
    // The output's file name for an input; throws UsageError when its name gives none.
    std::string (*outputName)(const std::string& input, FileKind kind);
    // Where the output goes with neither -o nor -d.
    Output withoutOption;
    // Reads the input and writes the output. Throws FileError.
    void (*make)(const Job& job, const Arguments& arguments);
};

// The kind --as names, or else the one the file name gives.
FileKind KindOf(const Arguments& arguments, const std::string& input)
{
    if (!arguments.as)
        return KindOfPath(input);
    if (std::optional<FileKind> kind = KindFromTag(*arguments.as))
        return *kind;
    throw UsageError("--as takes T, eT, O or eO, not \"" + *arguments.as + "\"");
}

std::string UnknownKind(const std::string& input, FileKind kind)
{
    if (kind != FileKind::None)
        return {};
    return "cannot tell what \"" + input +
           "\" is: its file name begins with none of \"T.\", \"eT.\", \"O.\" and \"eO.\";"
           " name its kind with --as T|eT|O|eO";
}

std::string NotAnObjectFile(const std::string& input, FileKind kind)
{
    if (kind == FileKind::None)
        return UnknownKind(input, kind);
    if (IsObjectFile(kind))
        return {};
    return "only object files (\"O.\" or \"eO.\") can be converted, and \"" + input + "\" is a token file";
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
        throw UsageError("the name \"" + input + "\" gives no name for the converted file: give it with -o");
    return ConvertedFileName(FileNameOf(input));
}

// The name of the token file the text came from: O.NAME.txt gives T.NAME,
// eO.NAME.txt gives eT.NAME, T.NAME.txt gives T.NAME.
std::string TokenName(const std::string& input, FileKind)
{
    std::string name = TokenFileName(NameWithoutTextSuffix(FileNameOf(input)));
    if (name.empty())
        throw UsageError("the name \"" + input + "\" gives no name for the token file");
    return name;
}

std::string OutputPath(const Arguments& arguments, const CommandRules& rules, const Job& job)
{
    if (arguments.output)
        return *arguments.output;
    if (!arguments.directory && rules.withoutOption == CommandRules::Output::StandardOutput)
        return std::string(STANDARD_STREAM);
    if (job.input == STANDARD_STREAM)
        throw UsageError("standard input has no file name to name its output after: give the output with -o");
    const std::string name = rules.outputName(job.input, job.kind);
    if (arguments.directory)
        return (fs::path(*arguments.directory) / name).string();
    return std::string(DirectoryOf(job.input)) + name;
}

// Two paths name one place when they lead to the same file, through links
// and "..", whether or not it exists yet.
fs::path Place(const std::string& path)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    fs::path place = fs::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal() : place;
}

// A result written where another of the same call goes, or over another
// input, would make the outcome depend on the order of the files.
void RefuseClashes(const std::vector<Job>& jobs)
{
    std::map<fs::path, const Job*> writers;
    for (const Job& job : jobs) {
        if (!job.failure.empty() || job.output == STANDARD_STREAM)
            continue;
        const auto [other, added] = writers.emplace(Place(job.output), &job);
        if (!added)
            throw UsageError("\"" + other->second->input + "\" and \"" + job.input + "\" would both be written to \"" +
                             job.output + "\"");
    }
    for (const Job& job : jobs) {
        const auto writer = writers.find(Place(job.input));
        if (writer != writers.end() && writer->second != &job)
            throw UsageError("\"" + writer->second->input + "\" would be written to \"" + writer->second->output +
                             "\", over the input \"" + job.input + "\"");
    }
}

// Every check of the call's words and names comes here, before anything is
// written. A call with -d or several files is a batch: in it a file of a kind
// the command cannot do fails alone; a lone file of such a kind is wrong usage.
std::vector<Job> PlanJobs(const Arguments& arguments, const CommandRules& rules)
{
    const bool several = arguments.inputs.size() > 1;
    if (arguments.output && arguments.directory)
        throw UsageError("-o and -d cannot be given together");
    if (!arguments.output && !arguments.directory && rules.withoutOption == CommandRules::Output::MustBeGiven)
        throw UsageError("give the output file with -o OUT (\"-o -\" for standard output), or a folder with -d DIR");
    if (several && arguments.output)
        throw UsageError("-o names one output file, and several input files are given: give a folder with -d DIR");
    if (several && !arguments.directory && rules.withoutOption == CommandRules::Output::StandardOutput)
        throw UsageError("several input files cannot go to standard output: give a folder with -d DIR");
    const bool batch = several || arguments.directory;

    std::vector<Job> jobs;
    for (const std::string& input : arguments.inputs) {
        if (batch && input == STANDARD_STREAM)
            throw UsageError("standard input can only be read alone, without -d");
        Job& job = jobs.emplace_back();
        job.input = input;
        if (rules.refusal) {
            job.kind = KindOf(arguments, input);
            job.failure = rules.refusal(input, job.kind);
        }
        if (!job.failure.empty() && !batch)
            throw UsageError(job.failure);
        if (job.failure.empty())
            job.output = OutputPath(arguments, rules, job);
    }
    if (several)
        RefuseClashes(jobs);
    return jobs;
}

void MakeDirectory(const std::string& directory)
{
    std::error_code error;
    fs::create_directories(directory, error);
    if (error)
        throw FileError("Cannot create folder \"" + directory + "\": " + error.message());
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
                failure = "Out of memory for \"" + job.input + "\"";
            }
        }
        if (!failure.empty()) {
            PrintError(failure);
            anyFailed = true;
        }
    }
    return anyFailed ? EXIT_FILE_ERROR : 0;
}

void MakeText(const Job& job, const Arguments& arguments)
{
    const LineList lines = DecodeFile(job.input, ReadInput(job.input), job.kind, !arguments.noTidy);
    // The text goes out a piece at a time, so that a large one is never
    // copied whole.
    const auto writeText = [&lines](const WritePiece& write) { WriteJoinedLines(lines, OUTPUT_PIECE_SIZE, write); };
    if (job.output == STANDARD_STREAM)
        writeText(WriteStandardOutput);
    else
        WriteFileAtomically(job.output, writeText);
}

void MakeTokens(const Job& job, const Arguments&)
{
    const QZByteArray text = ReadInput(job.input);
    const LineList lines = SplitLines(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
    WriteOutput(job.output, Tokenise(lines));
}

void MakeConverted(const Job& job, const Arguments&)
{
    const QZByteArray converted = Convert(ReadInput(job.input), IsEEdition(job.kind));
    if (converted.empty()) {
        PrintError("\"" + job.input + "\" is empty: nothing to convert, nothing written");
        return;
    }
    WriteOutput(job.output, converted);
}

constexpr CommandRules DECODE{UnknownKind, TextName, CommandRules::Output::StandardOutput, MakeText};
constexpr CommandRules TOKENISE{nullptr, TokenName, CommandRules::Output::MustBeGiven, MakeTokens};
constexpr CommandRules CONVERT{NotAnObjectFile, ConvertedName, CommandRules::Output::BesideInput, MakeConverted};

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

void PrintError(std::string_view message)
{
    std::fprintf(stderr, "quorble: %.*s\n", static_cast<int>(message.size()), message.data());
}
