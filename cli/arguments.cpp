/*
 * Parses a command's words into Arguments, taking only the options its OptionSet turns on. Each
 * value option goes through SetOnce, which rejects a repeat and then takes the next word with
 * TakeValue; flags just set their field. Every error is a UsageError thrown at the first bad word.
 * The checks for no input, and for --reference with --fresh, run only after the whole list is
 * read.
 */
#include "cli/arguments.h"

namespace {

// Moves i onto the value, so the caller's loop resumes after it. A missing or empty next word is
// refused, so `-o ''` fails, while a value beginning with '-' is taken as given.
std::string TakeValue(const std::vector<std::string>& words, std::size_t& i)
{
    if (i + 1 >= words.size() || words[i + 1].empty())
        throw UsageError("option " + words[i] + " needs a value");
    return words[++i];
}

// The repeat check comes before the value is taken, so `-o a -o b` names the second -o as given
// twice.
void SetOnce(std::optional<std::string>& slot, const std::vector<std::string>& words, std::size_t& i)
{
    if (slot)
        throw UsageError("option " + words[i] + " given twice");
    slot = TakeValue(words, i);
}

} // namespace

Arguments ParseArguments(const std::vector<std::string>& words, OptionSet allowed)
{
    Arguments arguments;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // Words after --, a lone "-" and words not beginning with '-' are inputs. An option this
        // command does not allow falls to the last branch and is reported as unknown, as a
        // misspelled one is.
        if (optionsEnded || word == "-" || !word.starts_with("-"))
            arguments.inputs.push_back(word);
        else if (word == "--")
            optionsEnded = true;
        else if (word == "-o" && allowed.output)
            SetOnce(arguments.output, words, i);
        else if (word == "-d" && allowed.directory)
            SetOnce(arguments.directory, words, i);
        else if (word == "--as" && allowed.as)
            SetOnce(arguments.as, words, i);
        else if (word == "--no-tidy" && allowed.noTidy)
            arguments.noTidy = true;
        else if (word == "--short" && allowed.shortForm)
            arguments.shortForm = true;
        else if (word == "--reference" && allowed.reference)
            SetOnce(arguments.reference, words, i);
        else if (word == "--fresh" && allowed.reference)
            arguments.fresh = true;
        else if (word == "--verbose" && allowed.verbose)
            arguments.verbose = true;
        else
            throw UsageError("unknown option " + word);
    }
    if (arguments.inputs.empty())
        throw UsageError("no input file given");
    // Checked after the loop, so the two are refused in either order.
    if (arguments.reference && arguments.fresh)
        throw UsageError("--reference and --fresh cannot be given together");
    return arguments;
}
