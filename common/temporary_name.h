#pragma once

#include <string>
#include <string_view>

// A name for a new temporary file in `directory` (a path up to and including
// its last separator, or empty for the current one): ".quorble-N.tmp", with N
// a fresh 64-bit random number at each call, so that writers seldom pick the
// same name and one that does can simply try again.
std::string TemporaryNameIn(std::string_view directory);
