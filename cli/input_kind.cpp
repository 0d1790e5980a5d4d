/*
 * Decides an input's file kind: a tag given with --as wins over the file name, and an unknown tag
 * or an unrecognised name becomes UsageError.
 */
#include "cli/input_kind.h"

FileKind InputKind(const Arguments& arguments)
{
    if (arguments.as) {
        if (std::optional<FileKind> kind = KindFromTag(*arguments.as))
            return *kind;
        throw UsageError("--as takes T, eT, O or eO, not \"" + *arguments.as + "\"");
    }
    FileKind kind = KindOfPath(arguments.input);
    if (kind == FileKind::None)
        throw UsageError("cannot tell what \"" + arguments.input +
                         "\" is: its file name begins with none of \"T.\", \"eT.\", \"O.\" and \"eO.\";"
                         " name its kind with --as T|eT|O|eO");
    return kind;
}
