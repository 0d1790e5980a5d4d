// Compiles the decoded text of object files, as a file of each edition and
// in both forms, two ways: onto the file it came from, which must give that
// file back byte for byte; and from the text alone, which must either give
// a file (that runs what the text says, as the way back checks) whose text
// is the text (the same, or with labels named otherwise) or that a warning
// says reads back otherwise, or be refused with faults on lines of the
// text. Prints the counts, and the reasons for refusing grouped by their
// wording.
//   compile-corpus DIR...          inputs as the object-file fuzz targets read them
//   compile-corpus --generated N   N made-up files of each family and edition
//   compile-corpus --edits N       instead, the table of edits (testing/script_edits.h) on N
//                                  realistic made-up files of each edition, compiled onto
//                                  each: how many compiled, came back as edited, and left
//                                  every other routine's program as it was

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "compiler/compile.h"
#include "decompiler/decompile.h"
#include "decompiler/text_budget.h"
#include "testing/compiled_text.h"
#include "fuzz/object_file_input.h"
#include "testing/sample_object_file.h"
#include "testing/script_edits.h"

namespace fs = std::filesystem;

namespace {

struct Counts {
    int identical = 0; // onto the file it came from
    int same = 0;      // from the text alone
    int renamed = 0;
    int otherwise = 0; // reads back otherwise, as a warning says
    int refused = 0;
    int tooLarge = 0;
};

struct Input {
    std::string name;
    bool eEdition = false;
    QZByteArray file;
};

// A reason without the line's own words: up to its first quotation or number.
std::string Wording(const std::string& reason)
{
    return reason.substr(0, reason.find_first_of("\"0123456789"));
}

std::vector<Input> CorpusInputs(int argc, char** argv)
{
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i)
        for (const auto& entry : fs::recursive_directory_iterator(argv[i]))
            if (entry.is_regular_file())
                files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<Input> inputs;
    for (const fs::path& path : files) {
        const QZByteArray data = ReadWholeFile(path.string());
        if (const auto input = ReadObjectFileInput(data.data(), data.size()))
            inputs.push_back({path.filename().string(), input->eEdition, input->file});
    }
    return inputs;
}

std::vector<Input> GeneratedInputs(int count)
{
    std::vector<Input> inputs;
    for (const SampleFamily family : {SampleFamily::Realistic, SampleFamily::JumpHeavy})
        for (const bool eEdition : {false, true})
            for (int seed = 1; seed <= count; ++seed) {
                SampleOptions options;
                options.seed = static_cast<std::uint64_t>(seed);
                options.size = 2000 + static_cast<std::size_t>(seed % 5) * 7000;
                options.eEdition = eEdition;
                options.family = family;
                inputs.push_back({std::string(family == SampleFamily::Realistic ? "realistic" : "jump-heavy") +
                                      (eEdition ? " e" : " plain") + " seed " + std::to_string(seed),
                                  eEdition, GenerateObjectFile(options)});
            }
    return inputs;
}

// The edit table's figures. Every refusal is printed with its reason.
int RunEdits(int count)
{
    struct Tally {
        int tried = 0, compiled = 0, cameBack = 0, othersKept = 0;
    };
    std::map<std::string, Tally> tallies;
    bool failed = false;
    for (const bool eEdition : {false, true}) {
        for (int seed = 1; seed <= count; ++seed) {
            SampleOptions options;
            options.seed = static_cast<std::uint64_t>(seed);
            options.size = 4000 + static_cast<std::size_t>(seed % 6) * 5000;
            options.eEdition = eEdition;
            const QZByteArray reference = GenerateObjectFile(options);
            for (const EditCase& c : EditCases()) {
                const std::optional<Edit> edit = c.make(Decompile(reference, eEdition, c.tidy));
                if (!edit)
                    continue;
                Tally& tally = tallies[c.name];
                ++tally.tried;
                const CompileResult result = CompileScript(edit->text, eEdition, &reference);
                if (!result.errors.empty()) {
                    std::printf("seed %d%s, %s: refused, line %zu: %s\n", seed, eEdition ? " e" : "", c.name.c_str(),
                                result.errors.front().line, result.errors.front().reason.c_str());
                    continue;
                }
                ++tally.compiled;
                const bool back = Compare(edit->text, Decompile(result.file, eEdition, c.tidy)) != Comparison::Different;
                const std::string differ = UneditedProgramsDiffer(reference, result.file, eEdition, edit->edited);
                tally.cameBack += back ? 1 : 0;
                tally.othersKept += differ.empty() ? 1 : 0;
                const bool unsaid = !back && !ReadsBackOtherwise(result);
                if (unsaid || !differ.empty()) {
                    std::printf("seed %d%s, %s: %s%s", seed, eEdition ? " e" : "", c.name.c_str(),
                                unsaid ? "decodes otherwise, and no warning says so\n" : "", differ.c_str());
                    failed = true;
                }
            }
        }
    }
    Tally total;
    std::printf("%-60s %6s %9s %10s %12s\n", "edit", "tried", "compiled", "came back", "others kept");
    for (const auto& [name, tally] : tallies) {
        std::printf("%-60s %6d %9d %10d %12d\n", name.c_str(), tally.tried, tally.compiled, tally.cameBack,
                    tally.othersKept);
        total.tried += tally.tried, total.compiled += tally.compiled, total.cameBack += tally.cameBack,
            total.othersKept += tally.othersKept;
    }
    std::printf("%-60s %6d %9d %10d %12d\n", "all", total.tried, total.compiled, total.cameBack, total.othersKept);
    return failed ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--edits")
        return RunEdits(std::stoi(argv[2]));
    const bool generated = argc == 3 && std::string(argv[1]) == "--generated";
    const std::vector<Input> inputs = generated ? GeneratedInputs(std::stoi(argv[2])) : CorpusInputs(argc, argv);
    std::map<std::string, Counts> counts; // by form and edition
    std::map<std::string, int> reasons;
    bool failed = false;
    for (const Input& input : inputs) {
        // Corpus files are tried as files of either edition.
        for (const bool eEdition : generated ? std::vector<bool>{input.eEdition} : std::vector<bool>{false, true}) {
            for (const bool tidy : {false, true}) {
                const std::string kind = std::string(tidy ? "tidied" : "direct") + (eEdition ? ", eO" : ", O");
                Counts& count = counts[kind];
                LineList text;
                try {
                    text = Decompile(input.file, eEdition, tidy);
                } catch (const TextTooLarge&) {
                    ++count.tooLarge;
                    continue;
                }
                const CompileResult onto = CompileScript(text, eEdition, &input.file);
                if (onto.file == input.file) {
                    ++count.identical;
                } else {
                    std::printf("%s, %s: compiled onto itself, it does not come back: %s\n", input.name.c_str(),
                                kind.c_str(),
                                onto.errors.empty() ? "other bytes" : onto.errors.front().reason.c_str());
                    failed = true;
                }
                const CompileResult fresh = CompileScript(text, eEdition);
                if (!fresh.errors.empty()) {
                    ++count.refused;
                    ++reasons[kind.substr(0, 6) + ": " + Wording(fresh.errors.front().reason)];
                    for (const CompileError& error : fresh.errors) {
                        if (error.line >= 1 && error.line <= text.size())
                            continue;
                        std::printf("%s, %s: a fault on line %zu, past the text\n", input.name.c_str(), kind.c_str(),
                                    error.line);
                        failed = true;
                    }
                    continue;
                }
                switch (Compare(text, Decompile(fresh.file, eEdition, tidy))) {
                case Comparison::Same: ++count.same; break;
                case Comparison::Renamed: ++count.renamed; break;
                case Comparison::Different:
                    ++count.otherwise;
                    if (ReadsBackOtherwise(fresh))
                        break;
                    std::printf("%s, %s: compiled alone, it decodes differently, and no warning says so\n",
                                input.name.c_str(), kind.c_str());
                    failed = true;
                    break;
                }
            }
        }
    }
    std::printf("%zu files\n%-10s %10s | %12s %8s %10s %8s | %9s\n", inputs.size(), "", "identical",
                "round-tripped", "renamed", "otherwise", "refused", "too large");
    std::printf("%-10s %10s | %-42s |\n", "", "onto it", "from the text alone");
    for (const auto& [kind, count] : counts)
        std::printf("%-10s %10d | %12d %8d %10d %8d | %9d\n", kind.c_str(), count.identical, count.same,
                    count.renamed, count.otherwise, count.refused, count.tooLarge);
    std::printf("refused from the text alone, by the first fault's reason:\n");
    for (const auto& [reason, number] : reasons)
        std::printf("%6d  %s\n", number, reason.c_str());
    return failed || inputs.empty() ? 1 : 0;
}
