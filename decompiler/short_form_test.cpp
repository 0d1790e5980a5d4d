// The short form of a decoded text leaves out what a text may leave out,
// and the compiler reads it as the full text: onto its file it gives the
// file back, and from itself alone the file the full text gives.

#include "decompiler/short_form.h"

#include <gtest/gtest.h>

#include "common/object_layout.h"
#include "common/text_form.h"
#include "compiler/compile.h"
#include "decompiler/decompile.h"
#include "testing/sample_object_file.h"

namespace {

// Character2 with a flag and an action, Character5 with a hits routine and
// no flags, Character31 with a flag alone; every other type empty.
QZByteArray ThreeTypes()
{
    const CompileResult compiled = CompileScript({"Author: Me", "NAME Character2", "DEFINE TYPE", "Solid",
                                                  "DEFINE ACTION", "IF KEY", "MOVE(E)", "ENDIF", "END",
                                                  "NAME Character5", "DEFINE HITS", "SCORE(1)", "END",
                                                  "NAME Character31", "DEFINE TYPE", "UserFlag2"},
                                                 false);
    EXPECT_EQ(compiled.errors, std::vector<CompileError>());
    return compiled.file;
}

TEST(ShortenText, LeavesOutTheEmptyTypesTheSeparatorsAndADefineTypeWithoutFlags)
{
    LineList direct = Decompile(ThreeTypes(), false, false);
    ShortenText(direct, false);
    EXPECT_EQ(direct, (LineList{"Author: Me", "NAME Character2", "DEFINE TYPE", "Solid", "DEFINE ACTION",
                                "00F0: IF NOT KEY GOTO 0x00FA", "00F5: MOVE(E)", "00FA: END", "NAME Character5",
                                "DEFINE HITS", "00FB: SCORE(1)", "0100: END", "NAME Character31", "DEFINE TYPE",
                                "UserFlag2"}));

    LineList tidied = Decompile(ThreeTypes(), false, true);
    ShortenText(tidied, true);
    EXPECT_EQ(tidied, (LineList{"Author: Me", "", "NAME Character2", "", "DEFINE TYPE", "  Solid", "",
                                "DEFINE ACTION", "  IF KEY", "    MOVE(E)", "  ENDIF", "  END", "", "NAME Character5",
                                "", "DEFINE HITS", "  SCORE(1)", "  END", "", "NAME Character31", "", "DEFINE TYPE",
                                "  UserFlag2"}));
}

// A made-up file with the flags of every other type cleared: those types
// without code hold nothing, and those with code no flags.
QZByteArray WithFlaglessTypes(const SampleOptions& options)
{
    QZByteArray file = GenerateObjectFile(options);
    for (std::size_t t = 1; t < object_layout::TYPE_COUNT; t += 2)
        for (const std::size_t flags : {object_layout::FIRST_FLAGS, object_layout::SECOND_FLAGS,
                                        object_layout::USER_FLAGS})
            file[flags + t] = 0;
    return file;
}

std::size_t Count(const LineList& lines, std::string_view beginning)
{
    return static_cast<std::size_t>(
        std::ranges::count_if(lines, [beginning](const std::string& line) { return line.starts_with(beginning); }));
}

// Made-up files of both editions, in both forms: the short text compiles
// back onto its file byte for byte, and from itself alone as the full text
// does.
TEST(ShortenText, CompilesAsTheFullText)
{
    std::size_t typesLeftOut = 0;
    for (const SampleOptions& options : SampleSweep({300, 3000}))
        for (const bool tidy : {false, true}) {
            SCOPED_TRACE(Described(options) + (tidy ? " tidied" : " direct"));
            const QZByteArray file = WithFlaglessTypes(options);
            const LineList full = Decompile(file, options.eEdition, tidy);
            LineList text = full;
            ShortenText(text, tidy);
            EXPECT_EQ(Count(text, SEPARATOR_LINE), 0u);
            EXPECT_LT(Count(text, "DEFINE TYPE"), Count(text, "NAME "));
            typesLeftOut += object_layout::TYPE_COUNT - Count(text, "NAME ");

            const CompileResult onto = CompileScript(text, options.eEdition, &file);
            EXPECT_EQ(onto.errors, std::vector<CompileError>());
            EXPECT_TRUE(onto.file == file);

            const CompileResult alone = CompileScript(text, options.eEdition);
            const CompileResult fullAlone = CompileScript(full, options.eEdition);
            EXPECT_EQ(alone.errors.empty(), fullAlone.errors.empty());
            EXPECT_EQ(Decompile(alone.file, options.eEdition, tidy), Decompile(fullAlone.file, options.eEdition, tidy));
        }
    EXPECT_GT(typesLeftOut, 0u) << "the sweep holds types without code";
}

} // namespace
