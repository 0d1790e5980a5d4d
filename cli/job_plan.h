#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/arguments.h"
#include "files/file_kind.h"

// "-" names standard input or standard output.
inline constexpr std::string_view STANDARD_STREAM = "-";

// One input file of a call, and where its result goes.
struct Job {
    std::string input;
    FileKind kind = FileKind::None;
    std::string output;  // a path, or "-" for standard output
    std::string reference; // the object file --reference names for it; empty when none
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
    // How a failure of the command's own, not the system's, begins: "Cannot
    // decode file".
    std::string_view failurePrefix;
    // Reads the input and writes the output. Throws FileError.
    void (*make)(const Job& job, const Arguments& arguments);
};

// Every check of the call's words and names comes here, before anything is
// written: the jobs of a call, each with where its result goes or why it
// cannot be done. A call with -d or several files is a batch: in it a file of
// a kind the command cannot do fails alone; a lone file of such a kind is
// wrong usage, and UsageError is thrown. So is a result that would be written
// over one of the call's input files, its own included, standard output
// among them, or where another result goes; and one written in place into
// the file --reference names, which a replacement may take.
std::vector<Job> PlanJobs(const Arguments& arguments, const CommandRules& rules);

// Whether an output is written where it stands, through a descriptor that
// the process was given ("-", /dev/stdout, /dev/fd/N), rather than replaced
// whole: what was there stays, and what is written joins it.
bool IsWrittenInPlace(const std::string& output);
