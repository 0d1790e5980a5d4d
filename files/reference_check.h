#pragma once

#include <string>

#include "common/byte_array.h"
#include "compiler/compile.h"

// Whether a file that stands where a compiled text goes is the object file
// the text came from, so that compiling onto it keeps what the text does not
// change. Replacing anything else would lose it: a token file, the other
// edition's code, another game. The window and the command line ask the same
// two questions, one before compiling and one after.

// Why `file` is no object file of the edition, in words that follow its
// name ("is a token file", "holds code for the e edition"); empty when it is
// one. An object file has a whole 240-byte header, each of whose routine
// addresses is 0 (no routine) or lies inside the file at the edition's load
// base, and its code does not call the other edition's run-time alone. The
// two load bases lie 4,400 bytes apart, so the addresses of a larger file
// whose routines all begin that far before its end fit both: there its calls
// tell.
std::string WhyNoObjectFile(const QZByteArray& file, bool eEdition);

// Why the file a text was compiled onto is not the text's source, in words
// that follow its name; empty when it shares something with the text: a
// routine kept, or the author and the flags. Of a text refused, as far as
// its reading tells.
std::string WhyNotTheSource(const CompileResult& result);
