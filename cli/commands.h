#pragma once

#include <string_view>

#include "cli/arguments.h"

// One command of the command line. `run` returns the exit status.
struct Command {
    std::string_view name;
    std::string_view usage;
    std::string_view summary;
    OptionSet options;
    int (*run)(const Arguments&);
};

int RunDecode(const Arguments& arguments);
int RunTokenise(const Arguments& arguments);
int RunConvert(const Arguments& arguments);
