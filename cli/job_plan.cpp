#include "cli/job_plan.h"

#include <map>
#include <optional>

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

// A result written over an input would lose it, and one written where
// another result of the same call goes would make the outcome depend on the
// order of the files. An input is matched by its place and, as a regular
// file, by its identity, so that no spelling, link or second name hides it.
void RefuseClashes(const std::vector<Job>& jobs)
{
    std::map<std::string, const Job*> writers;
    std::map<FileIdentity, const Job*> writersByIdentity;
    for (const Job& job : jobs) {
        if (!job.failure.empty() || job.output == STANDARD_STREAM)
            continue;
        const auto [other, added] = writers.emplace(PlaceOf(job.output), &job);
        if (!added)
            throw UsageError(Quoted(other->second->input) + " and " + Quoted(job.input) + " would both be written to " +
                             Quoted(job.output));
        if (const std::optional<FileIdentity> identity = IdentityOf(job.output))
            writersByIdentity.emplace(*identity, &job);
    }
    for (const Job& job : jobs) {
        if (job.input == STANDARD_STREAM)
            continue;
        const Job* writer = nullptr;
        if (const auto byPlace = writers.find(PlaceOf(job.input)); byPlace != writers.end())
            writer = byPlace->second;
        else if (const std::optional<FileIdentity> identity = IdentityOf(job.input))
            if (const auto byIdentity = writersByIdentity.find(*identity); byIdentity != writersByIdentity.end())
                writer = byIdentity->second;
        if (writer == &job)
            throw UsageError(Quoted(job.input) + " would be written over itself, as " + Quoted(job.output));
        if (writer)
            throw UsageError(Quoted(writer->input) + " would be written to " + Quoted(writer->output) +
                             ", over the input " + Quoted(job.input));
    }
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
        if (job.failure.empty())
            job.output = OutputPath(arguments, rules, job);
    }
    RefuseClashes(jobs);
    return jobs;
}
