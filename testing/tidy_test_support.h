#pragma once

#include <array>
#include <sstream>

#include <gtest/gtest.h>

#include "testing/tidy_reference.h"

// The two forms of the tidy pass that every case runs through: the one the
// product uses and the literal one it must agree with.
struct TidyForm {
    const char* name;
    void (*whole)(LineList&);
    void (*step)(std::size_t step, LineList&); // the step of that number, from 0
};

// The steps by their place in the pass, for messages and for the cases that
// run one step alone.
inline constexpr std::array<const char*, 8> TIDY_STEP_NAMES = {
    "conditional jumps", "labels", "ELSE", "offsets", "labels in use", "empty lines", "balancing", "indentation",
};
inline constexpr std::size_t ELSE_STEP = 2;
inline constexpr std::size_t LABELS_IN_USE_STEP = 4;
inline constexpr std::size_t BALANCING_STEP = 6;

inline void FastStep(std::size_t step, LineList& lines)
{
    TidyText text = TracedLines(std::move(lines));
    TIDY_STEPS.at(step).rewrite(text);
    lines = std::move(text.lines);
}

inline void ReferenceStep(std::size_t step, LineList& lines)
{
    TIDY_REFERENCE_STEPS.at(step)(lines);
}

inline const std::array<TidyForm, 2> TIDY_FORMS = {{
    {"Fast", TidyLines, FastStep},
    {"Reference", TidyLinesReference, ReferenceStep},
}};

inline void PrintTo(const TidyForm& form, std::ostream* out)
{
    *out << form.name;
}

inline std::string TidyFormName(const ::testing::TestParamInfo<TidyForm>& info)
{
    return info.param.name;
}

inline LineList Tidied(LineList lines, void (*pass)(LineList&))
{
    pass(lines);
    return lines;
}

inline LineList Joined(std::initializer_list<LineList> parts)
{
    LineList lines;
    for (const LineList& part : parts)
        lines.insert(lines.end(), part.begin(), part.end());
    return lines;
}

// Equal line lists, or a message naming the first line that differs, which
// stays readable when the lists run to thousands of lines.
inline ::testing::AssertionResult SameLines(const LineList& expected, const LineList& actual)
{
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
        ++at;
    if (at == expected.size() && at == actual.size())
        return ::testing::AssertionSuccess();
    std::ostringstream message;
    message << "expected " << expected.size() << " lines, got " << actual.size() << "; first difference at line " << at;
    for (std::size_t i = at > 2 ? at - 2 : 0; i < at + 3; ++i)
        message << "\n  [" << i << "] expected \"" << (i < expected.size() ? expected[i] : "<none>") << "\" got \""
                << (i < actual.size() ? actual[i] : "<none>") << "\"";
    return ::testing::AssertionFailure() << message.str();
}
