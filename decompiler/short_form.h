#pragma once

#include "common/line_list.h"

// The short form of a decoded object file's text, which the compiler reads
// as the full one: the types that hold nothing (no flags, no code) left
// out, and of the others the separator line and a DEFINE TYPE without
// flags. In the tidied form (`tidied`) a blank line stands in place of each
// separator line left, for the eye. Lines are dropped in place; the others
// stay as they were.
void ShortenText(LineList& lines, bool tidied);
