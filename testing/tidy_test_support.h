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
    const std::array<TidyStep, 8>* steps;
};

inline const std::array<TidyForm, 2> TIDY_FORMS = {{
    {"Fast", TidyLines, &TIDY_STEPS},
    {"Reference", TidyLinesReference, &TIDY_REFERENCE_STEPS},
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
