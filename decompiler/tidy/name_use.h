#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/line_list.h"
#include "decompiler/tidy/text_map.h"

// For each label name of a list (the text after "LABEL " of its label
// lines), how many of its lines contain that name right now. Step 5 keeps the
// counts up to date as it empties and rewrites lines, and so asks "does any
// line contain this name?" without searching the list.
class NameUse {
public:
    // Takes the names from the lines that begin "LABEL" and counts their use
    // over all lines.
    explicit NameUse(const LineList& lines);

    void Add(std::string_view line);
    void Remove(std::string_view line);

    // Whether some line contains the name; the empty name is in every line.
    // A name that is not one of the list's label names reads as unused.
    bool Used(std::string_view name) const;

    // Whether a line besides one that contains the name, such as its own
    // label line, contains it: a line counts each name it holds once.
    bool UsedBesidesOne(std::string_view name) const;

private:
    // The names that `line` contains, each once, into found_.
    void FindNames(std::string_view line);

    TextMap<std::size_t> uses_;
    std::vector<std::size_t> nameLengths_;
    std::string commonStart_; // what every name begins with: a name can stand only where it does
    std::vector<std::size_t*> found_;
};
