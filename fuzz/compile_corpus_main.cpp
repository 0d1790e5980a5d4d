// Compiles the decoded text of every object file of fuzz corpora, as a file
// of each edition and in both forms, and checks that each text either comes
// back when the compiled file is decoded (the same, or with its labels
// named otherwise) or is refused with faults on lines of the text: never a
// file that decodes to other statements. Prints the counts, and the reasons
// for refusing grouped by their wording.
//   compile-corpus DIR...   (inputs as the object-file fuzz targets read them)

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "compiler/compile.h"
#include "decompiler/decompile.h"
#include "decompiler/text_budget.h"
#include "fuzz/compiled_text.h"
#include "fuzz/object_file_input.h"

namespace fs = std::filesystem;

namespace {

struct Counts {
    int same = 0;
    int renamed = 0;
    int refused = 0;
    int different = 0;
    int tooLarge = 0;
};

// A reason without the line's own words: up to its first quotation or number.
std::string Wording(const std::string& reason)
{
    return reason.substr(0, reason.find_first_of("\"0123456789"));
}

std::vector<fs::path> Inputs(int argc, char** argv)
{
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i)
        for (const auto& entry : fs::recursive_directory_iterator(argv[i]))
            if (entry.is_regular_file())
                files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

QZByteArray ObjectFile(const fs::path& path)
{
    const QZByteArray data = ReadWholeFile(path.string());
    const auto input = ReadObjectFileInput(data.data(), data.size());
    return input ? input->file : QZByteArray();
}

} // namespace

int main(int argc, char** argv)
{
    std::map<std::string, Counts> counts; // by form and edition
    std::map<std::string, int> reasons;
    bool failed = false;
    const std::vector<fs::path> files = Inputs(argc, argv);
    for (const fs::path& path : files) {
        const QZByteArray file = ObjectFile(path);
        for (const bool tidy : {false, true}) {
            for (const bool eEdition : {false, true}) {
                const std::string kind = std::string(tidy ? "tidied" : "direct") + (eEdition ? ", as eO" : ", as O");
                Counts& count = counts[kind];
                LineList text;
                try {
                    text = Decompile(file, eEdition, tidy);
                } catch (const TextTooLarge&) {
                    ++count.tooLarge;
                    continue;
                }
                const CompileResult result = CompileScript(text, eEdition);
                if (!result.errors.empty()) {
                    ++count.refused;
                    ++reasons[kind.substr(0, 6) + ": " + Wording(result.errors.front().reason)];
                    for (const CompileError& error : result.errors) {
                        if (error.line >= 1 && error.line <= text.size())
                            continue;
                        std::printf("%s, %s: a fault on line %zu, past the text\n", path.filename().c_str(),
                                    kind.c_str(), error.line);
                        failed = true;
                    }
                    continue;
                }
                switch (Compare(text, Decompile(result.file, eEdition, tidy))) {
                case Comparison::Same: ++count.same; break;
                case Comparison::LabelsRenamed: ++count.renamed; break;
                case Comparison::Different:
                    ++count.different;
                    std::printf("%s, %s: decodes differently\n", path.filename().c_str(), kind.c_str());
                    failed = true;
                    break;
                }
            }
        }
    }
    std::printf("%zu files\n%-18s %12s %15s %8s %10s %9s\n", files.size(), "", "round-tripped", "labels renamed",
                "refused", "different", "too large");
    for (const auto& [kind, count] : counts)
        std::printf("%-18s %12d %15d %8d %10d %9d\n", kind.c_str(), count.same, count.renamed, count.refused,
                    count.different, count.tooLarge);
    std::printf("refused, by the first fault's reason:\n");
    for (const auto& [reason, number] : reasons)
        std::printf("%6d  %s\n", number, reason.c_str());
    return failed || files.empty() ? 1 : 0;
}
