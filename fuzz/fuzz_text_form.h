#pragma once

#include <string>

#include "common/line_list.h"
#include "common/text_form.h"
#include "fuzz/fuzz_check.h"

// Every decoder's output opens with the author line and a separator line.
inline void CheckTextFormOpening(const LineList& lines)
{
    FUZZ_CHECK(lines.size() >= 2);
    FUZZ_CHECK(lines[0].starts_with(AUTHOR_PREFIX));
    FUZZ_CHECK(IsSeparatorLine(lines[1]));
}
