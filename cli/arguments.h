#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// Wrong use of the command line: exit status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Which options a command takes.
struct OptionSet {
    bool output = false;    // -o OUT
    bool directory = false; // -d DIR
    bool as = false;        // --as KIND
    bool noTidy = false;    // --no-tidy
    bool shortForm = false; // --short
    bool reference = false; // --reference FILE|DIR, --fresh
    bool verbose = false;   // --verbose
};

struct Arguments {
    std::vector<std::string> inputs;
    std::optional<std::string> output;
    std::optional<std::string> directory;
    std::optional<std::string> as;
    bool noTidy = false;
    bool shortForm = false;
    std::optional<std::string> reference;
    bool fresh = false;
    bool verbose = false;
};

// Parses the words after the command name: one or more input files and the
// options in `allowed`, in any order. "-" alone is a file name (standard
// input or output), and "--" ends the options.
Arguments ParseArguments(const std::vector<std::string>& words, OptionSet allowed);
