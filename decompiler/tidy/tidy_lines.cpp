#include "decompiler/tidy/tidy_lines.h"

void TidyLines(LineList& lines)
{
    (void)lines;
}
