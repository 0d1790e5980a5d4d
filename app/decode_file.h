#pragma once

#include "app/file_kind.h"
#include "common/byte_array.h"
#include "common/line_list.h"

// The text a loaded file shows: a token file detokenised, an object file
// decompiled for its edition (tidied when `tidy`), anything else nothing.
LineList DecodeFile(const QZByteArray& data, FileKind kind, bool tidy);
