// quorble-sample: writes a made-up object file, for benchmarks that time
// whole programs on the same file.
//   quorble-sample OUT [--size BYTES] [--jump-heavy | --backward-branches] [--e] [--seed N]
// --backward-branches writes a file of nothing but backward branches instead,
// by default of the size that gives the largest tidied text of a valid file.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "common/file_io.h"
#include "testing/sample_object_file.h"

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: quorble-sample OUT [--size BYTES] [--jump-heavy | --backward-branches] [--e] [--seed N]\n"
                         "BYTES is at most %zu, the largest input quorble reads\n",
                 INPUT_LIMIT);
    return 2;
}

// The word after argv[i], taken, as a whole decimal number of at most
// `most`; nothing when there is none or it is something else.
std::optional<std::uint64_t> NextNumber(int argc, char** argv, int& i, std::uint64_t most)
{
    if (i + 1 >= argc)
        return std::nullopt;
    const std::string_view word = argv[++i];
    std::uint64_t number = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), number);
    if (word.empty() || error != std::errc() || end != word.data() + word.size() || number > most)
        return std::nullopt;
    return number;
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
        if (word == "--size") {
            const std::optional<std::uint64_t> size = NextNumber(argc, argv, i, INPUT_LIMIT);
            if (!size)
                return Usage();
            options.size = static_cast<std::size_t>(*size);
            sizeGiven = true;
        }
        else if (word == "--seed") {
            const std::optional<std::uint64_t> seed = NextNumber(argc, argv, i, UINT64_MAX);
            if (!seed)
                return Usage();
            options.seed = *seed;
        }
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
