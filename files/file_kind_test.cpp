/*
 * Checks the file-name rules of file_kind.h: how a path splits into directory and name, which kind
 * a name's prefix gives, the names that Convert and the Save commands suggest, the ".txt" suffix,
 * the edition and family tests, and tag parsing. The name table runs every row through every
 * function, and SCOPED_TRACE names the path of any row that fails.
 */
#include "files/file_kind.h"

#include <gtest/gtest.h>

namespace {

// One path and what each function should give for it; the naming functions are given the bare file
// name, not the path.
struct NameCase {
    const char* path;
    const char* fileName;
    const char* directory;
    FileKind kind;
    const char* converted;
    const char* token;
    const char* object;
};

TEST(FileKind, DecidedByTheFileNamePrefixAlone)
{
    const NameCase cases[] = {
        {"T.GAME", "T.GAME", "", FileKind::Token, "", "T.GAME", "O.GAME"},
        {"/home/u/eT.GAME", "eT.GAME", "/home/u/", FileKind::EToken, "", "eT.GAME", "eO.GAME"},
        {"/home/u/O.ABC", "O.ABC", "/home/u/", FileKind::Object, "eO.ABC", "T.ABC", "O.ABC"},
        {"C:\\games\\eO.ABC", "eO.ABC", "C:\\games\\", FileKind::EObject, "O.ABC", "eT.ABC", "eO.ABC"},
        {"mixed\\dir/O.X", "O.X", "mixed\\dir/", FileKind::Object, "eO.X", "T.X", "O.X"},
        {"a/b\\eO.X", "eO.X", "a/b\\", FileKind::EObject, "O.X", "eT.X", "eO.X"},
        {"T.", "T.", "", FileKind::Token, "", "T.", "O."},
        {"O.", "O.", "", FileKind::Object, "eO.", "T.", "O."},
        {"eT", "eT", "", FileKind::None, "", "eT", "O.eT"},
        {"o.name", "o.name", "", FileKind::None, "", "o.name", "O.o.name"},
        {"Eo.name", "Eo.name", "", FileKind::None, "", "Eo.name", "O.Eo.name"},
        {"t.name", "t.name", "", FileKind::None, "", "t.name", "O.t.name"},
        {"/data/O.dir/readme", "readme", "/data/O.dir/", FileKind::None, "", "readme", "O.readme"},
        {"dir/", "", "dir/", FileKind::None, "", "", "O."},
        {"", "", "", FileKind::None, "", "", "O."},
    };
    // In "/data/O.dir/readme" the directory begins with "O." yet the kind is None, because only
    // the part after the last slash or backslash counts.
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileNameOf(c.path), c.fileName);
        EXPECT_EQ(DirectoryOf(c.path), c.directory);
        EXPECT_EQ(KindOfPath(c.path), c.kind);
        EXPECT_EQ(ConvertedFileName(c.fileName), c.converted);
        EXPECT_EQ(TokenFileName(c.fileName), c.token);
        EXPECT_EQ(ObjectFileName(c.fileName), c.object);
        EXPECT_EQ(TextFileName(c.fileName), std::string(c.fileName) + ".txt");
        // Adding ".txt" and then stripping it gives back every name, including the empty one (""
        // becomes ".txt", then "" again).
        EXPECT_EQ(NameWithoutTextSuffix(TextFileName(c.fileName)), c.fileName);
    }
}

TEST(FileKind, ATextFileNameLosesOneFinalTxtInAnyCaseOnly)
{
    const std::pair<const char*, const char*> cases[] = {
        {"O.X.txt", "O.X"}, {"T.X.txt.txt", "T.X.txt"}, {"notes", "notes"},         {"a.TXT", "a"},
        {"O.X.Txt", "O.X"}, {".txt", ""},               {"txt", "txt"},             {"O.txt.bak", "O.txt.bak"},
        {"O.Xtxt", "O.Xtxt"},
    };
    // IsScriptText should hold exactly when stripping changed the name: "txt" stays as it is and
    // is no script text, while ".txt" strips to "".
    for (const auto& [name, stripped] : cases) {
        EXPECT_EQ(NameWithoutTextSuffix(name), stripped) << name;
        EXPECT_EQ(IsScriptText(name), stripped != std::string_view(name)) << name;
    }
}

TEST(FileKind, EditionAndFamily)
{
    EXPECT_TRUE(IsEEdition(FileKind::EObject));
    EXPECT_TRUE(IsEEdition(FileKind::EToken));
    EXPECT_FALSE(IsEEdition(FileKind::Object));
    EXPECT_FALSE(IsEEdition(FileKind::Token));
    EXPECT_TRUE(IsObjectFile(FileKind::Object) && IsObjectFile(FileKind::EObject));
    EXPECT_TRUE(IsTokenFile(FileKind::Token) && IsTokenFile(FileKind::EToken));
    EXPECT_FALSE(IsObjectFile(FileKind::None) || IsTokenFile(FileKind::None));
}

TEST(FileKind, TagsNameTheFourKinds)
{
    EXPECT_EQ(KindFromTag("T"), FileKind::Token);
    EXPECT_EQ(KindFromTag("eT"), FileKind::EToken);
    EXPECT_EQ(KindFromTag("O"), FileKind::Object);
    EXPECT_EQ(KindFromTag("eO"), FileKind::EObject);
    // Tags must match exactly: a wrong case ("EO"), a trailing full stop ("O.") and the empty tag
    // all give nothing.
    for (const char* bad : {"", "o", "EO", "O.", "T.x", "eO.", "X"})
        EXPECT_EQ(KindFromTag(bad), std::nullopt) << bad;
}

} // namespace
