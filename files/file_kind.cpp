/*
 * Maps a file name's prefix to its kind and to the names suggested for converted, token, object
 * and text files, and decodes a file's bytes by kind. Every name function looks the prefix up in
 * FILE_KINDS through RuleFor and swaps it for the one the matching row gives. DecodeFile turns the
 * two decoding failures it catches into FileError.
 */
#include "files/file_kind.h"

#include <array>
#include <new>

#include "common/ascii_case.h"
#include "decompiler/decompile.h"
#include "decompiler/text_budget.h"
#include "tokens/detokenise.h"

namespace {

// One row per prefix: the kind it marks and the prefixes that replace it in each suggested name.
struct FileKindRule {
    std::string_view prefix;
    FileKind kind;
    std::string_view convertedPrefix; // empty: Convert makes nothing
    std::string_view tokenPrefix;     // prefix of the name Save Token File suggests
    std::string_view objectPrefix;    // prefix of the name Save O file suggests
};

// The four prefixes exclude one another, so the order does not matter.
constexpr std::array<FileKindRule, 4> FILE_KINDS{{
    {"T.", FileKind::Token, "", "T.", "O."},
    {"eT.", FileKind::EToken, "", "eT.", "eO."},
    {"O.", FileKind::Object, "eO.", "T.", "O."},
    {"eO.", FileKind::EObject, "O.", "eT.", "eO."},
}};

// An object file of another name is named as the plain edition's.
constexpr std::string_view OBJECT_PREFIX = "O.";

constexpr std::string_view TEXT_SUFFIX = ".txt";

// Returns the first row whose prefix begins the name, or null when none does: "eO.Hero" finds the
// eO. row.
const FileKindRule* RuleFor(std::string_view fileName)
{
    for (const FileKindRule& rule : FILE_KINDS)
        if (fileName.starts_with(rule.prefix))
            return &rule;
    return nullptr;
}

std::string ReplacePrefix(std::string_view fileName, std::string_view oldPrefix, std::string_view newPrefix)
{
    std::string name(newPrefix);
    name += fileName.substr(oldPrefix.size());
    return name;
}

} // namespace

FileKind KindOfFileName(std::string_view fileName)
{
    const FileKindRule* rule = RuleFor(fileName);
    return rule ? rule->kind : FileKind::None;
}

// A tag is a prefix without its final dot: "eT" gives EToken, while "eT." gives none.
std::optional<FileKind> KindFromTag(std::string_view tag)
{
    for (const FileKindRule& rule : FILE_KINDS)
        if (rule.prefix.substr(0, rule.prefix.size() - 1) == tag)
            return rule.kind;
    return std::nullopt;
}

// Only object names convert, each to the other edition's: "O.Hero" gives "eO.Hero" and "eO.Hero"
// gives "O.Hero". Token names and unknown names give an empty string.
std::string ConvertedFileName(std::string_view fileName)
{
    const FileKindRule* rule = RuleFor(fileName);
    if (!rule || rule->convertedPrefix.empty())
        return {};
    return ReplacePrefix(fileName, rule->prefix, rule->convertedPrefix);
}

std::string TokenFileName(std::string_view fileName)
{
    const FileKindRule* rule = RuleFor(fileName);
    // A name with no known prefix is suggested unchanged.
    if (!rule)
        return std::string(fileName);
    return ReplacePrefix(fileName, rule->prefix, rule->tokenPrefix);
}

std::string ObjectFileName(std::string_view fileName)
{
    const FileKindRule* rule = RuleFor(fileName);
    // "Hero" gives "O.Hero", while "eT.Hero" gives "eO.Hero".
    if (!rule)
        return std::string(OBJECT_PREFIX) + std::string(fileName);
    return ReplacePrefix(fileName, rule->prefix, rule->objectPrefix);
}

std::string TextFileName(std::string_view fileName)
{
    // The suffix is added even when the name already ends in it.
    std::string name(fileName);
    name += TEXT_SUFFIX;
    return name;
}

// ".TXT" too: names copied from a disk of another system are often in
// capitals.
bool IsScriptText(std::string_view fileName)
{
    // A name shorter than the suffix is never script text.
    return fileName.size() >= TEXT_SUFFIX.size() &&
           EqualIgnoringCase(fileName.substr(fileName.size() - TEXT_SUFFIX.size()), TEXT_SUFFIX);
}

std::string_view NameWithoutTextSuffix(std::string_view fileName)
{
    // The suffix goes in whatever case it was written: "A.TXT" gives "A".
    if (IsScriptText(fileName))
        fileName.remove_suffix(TEXT_SUFFIX.size());
    return fileName;
}

LineList DecodeFile(const std::string& path, const QZByteArray& data, FileKind kind, bool tidy)
{
    try {
        if (IsTokenFile(kind))
            return Detokenise(data);
        // The edition comes from the kind, and tidying is done only when asked.
        if (IsObjectFile(kind))
            return Decompile(data, IsEEdition(kind), tidy);
        // A kind that is neither token nor object gives no lines.
        return {};
    } catch (const TextTooLarge& tooLarge) {
        throw FileError(FileFailure("Cannot decode file", path, tooLarge.what()));
    } catch (const std::bad_alloc&) {
        throw FileError(FileFailure("Cannot decode file", path, OUT_OF_MEMORY));
    }
}
