#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/byte_array.h"
#include "common/file_io.h"
#include "common/line_list.h"

// What a file is, decided from the first characters of its file name alone:
// "T." and "eT." are token files, "O." and "eO." object files; the "e" marks
// the e edition of the run-time. The test is exact and case-sensitive.
enum class FileKind { None, Token, EToken, Object, EObject };

FileKind KindOfFileName(std::string_view fileName);
// Why a name gives no kind.
inline constexpr std::string_view NO_KIND_REASON =
    "its file name begins with none of \"T.\", \"eT.\", \"O.\" and \"eO.\"";
inline FileKind KindOfPath(std::string_view path) { return KindOfFileName(FileNameOf(path)); }

// The kind named by its prefix without the full stop: "T", "eT", "O", "eO".
std::optional<FileKind> KindFromTag(std::string_view tag);

inline bool IsTokenFile(FileKind kind) { return kind == FileKind::Token || kind == FileKind::EToken; }
inline bool IsObjectFile(FileKind kind) { return kind == FileKind::Object || kind == FileKind::EObject; }
// The edition flag of Decompile and Convert.
inline bool IsEEdition(FileKind kind) { return kind == FileKind::EToken || kind == FileKind::EObject; }

// The name Convert suggests for an object file: O.NAME gives eO.NAME and
// eO.NAME gives O.NAME. Empty for any other name.
std::string ConvertedFileName(std::string_view fileName);
// The name Save Token File suggests: O.NAME gives T.NAME, eO.NAME gives
// eT.NAME, and any other name is kept.
std::string TokenFileName(std::string_view fileName);
// The name Save O file suggests: an object file's own name, the object
// file of a token file's edition (T.NAME gives O.NAME, eT.NAME gives
// eO.NAME), and "O." before any other name.
std::string ObjectFileName(std::string_view fileName);
// The name Save Text File suggests: the file name followed by ".txt".
std::string TextFileName(std::string_view fileName);
// The other way: the file name without a final ".txt" in any case (the
// whole name when it has none).
std::string_view NameWithoutTextSuffix(std::string_view fileName);
// Whether a file name ends in ".txt", in any case (".TXT", ".Txt"): a
// script's text, loaded as it stands whatever prefix its name begins with
// (O.GAME.txt is the text of O.GAME).
bool IsScriptText(std::string_view fileName);

// The text a file shows: a token file detokenised, an object file decompiled
// for its edition (tidied when `tidy`), anything else nothing. A text too
// large to hold, or memory running out, is a FileError that names `path`.
LineList DecodeFile(const std::string& path, const QZByteArray& data, FileKind kind, bool tidy);
