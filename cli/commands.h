#pragma once

#include <string_view>

#include "cli/arguments.h"

inline constexpr int EXIT_FILE_ERROR = 1;
inline constexpr int EXIT_USAGE = 2;

// One command of the command line. `run` returns the exit status.
struct Command {
    std::string_view name;
    std::string_view usage;
    std::string_view summary;
    OptionSet options;
    int (*run)(const Arguments&);
};

// Each command does every input file on its own: a file that fails is
// reported and the rest go on. Wrong usage throws UsageError before anything
// is written.
int RunDecode(const Arguments& arguments);
int RunTokenise(const Arguments& arguments);
int RunConvert(const Arguments& arguments);
int RunCompile(const Arguments& arguments);

// Writes "quorble: MESSAGE" as a line to standard error.
void PrintError(std::string_view message);
// Writes "quorble: warning: MESSAGE" as a line to standard error.
void PrintWarning(std::string_view message);
