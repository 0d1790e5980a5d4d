// quorble: the command-line companion of the decoder window. It decodes,
// packs, converts and compiles the kit's files for batch work and scripts.

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "common/file_io.h"
#include "common/quoted.h"

namespace {

// One table drives dispatch and help. FindCommand matches `name`, PrintUsage prints `usage` and
// `summary` in table order, and ParseArguments receives `options`, whose designated flags list the
// options each command accepts.
constexpr Command COMMANDS[] = {
    {"decode", "decode FILE... [-o OUT | -d DIR] [--as KIND] [--no-tidy] [--short]",
     "Writes the text form of a token file, or the decompiled script of an object file\n"
     "      (tidied into IF/ELSE/ENDIF blocks unless --no-tidy), to standard output or OUT;\n"
     "      with -d, each FILE's text to DIR/NAME.txt, NAME being FILE's name. --short leaves\n"
     "      out of a script what compile does without: the types without flags or code, the\n"
     "      separator lines and each DEFINE TYPE without flags.",
     {.output = true, .directory = true, .as = true, .noTidy = true, .shortForm = true}, RunDecode},
    {"tokenise", "tokenise TEXTFILE... (-o OUT | -d DIR)",
     "Packs a text file (\"-\" for standard input) into a token file OUT (\"-\" for standard\n"
     "      output); with -d, each TEXTFILE into DIR under its token file's name: O.NAME.txt\n"
     "      and T.NAME.txt give T.NAME, eO.NAME.txt and eT.NAME.txt give eT.NAME.",
     {.output = true, .directory = true}, RunTokenise},
    {"convert", "convert FILE... [-o OUT | -d DIR] [--as KIND]",
     "Converts each object file to the other edition of the run-time: O.NAME to eO.NAME and\n"
     "      eO.NAME to O.NAME, beside FILE or in DIR, unless -o OUT names the one result.",
     {.output = true, .directory = true, .as = true}, RunConvert},
    {"compile", "compile TEXTFILE... [-o OUT | -d DIR] [--as O|eO] [--reference FILE|DIR | --fresh] [--verbose]",
     "Compiles the text of an object file, direct or tidied as decode writes it, back onto\n"
     "      the object file: O.NAME.txt to O.NAME and eO.NAME.txt to eO.NAME, beside TEXTFILE\n"
     "      or in DIR, unless -o OUT names the one result (\"-\" for standard input or output).\n"
     "      The reference is the file --reference names (in a folder, the one of the output's\n"
     "      name), or an existing output that is an object file of the text's edition sharing\n"
     "      something with it (else it is kept): only what the text changes is changed.\n"
     "      --fresh compiles from the text alone; --verbose tells what changed. Each fault of\n"
     "      a text that does not compile is reported as FILE:LINE: reason, and nothing is\n"
     "      written for it.",
     {.output = true, .directory = true, .as = true, .reference = true, .verbose = true}, RunCompile},
};

// %.* with an explicit length prints the string_view fields, which need not end in a null
// character.
void PrintUsage(std::FILE* stream)
{
    std::fputs("Usage: quorble COMMAND ARGUMENTS\n\nCommands:\n", stream);
    for (const Command& command : COMMANDS)
        std::fprintf(stream, "  quorble %.*s\n      %.*s\n", static_cast<int>(command.usage.size()),
                     command.usage.data(), static_cast<int>(command.summary.size()), command.summary.data());
    std::fputs("\nThe kind of FILE comes from its name: T.NAME and eT.NAME are token files, O.NAME and\n"
               "eO.NAME object files (the \"e\" marks the e edition). --as T|eT|O|eO names it instead,\n"
               "for every FILE. Each file is done on its own and written whole or not at all; a file\n"
               "that fails is reported and the rest go on. DIR is created when missing.\n\n"
               "  quorble --help      this text\n"
               "  quorble --version   the version\n\n"
               "Exit status: 0 done, 1 a file failed (it could not be read, written or compiled, or,\n"
               "with -d or several files, its kind is unknown), 2 wrong usage, found before anything is\n"
               "written (a lone file of unknown kind, several files with -o or to standard output, two\n"
               "results under one name, or a result over an input file, standard output included).\n",
               stream);
}

// Null for an unknown name, which Run turns into UsageError.
const Command* FindCommand(std::string_view name)
{
    for (const Command& command : COMMANDS)
        if (command.name == name)
            return &command;
    return nullptr;
}

// Only usage errors add the pointer to --help. The status is returned unchanged, so main can pass
// it on as the exit status.
int Fail(int status, const std::string& message)
{
    PrintError(message);
    if (status == EXIT_USAGE)
        std::fputs("Try 'quorble --help'.\n", stderr);
    return status;
}

// `words` is argv without the program name. Help and version are checked before any command
// lookup, so they need no command, and an empty list is wrong usage.
int Run(const std::vector<std::string>& words)
{
    if (words.empty())
        throw UsageError("no command given");
    if (words[0] == "--help" || words[0] == "-h" || words[0] == "help") {
        PrintUsage(stdout);
        return 0;
    }
    if (words[0] == "--version") {
        std::puts("quorble " QUORBLE_VERSION);
        return 0;
    }
    const Command* command = FindCommand(words[0]);
    if (!command)
        throw UsageError("unknown command " + Quoted(words[0]));
    // The command's own words without its name: for "quorble convert O.GAME -d out" these are
    // "O.GAME", "-d" and "out".
    const std::vector<std::string> rest(words.begin() + 1, words.end());
    // Help after a command counts only as the sole word, and it prints the general text for every
    // command. Any other use of it is left to ParseArguments.
    if (rest.size() == 1 && (rest[0] == "--help" || rest[0] == "-h")) {
        PrintUsage(stdout);
        return 0;
    }
    // The command's return value becomes the process exit status through main.
    return command->run(ParseArguments(rest, command->options));
}

} // namespace

// The exit status follows the exception type: UsageError gives 2 and FileError gives 1. Both are
// caught before the general std::exception, so each keeps its own status.
int main(int argc, char** argv)
{
    try {
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& error) {
        return Fail(EXIT_USAGE, error.what());
    } catch (const FileError& error) {
        return Fail(EXIT_FILE_ERROR, error.what());
    } catch (const std::exception& error) {
        return Fail(EXIT_FILE_ERROR, error.what());
    }
}
