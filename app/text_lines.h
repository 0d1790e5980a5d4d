#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// The text area's lines as its searches read them: one at a time, as UTF-16
// like the text area holds them, so that a column is a column of the text
// area too. A script can run to millions of lines and to hundreds of
// megabytes of indentation, and a search reads only as far as it must.
class TextLines {
public:
    virtual ~TextLines() = default;
    virtual std::size_t Count() const = 0;
    virtual std::u16string Line(std::size_t index) const = 0;
};

// Lines held in a list.
class TextLineList : public TextLines {
public:
    explicit TextLineList(std::vector<std::u16string> lines) : lines_(std::move(lines)) {}
    std::size_t Count() const override { return lines_.size(); }
    std::u16string Line(std::size_t index) const override { return lines_.at(index); }

private:
    std::vector<std::u16string> lines_;
};
