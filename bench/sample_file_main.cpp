// quorble-sample: writes a made-up object file, for benchmarks that time
// whole programs on the same file.
//   quorble-sample OUT [--size BYTES] [--jump-heavy | --backward-branches] [--e] [--seed N]
// --backward-branches writes a file of nothing but backward branches instead,
// by default of the size that gives the largest tidied text of a valid file.

#include <cstdio>
#include <string>

#include "common/file_io.h"
#include "testing/sample_object_file.h"

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: quorble-sample OUT [--size BYTES] [--jump-heavy | --backward-branches] [--e] [--seed N]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    SampleOptions options;
    options.size = 64 * 1024;
    std::string output;
    bool backwardBranches = false;
    bool sizeGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--size" && i + 1 < argc) {
            options.size = std::stoul(argv[++i]);
            sizeGiven = true;
        }
        else if (word == "--seed" && i + 1 < argc)
            options.seed = std::stoull(argv[++i]);
        else if (word == "--jump-heavy")
            options.family = SampleFamily::JumpHeavy;
        else if (word == "--backward-branches")
            backwardBranches = true;
        else if (word == "--e")
            options.eEdition = true;
        else if (output.empty() && !word.starts_with("-"))
            output = word;
        else
            return Usage();
    }
    if (output.empty())
        return Usage();
    try {
        if (backwardBranches && !sizeGiven)
            options.size = SixteenBitFileSize(options.eEdition);
        WriteFileAtomically(output, backwardBranches ? BackwardBranchFile(options.eEdition, options.size)
                                                     : GenerateObjectFile(options));
    } catch (const FileError& error) {
        std::fprintf(stderr, "quorble-sample: %s\n", error.what());
        return 1;
    }
    return 0;
}
