// Runs the quorble binary end to end on small files it writes itself.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "common/file_io.h"
#include "decompiler/decompile.h"
#include "testing/sample_object_file.h"
#include "testing/test_directory.h"
#include "tokens/tokenise.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

std::string Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class CliTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(dir_.Root() / "work"); }

    std::string Path(const std::string& name) const { return (dir_.Root() / "work" / name).string(); }

    void Write(const std::string& name, const std::string& bytes) const
    {
        WriteFileAtomically(Path(name), bytes);
    }

    // Runs quorble with `arguments` (a shell word list) in the work folder.
    Outcome Quorble(const std::string& arguments, const std::string& input = "") const
    {
        WriteFileAtomically((dir_.Root() / "stdin").string(), input);
        const std::string command = "cd '" + (dir_.Root() / "work").string() + "' && '" QUORBLE_BINARY "' " + arguments +
                                    " <'" + (dir_.Root() / "stdin").string() + "' >'" + (dir_.Root() / "stdout").string() +
                                    "' 2>'" + (dir_.Root() / "stderr").string() + "'";
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(dir_.Root() / "stdout"), Slurp(dir_.Root() / "stderr")};
    }

    // Every file and folder in the work folder, as paths relative to it.
    std::vector<std::string> WorkFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(dir_.Root() / "work"))
            names.push_back(fs::relative(entry.path(), dir_.Root() / "work").string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TestDirectory dir_;
};

const std::string SEP(40, '-');
// Author field "Fred", then the line IF X, then the ending pairs.
const std::string FRED_TOKENS = std::string("Fred\r", 5) + std::string(11, '\0') + "\x85 X\r" + [] {
    std::string ending;
    for (int i = 0; i < 16; ++i)
        ending += "\r\xFE";
    return ending;
}();
const std::string FRED_TEXT = "Author: Fred\n" + SEP + "\nIF X\n" + [] {
    std::string pairs;
    for (int i = 0; i < 16; ++i)
        pairs += "\n" + SEP + "\n";
    return pairs;
}();

TEST_F(CliTest, DecodesATokenFileToStandardOutputOrAFile)
{
    Write("T.FRED", FRED_TOKENS);
    Outcome run = Quorble("decode T.FRED");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, FRED_TEXT);
    EXPECT_EQ(run.err, "");

    run = Quorble("decode T.FRED -o fred.txt");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Slurp(Path("fred.txt")), FRED_TEXT);

    Write("fred.bin", FRED_TOKENS);
    run = Quorble("decode --as eT fred.bin");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, FRED_TEXT);
}

TEST_F(CliTest, TokenisesATextFileOrStandardInput)
{
    Write("fred.txt", "Author: Fred\r\n" + SEP + "\r\nIF X\r\n");
    Outcome run = Quorble("tokenise fred.txt -o T.FRED");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Slurp(Path("T.FRED")), FRED_TOKENS);

    run = Quorble("tokenise - -o -", "Author: Fred\n" + SEP + "\nIF X");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, FRED_TOKENS);

    run = Quorble("tokenise - -o T.EMPTY");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Slurp(Path("T.EMPTY")), std::string("\r", 1) + std::string(15, '\0') + FRED_TOKENS.substr(20));
}

TEST_F(CliTest, WrongUsageExitsWithTwo)
{
    Write("T.A", FRED_TOKENS);
    Write("readme", "text");
    const char* cases[] = {
        "",
        "frobnicate T.A",
        "decode",
        "decode T.A T.A",
        "decode T.A -d",
        "decode T.A --bogus",
        "decode T.A -o",
        "decode T.A --as X",
        "decode T.A -o a -o b",
        "tokenise T.A",
        "tokenise T.A --no-tidy -o x",
    };
    for (const char* arguments : cases) {
        Outcome run = Quorble(arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_NE(run.err.find("quorble --help"), std::string::npos) << arguments;
    }

    Outcome run = Quorble("decode readme");
    EXPECT_EQ(run.status, 2);
    for (const char* word : {"readme", "\"T.\"", "\"eT.\"", "\"O.\"", "\"eO.\"", "--as"})
        EXPECT_NE(run.err.find(word), std::string::npos) << word;
    EXPECT_EQ(WorkFiles(), (std::vector<std::string>{"T.A", "readme"}));
}

TEST_F(CliTest, FileFailuresExitWithOneAndLeaveNoPartialFile)
{
    Outcome run = Quorble("decode T.MISSING -o out.txt");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("T.MISSING"), std::string::npos);
    EXPECT_NE(run.err.find("No such file or directory"), std::string::npos);
    EXPECT_EQ(WorkFiles(), std::vector<std::string>{});

    Write("T.A", FRED_TOKENS);
    Write("keep.txt", "old");
    run = Quorble("tokenise missing.txt -o keep.txt");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(Slurp(Path("keep.txt")), "old");

    fs::create_directory(Path("adir"));
    run = Quorble("decode T.A -o adir");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("adir"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(Path("adir")));

    run = Quorble("decode T.A -o nodir/out.txt");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(WorkFiles(), (std::vector<std::string>{"T.A", "adir", "keep.txt"}));
}

// A file whose tidied text would pass the budget, with its block to the end:
// refused with exit 1, named, and nothing written. Its direct text is small
// and still decodes.
TEST_F(CliTest, TextTooLargeToDecodeIsAFailureThatNamesTheFile)
{
    const QZByteArray file = BackwardBranchFile(false, 100'000);
    Write("O.HUGE", std::string(file.begin(), file.end()));
    for (const char* arguments : {"decode O.HUGE -o huge.txt", "decode O.HUGE"}) {
        const Outcome run = Quorble(arguments);
        EXPECT_EQ(run.status, 1) << arguments;
        EXPECT_NE(run.err.find("\"O.HUGE\": its text is too large to decode"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(WorkFiles(), std::vector<std::string>{"O.HUGE"});
    }
    EXPECT_EQ(Quorble("decode --no-tidy O.HUGE -o direct.txt").status, 0);
}

// Type 0's action routine at the first code byte (0x5BB0 in the plain
// edition): LOOK(F), an unknown command, a stray byte, END, and a jump back.
std::string SmallObjectFile()
{
    std::string file(0xF0, '\0');
    file[0x10] = '\xB0';
    file[0x30] = '\x5B';
    return file + "\x20\xEA\x17\xA0\x42\xEA\x60\x4C\xB0\x5B";
}

std::string OtherTypes(const std::string& blank)
{
    std::string text;
    for (int t = 1; t < 32; ++t)
        text += SEP + "\nNAME Character" + std::to_string(t) + "\n" + blank + "DEFINE TYPE\n";
    return text;
}

TEST_F(CliTest, DecodesAnObjectFileDirectOrTidied)
{
    Write("O.SMALL", SmallObjectFile());
    Outcome run = Quorble("decode --no-tidy O.SMALL");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Author: \n" + SEP + "\nNAME Character0\nDEFINE TYPE\nDEFINE ACTION\n"
                       "00F0: LOOK(F)\n00F3: UNKNOWN COMMAND\n00F5: EA\n00F6: END\n00F7: GOTO 0x00F0\n" +
                       OtherTypes(""));

    run = Quorble("decode O.SMALL");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Author: \n" + SEP + "\nNAME Character0\n\nDEFINE TYPE\n\nDEFINE ACTION\n\n"
                       "LABEL Label00F0\n  LOOK(F)\n  EA\n  END\n  GOTO Label00F0\n" +
                       OtherTypes("\n"));

    // In the e edition the same address lies past the end of the file: the
    // block is empty and keeps its heading.
    Write("prog.bin", SmallObjectFile());
    run = Quorble("decode --as eO prog.bin --no-tidy");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Author: \n" + SEP + "\nNAME Character0\nDEFINE TYPE\nDEFINE ACTION\n" + OtherTypes(""));
}

// A plain-edition object file: a zero header, then MOVE(E) through the
// plain run-time's routine.
const std::string PLAIN_MOVE = std::string(0xF0, '\0') + "\xA9\x05\x20\xAE\x19";
const std::string E_MOVE = std::string(0xF0, '\0') + "\xA9\x05\x20\xCA\x19";

TEST_F(CliTest, ConvertsAnObjectFileBesideItUnderTheOtherEditionsName)
{
    fs::create_directory(Path("sub"));
    Write("sub/O.GAME", PLAIN_MOVE);
    Outcome run = Quorble("convert sub/O.GAME");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Slurp(Path("sub/eO.GAME")), E_MOVE);

    run = Quorble("convert sub/eO.GAME -o back");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Slurp(Path("back")), PLAIN_MOVE);

    Write("plain.bin", PLAIN_MOVE);
    EXPECT_EQ(Quorble("convert plain.bin --as O").status, 2) << "no name to derive the output from";
    run = Quorble("convert plain.bin --as O -o e.bin");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Slurp(Path("e.bin")), E_MOVE);
}

TEST_F(CliTest, ConvertRefusesTokenFilesAndWritesNothingForAnEmptyFile)
{
    Write("T.GAME", FRED_TOKENS);
    Outcome run = Quorble("convert T.GAME");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("T.GAME"), std::string::npos);

    Write("O.EMPTY", "");
    run = Quorble("convert O.EMPTY");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.err.find("empty"), std::string::npos);
    EXPECT_EQ(WorkFiles(), (std::vector<std::string>{"O.EMPTY", "T.GAME"}));
}

// The text of a file compiles back into a file that decodes to that text, in
// both forms; the object file goes beside the text under the name the text
// was saved under.
TEST_F(CliTest, CompilesAnObjectFilesTextBackBesideIt)
{
    Write("O.SMALL", SmallObjectFile());
    for (const std::string options : {"", " --no-tidy"}) {
        SCOPED_TRACE(options);
        ASSERT_EQ(Quorble("decode O.SMALL -o O.TEXT.txt" + options).status, 0);
        Outcome run = Quorble("compile O.TEXT.txt");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out + run.err, "");
        EXPECT_EQ(Quorble("decode O.TEXT" + options).out, Slurp(Path("O.TEXT.txt")));

        run = Quorble("compile - --as eO -o eO.PIPED", Slurp(Path("O.TEXT.txt")));
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(Quorble("decode eO.PIPED" + options).out, Slurp(Path("O.TEXT.txt")));
    }
}

// Every fault is named with its line, and nothing is written.
TEST_F(CliTest, CompileReportsEachFaultWithItsLineAndWritesNothing)
{
    Write("O.SMALL", SmallObjectFile());
    ASSERT_EQ(Quorble("decode O.SMALL -o O.BAD.txt").status, 0);
    std::string text = Slurp(Path("O.BAD.txt"));
    text.replace(text.find("LOOK(F)"), 7, "LOOK(Q)");
    text.replace(text.find("  END"), 5, "  SCORE(256)");
    Write("O.BAD.txt", text);
    const std::vector<std::string> before = WorkFiles();
    const Outcome run = Quorble("compile O.BAD.txt");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("O.BAD.txt:10: unknown statement \"LOOK(Q)\"\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("O.BAD.txt:12: the operand \"256\""), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("quorble: \"O.BAD.txt\" does not compile: nothing written"), std::string::npos) << run.err;
    EXPECT_EQ(WorkFiles(), before);
}

TEST_F(CliTest, HelpNamesEveryCommandAndVersionAnswers)
{
    Outcome run = Quorble("--help");
    EXPECT_EQ(run.status, 0);
    for (const char* command :
         {"quorble decode", "quorble tokenise", "quorble convert", "quorble compile", "--as", "--no-tidy", "Exit status"})
        EXPECT_NE(run.out.find(command), std::string::npos) << command;
    EXPECT_EQ(Quorble("decode --help").out, run.out);

    run = Quorble("--version");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.starts_with("quorble ")) << run.out;
}

// A disk's worth of files of every kind, each of them decodable: plain and
// e-edition object files made up from the template table, and token files
// packed from their decoded text.
class BatchTest : public CliTest {
protected:
    void SetUp() override
    {
        CliTest::SetUp();
        WriteBytes("O.ONE", SampleObjectFile(1, false));
        WriteBytes("eO.TWO", SampleObjectFile(2, true));
        WriteBytes("T.THREE", Tokenise(Decompile(ReadWholeFile(Path("O.ONE")), false, true)));
        WriteBytes("eT.FOUR", Tokenise(Decompile(ReadWholeFile(Path("eO.TWO")), true, false)));
        Write("notes.bin", "not a file of the kit");
    }

    void WriteBytes(const std::string& name, const QZByteArray& bytes) const { WriteFileAtomically(Path(name), bytes); }

    // What the one-file call writes to standard output for `arguments`.
    std::string OneFileOutput(const std::string& arguments) const
    {
        const Outcome run = Quorble(arguments);
        EXPECT_EQ(run.status, 0) << arguments << ": " << run.err;
        return run.out;
    }

    static QZByteArray SampleObjectFile(std::uint64_t seed, bool eEdition)
    {
        SampleOptions options;
        options.seed = seed;
        options.size = 3000;
        options.eEdition = eEdition;
        return GenerateObjectFile(options);
    }

    const std::vector<std::string> KIT_FILES{"O.ONE", "eO.TWO", "T.THREE", "eT.FOUR"};
};

TEST_F(BatchTest, DecodesEveryFileIntoTheFolderAsTheOneFileCallDoesAndNamesTheFailures)
{
    for (const std::string options : {"", " --no-tidy"}) {
        SCOPED_TRACE(options);
        const Outcome run = Quorble("decode O.ONE eO.TWO O.MISSING T.THREE notes.bin eT.FOUR -d out/new" + options);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("\"O.MISSING\": No such file or directory"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("cannot tell what \"notes.bin\" is"), std::string::npos) << run.err;
        for (const std::string& name : KIT_FILES)
            EXPECT_TRUE(Slurp(Path("out/new/" + name + ".txt")) == OneFileOutput("decode " + name + options)) << name;
        EXPECT_EQ(fs::remove_all(Path("out")), 6u) << "two folders and the four texts, nothing more";
    }
}

TEST_F(BatchTest, TokenisesEveryTextUnderItsTokenFilesName)
{
    ASSERT_EQ(Quorble("decode O.ONE eO.TWO T.THREE eT.FOUR -d texts").status, 0);
    Write("texts/plain", "Author: Plain\n");
    const Outcome run = Quorble("tokenise texts/O.ONE.txt texts/eO.TWO.txt texts/T.THREE.txt texts/eT.FOUR.txt "
                                "texts/missing.txt texts/plain -d tokens");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("missing.txt"), std::string::npos) << run.err;
    const std::pair<const char*, const char*> made[] = {
        {"O.ONE.txt", "T.ONE"}, {"eO.TWO.txt", "eT.TWO"}, {"T.THREE.txt", "T.THREE"},
        {"eT.FOUR.txt", "eT.FOUR"}, {"plain", "plain"}};
    for (const auto& [text, tokens] : made)
        EXPECT_TRUE(Slurp(Path("tokens/") + tokens) == OneFileOutput("tokenise texts/" + std::string(text) + " -o -"))
            << text;
}

TEST_F(BatchTest, ConvertsEveryObjectFileBesideItOrIntoTheFolder)
{
    Outcome run = Quorble("convert O.ONE notes.bin T.THREE eO.TWO O.MISSING -d converted");
    EXPECT_EQ(run.status, 1);
    for (const char* failed : {"\"notes.bin\"", "\"T.THREE\" is a token file", "\"O.MISSING\""})
        EXPECT_NE(run.err.find(failed), std::string::npos) << failed;
    EXPECT_TRUE(Slurp(Path("converted/eO.ONE")) == OneFileOutput("convert O.ONE -o -"));
    EXPECT_TRUE(Slurp(Path("converted/O.TWO")) == OneFileOutput("convert eO.TWO -o -"));

    fs::create_directory(Path("disk"));
    fs::rename(Path("O.ONE"), Path("disk/O.ONE"));
    run = Quorble("convert disk/O.ONE eO.TWO");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "") << "silent on success";
    EXPECT_TRUE(Slurp(Path("disk/eO.ONE")) == Slurp(Path("converted/eO.ONE")));
    EXPECT_TRUE(Slurp(Path("O.TWO")) == Slurp(Path("converted/O.TWO")));
}

TEST_F(BatchTest, AsNamesTheKindOfEveryFile)
{
    fs::copy_file(Path("eO.TWO"), Path("a.bin"));
    fs::copy_file(Path("eO.TWO"), Path("b.bin"));
    const Outcome run = Quorble("decode --as eO a.bin b.bin -d out");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    EXPECT_TRUE(Slurp(Path("out/a.bin.txt")) == OneFileOutput("decode eO.TWO"));
    EXPECT_TRUE(Slurp(Path("out/b.bin.txt")) == OneFileOutput("decode eO.TWO"));
}

TEST_F(BatchTest, WrongUsageAndClashingNamesAreRefusedBeforeAnythingIsWritten)
{
    fs::create_directory(Path("disk"));
    fs::copy_file(Path("O.ONE"), Path("disk/O.ONE"));
    Write("O.ONE.txt", "Author: A\n");
    Write("T.ONE.txt", "Author: B\n");
    const std::vector<std::string> before = WorkFiles();
    const struct {
        const char* arguments;
        const char* reason;
    } cases[] = {
        {"decode O.ONE eO.TWO disk/O.ONE -d out", "would both be written to"},
        {"decode O.ONE T.THREE O.ONE -d out", "would both be written to"},
        {"tokenise O.ONE.txt T.ONE.txt -d out", "would both be written to"},
        {"convert O.ONE disk/O.ONE -d out", "would both be written to"},
        {"convert O.ONE eO.ONE", "over the input"},
        {"decode O.ONE eO.TWO", "standard output"},
        {"decode O.ONE eO.TWO -o out", "-o"},
        {"convert O.ONE eO.TWO -o out", "-o"},
        {"tokenise O.ONE.txt T.ONE.txt -o out", "-o"},
        {"tokenise O.ONE.txt T.ONE.txt", "-d DIR"},
        {"decode O.ONE -o out -d out", "together"},
        {"decode O.ONE - -d out", "standard input"},
        {"decode O.ONE eO.TWO --as X -d out", "--as"},
        {"convert O.ONE notes.bin --as O -d out", "gives no name"},
        {"compile T.ONE.txt", "token file"},
        {"compile notes.bin", "--as O|eO"},
        {"compile O.ONE.txt --as eO", "gives no name"},
        {"compile - --as O", "-o"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Outcome run = Quorble(c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_EQ(WorkFiles(), before);
    }
}

TEST_F(BatchTest, AFolderThatCannotBeMadeFailsTheCall)
{
    Write("taken", "a file, not a folder");
    const Outcome run = Quorble("decode O.ONE T.THREE -d taken/out");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("\"taken/out\""), std::string::npos) << run.err;
}

} // namespace
