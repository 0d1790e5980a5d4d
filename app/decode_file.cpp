#include "app/decode_file.h"

#include "decompiler/decompile.h"
#include "tokens/detokenise.h"

LineList DecodeFile(const QZByteArray& data, FileKind kind, bool tidy)
{
    if (IsTokenFile(kind))
        return Detokenise(data);
    if (IsObjectFile(kind))
        return Decompile(data, IsEEdition(kind), tidy);
    return {};
}
