#include "cli/job_plan.h"

#include <map>
#include <optional>

#include <unistd.h>

#include "cli/file_system.h"
#include "common/file_io.h"
#include "common/quoted.h"

namespace {

// The kind --as names, or else the one the file name gives.
FileKind KindOf(const Arguments& arguments, const std::string& input)
{
    if (!arguments.as)
        return KindOfPath(input);
    if (std::optional<FileKind> kind = KindFromTag(*arguments.as))
        return *kind;
    throw UsageError("--as takes T, eT, O or eO, not " + Quoted(*arguments.as));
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
        return PathInFolder(*arguments.directory, name);
    return std::string(DirectoryOf(job.input)) + name;
}

// The file --reference names for a job: the file itself, or in a folder the
// one the text is named after (O.GAME for O.GAME.txt), or the output for
// standard input.
std::string ReferencePath(const Arguments& arguments, const Job& job)
{
    if (!arguments.reference)
        return {};
    if (!IsFolder(*arguments.reference))
        return *arguments.reference;
    const std::string_view name = job.input != STANDARD_STREAM ? NameWithoutTextSuffix(FileNameOf(job.input))
                                                                : FileNameOf(job.output);
    return PathInFolder(*arguments.reference, std::string(name));
}

// Standard output is known by the file it leads to, as "/dev/stdout" is.
std::optional<FileIdentity> OutputIdentity(const std::string& output)
{
    return output == STANDARD_STREAM ? IdentityOfDescriptor(STDOUT_FILENO) : IdentityOf(output);
}

std::string OutputName(const std::string& output)
{
    return output == STANDARD_STREAM ? "standard output" : Quoted(output);
}

// The results of a call by where they go: by place, and by identity for a
// regular file, so that no spelling, link or second name hides it.
class Writers {
public:
    explicit Writers(const std::vector<Job>& jobs)
    {
        for (const Job& job : jobs) {
            if (!job.failure.empty())
                continue;
            if (job.output != STANDARD_STREAM) {
                const auto [other, added] = byPlace_.emplace(PlaceOf(job.output), &job);
                if (!added)
                    throw UsageError(Quoted(other->second->input) + " and " + Quoted(job.input) +
                                     " would both be written to " + Quoted(job.output));
            }
            if (const std::optional<FileIdentity> identity = OutputIdentity(job.output))
                byIdentity_.emplace(*identity, &job);
        }
    }

    // The job whose result goes to the file at `path`; null when none does.
    const Job* Over(const std::string& path) const
    {
        if (const auto place = byPlace_.find(PlaceOf(path)); place != byPlace_.end())
            return place->second;
        if (const std::optional<FileIdentity> identity = IdentityOf(path))
            if (const auto found = byIdentity_.find(*identity); found != byIdentity_.end())
                return found->second;
        return nullptr;
    }

private:
    std::map<std::string, const Job*> byPlace_;
    std::map<FileIdentity, const Job*> byIdentity_;
};

// A result written over an input would lose it, and one written where
// another result of the same call goes would make the outcome depend on the
// order of the files. A reference is replaced by the result compiled onto
// it, as a whole; written into in place, it would be both read and grown.
void RefuseClashes(const std::vector<Job>& jobs)
{
    const Writers writers(jobs);
    for (const Job& job : jobs) {
        if (job.input == STANDARD_STREAM)
            continue;
        const Job* writer = writers.Over(job.input);
        if (writer == &job)
            throw UsageError(Quoted(job.input) + " would be written over itself, as " + OutputName(job.output));
        if (writer)
            throw UsageError(Quoted(writer->input) + " would be written to " + OutputName(writer->output) +
                             ", over the input " + Quoted(job.input));
    }
    for (const Job& job : jobs)
        if (const Job* writer = job.reference.empty() ? nullptr : writers.Over(job.reference);
            writer && IsWrittenInPlace(writer->output))
            throw UsageError(Quoted(writer->input) + " would be written to " + OutputName(writer->output) +
                             ", into the reference " + Quoted(job.reference) + " where it stands");
}

} // namespace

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
        if (job.failure.empty()) {
            job.output = OutputPath(arguments, rules, job);
            job.reference = ReferencePath(arguments, job);
        }
    }
    RefuseClashes(jobs);
    return jobs;
}

bool IsWrittenInPlace(const std::string& output)
{
    return output == STANDARD_STREAM || OwnDescriptorAt(output);
}
