#include "files/reference_check.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "converter/convert.h"
#include "decompiler/decompile.h"
#include "testing/sample_object_file.h"
#include "testing/test_object_file.h"
#include "tokens/tokenise.h"

namespace {

QZByteArray Sample(bool eEdition, std::size_t size)
{
    SampleOptions options;
    options.eEdition = eEdition;
    options.size = size;
    return GenerateObjectFile(options);
}

// A file as the kit makes it, calling its own edition's run-time alone.
QZByteArray KitFile(bool eEdition, std::size_t size)
{
    SampleOptions options;
    options.size = size;
    options.eEdition = eEdition;
    options.excludedTemplates = OtherEditionCalls(eEdition);
    return GenerateObjectFile(options);
}

QZByteArray Padded(QZByteArray file, std::size_t more)
{
    file.resize(file.size() + more, 0);
    return file;
}

// Each file as an object file of each edition. A file whose routines all
// begin more than 4,400 bytes before its end has addresses that fit both:
// its run-time calls tell, where they are one edition's alone.
TEST(ReferenceCheck, AnObjectFileOfTheEditionPassesAndAnythingElseIsNamed)
{
    const QZByteArray plain = Sample(false, 3000);
    const QZByteArray e = Sample(true, 3000);
    const QZByteArray plainFittingBoth = Padded(KitFile(false, 8000), 6000);
    const QZByteArray eFittingBoth = Padded(KitFile(true, 8000), 6000);
    const QZByteArray mixedFittingBoth = Padded(Sample(false, 8000), 6000);
    const QZByteArray tokens = Tokenise(Decompile(Sample(false, 20000), false, true));
    const QZByteArray noRoutine(240, 0);
    const QZByteArray outside = TestObjectFile(400).Action(0, 0x5AC0 + 240).Hits(3, 0x1234).Bytes();
    const std::string plainCode = "holds code for the plain edition";
    const std::string eCode = "holds code for the e edition";
    const struct {
        const char* name;
        const QZByteArray& file;
        std::string asPlain;
        std::string asE;
    } cases[] = {
        {"plain", plain, "", plainCode},
        {"e", e, eCode, ""},
        {"plain converted", Convert(plain, false), eCode, ""},
        {"e converted", Convert(e, true), "", plainCode},
        {"plain, fitting both", plainFittingBoth, "", plainCode},
        {"e, fitting both", eFittingBoth, eCode, ""},
        {"plain, fitting both, converted", Convert(plainFittingBoth, false), eCode, ""},
        {"both editions' calls, fitting both", mixedFittingBoth, "", ""},
        {"header alone", noRoutine, "", ""},
        {"empty", {}, "is empty", "is empty"},
        {"short", QZByteArray(239, 0), "is shorter than the 240-byte header of an object file",
         "is shorter than the 240-byte header of an object file"},
        {"large token file", tokens, "is a token file", "is a token file"},
        {"small token file", Tokenise({"Author: A"}), "is a token file", "is a token file"},
        {"an address outside", outside,
         "is no object file of the plain edition: Character3's hits would begin at 0x1234, outside the file",
         "is no object file of the e edition: Character0's action would begin at 0x5BB0, outside the file"},
    };
    ASSERT_GT(tokens.size(), 10000u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WhyNoObjectFile(c.file, false), c.asPlain);
        EXPECT_EQ(WhyNoObjectFile(c.file, true), c.asE);
    }
}

// What the compiler writes from a text alone is an object file of its
// edition, so that compiling onto it again keeps it.
TEST(ReferenceCheck, AFileCompiledFromItsTextAloneIsAnObjectFileOfItsEdition)
{
    for (const bool eEdition : {false, true})
        for (const std::size_t size : {2000u, 3000u}) {
            SCOPED_TRACE(std::to_string(size) + (eEdition ? " e" : " plain"));
            const QZByteArray fresh = CompileScript(Decompile(Sample(eEdition, size), eEdition, true), eEdition).file;
            ASSERT_FALSE(fresh.empty());
            EXPECT_EQ(WhyNoObjectFile(fresh, eEdition), "");
            EXPECT_NE(WhyNoObjectFile(fresh, !eEdition), "");
        }
}

// A text shares something with the file it came from, edited or not; with
// another game's file it shares nothing, whether it compiles or is refused
// (as far as its reading tells).
TEST(ReferenceCheck, OnlyAnotherProgramIsNotTheSource)
{
    const QZByteArray game = Sample(false, 3000);
    const QZByteArray other = AnotherGamesFile(false);
    LineList edited = Decompile(game, false, true);
    edited.insert(std::ranges::find(edited, "DEFINE ACTION") + 1, "  SCORE(9)");
    EXPECT_EQ(WhyNotTheSource(CompileScript(Decompile(game, false, true), false, &game)), "");
    EXPECT_EQ(WhyNotTheSource(CompileScript(edited, false, &game)), "");
    const CompileResult onto = CompileScript(Decompile(game, false, true), false, &other);
    ASSERT_TRUE(onto.errors.empty());
    EXPECT_EQ(WhyNotTheSource(onto), "holds another program: no routine of it is in the text");
    LineList faulty = Decompile(game, false, true);
    faulty.insert(std::ranges::find(faulty, "DEFINE ACTION") + 1, "  FROBNICATE");
    EXPECT_EQ(WhyNotTheSource(CompileScript(faulty, false, &game)), "");
    EXPECT_EQ(WhyNotTheSource(CompileScript(faulty, false, &other)),
              "holds another program: no routine of it is in the text");
}

} // namespace
