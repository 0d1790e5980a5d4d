// Runs the quorble binary end to end on small files it writes itself.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "common/file_io.h"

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
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("quorble-cli-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "work");
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / "work" / name).string(); }

    void Write(const std::string& name, const std::string& bytes) const
    {
        WriteFileAtomically(Path(name), bytes);
    }

    // Runs quorble with `arguments` (a shell word list) in the work folder.
    Outcome Quorble(const std::string& arguments, const std::string& input = "") const
    {
        WriteFileAtomically((dir_ / "stdin").string(), input);
        const std::string command = "cd '" + (dir_ / "work").string() + "' && '" QUORBLE_BINARY "' " + arguments +
                                    " <'" + (dir_ / "stdin").string() + "' >'" + (dir_ / "stdout").string() +
                                    "' 2>'" + (dir_ / "stderr").string() + "'";
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(dir_ / "stdout"), Slurp(dir_ / "stderr")};
    }

    std::vector<std::string> WorkFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_ / "work"))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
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

TEST_F(CliTest, HelpNamesEveryCommandAndVersionAnswers)
{
    Outcome run = Quorble("--help");
    EXPECT_EQ(run.status, 0);
    for (const char* command : {"quorble decode", "quorble tokenise", "quorble convert", "--as", "--no-tidy", "Exit status"})
        EXPECT_NE(run.out.find(command), std::string::npos) << command;
    EXPECT_EQ(Quorble("decode --help").out, run.out);

    run = Quorble("--version");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.starts_with("quorble ")) << run.out;
}

} // namespace
