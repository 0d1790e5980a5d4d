#pragma once

#include "app/file_kind.h"
#include "cli/arguments.h"

// The kind of the input file: the one --as names, or else the one its file
// name gives. Throws UsageError when neither gives a kind.
FileKind InputKind(const Arguments& arguments);
