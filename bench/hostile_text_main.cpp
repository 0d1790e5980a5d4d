// quorble-hostile: writes a text shaped to make the compiler work hard, for
// the benchmark that compares the cost of compiling two sizes of each shape.
//   quorble-hostile SHAPE BYTES      the text, on standard output
//   quorble-hostile --list           the shapes, one a line

#include <charconv>
#include <cstdio>
#include <string_view>

#include "testing/hostile_texts.h"

int main(int argc, char** argv)
{
    if (argc == 2 && std::string_view(argv[1]) == "--list") {
        for (const HostileShape& shape : HOSTILE_SHAPES)
            std::printf("%.*s\n", static_cast<int>(shape.name.size()), shape.name.data());
        return 0;
    }
    const HostileShape* shape = argc == 3 ? FindHostileShape(argv[1]) : nullptr;
    const std::string_view word = argc == 3 ? argv[2] : "";
    std::size_t bytes = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), bytes);
    if (!shape || word.empty() || error != std::errc() || end != word.data() + word.size()) {
        std::fprintf(stderr, "usage: quorble-hostile SHAPE BYTES | --list\n");
        return 2;
    }
    for (const std::string& line : shape->text(bytes))
        std::printf("%s\n", line.c_str());
    return 0;
}
