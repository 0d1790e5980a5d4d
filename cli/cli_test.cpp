// Runs the quorble binary end to end on small files it writes itself.

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include <gtest/gtest.h>

#include "common/file_io.h"
#include "common/line_list.h"
#include "converter/convert.h"
#include "decompiler/decompile.h"
#include "testing/compiled_text.h"
#include "testing/sample_object_file.h"
#include "testing/test_directory.h"
#include "tokens/tokenise.h"

// The binary as a shell word.
#define QUORBLE "'" QUORBLE_BINARY "'"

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

    void WriteBytes(const std::string& name, const QZByteArray& bytes) const { WriteFileAtomically(Path(name), bytes); }

    // Runs `command` with the shell in the work folder and gives its exit
    // status.
    int Shell(const std::string& command) const
    {
        const int raw = std::system(("cd '" + (dir_.Root() / "work").string() + "' && " + command).c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    // Runs quorble with `arguments` (a shell word list) in the work folder.
    Outcome Quorble(const std::string& arguments, const std::string& input = "") const
    {
        WriteFileAtomically((dir_.Root() / "stdin").string(), input);
        const int status = Shell(QUORBLE " " + arguments + " <'" + (dir_.Root() / "stdin").string() + "' >'" +
                                 (dir_.Root() / "stdout").string() + "' 2>'" + (dir_.Root() / "stderr").string() + "'");
        return {status, Slurp(dir_.Root() / "stdout"), Slurp(dir_.Root() / "stderr")};
    }

    // Every file in the work folder with its bytes, and every folder with
    // nothing, by their paths relative to it.
    std::map<std::string, std::string> WorkContents() const
    {
        std::map<std::string, std::string> contents;
        for (const std::string& name : WorkFiles())
            contents[name] = fs::is_directory(Path(name)) ? "" : Slurp(Path(name));
        return contents;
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

    // Lines ended by a carriage return alone, as the token format's own.
    Write("cr.txt", "Author: Fred\r" + SEP + "\rIF X\r");
    run = Quorble("tokenise cr.txt -o -");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, FRED_TOKENS);
    EXPECT_EQ(run.err, "");
}

// The packing rules drop the opening lines of a text that lacks them, and
// the characters a token file cannot hold; the user is told, and the bytes
// stay those of the rules.
TEST_F(CliTest, TokeniseWarnsOfWhatThePackingRulesDrop)
{
    const std::string text = "NAME A\nDEFINE ACTION\nIF X\ncaf\xC3\xA9\n\tEND\n";
    Write("odd.txt", text);
    Outcome run = Quorble("tokenise odd.txt -o T.ODD");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err,
              "quorble: warning: odd.txt:1: the first line does not begin \"Author\": it gives no author's name and is"
              " not packed\n"
              "quorble: warning: odd.txt:2: the second line is not the separator line of 40 \"-\", and is not packed\n"
              "quorble: warning: odd.txt:4: 3 characters that a token file cannot hold (bytes outside 32 to 126) were"
              " dropped, the first on this line\n");
    const QZByteArray packed = Tokenise(SplitLines(text));
    EXPECT_EQ(Slurp(Path("T.ODD")), std::string(packed.begin(), packed.end()));

    run = Quorble("tokenise - -o -", "Author: A\n" + SEP + "\nIF\x01\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "quorble: warning: standard input:3: 1 character that a token file cannot hold (bytes outside 32"
                       " to 126) was dropped, the first on this line\n");
}

// A descriptor that the shell opened, named in any way, is written where it
// stands: what the file behind it held before stays.
TEST_F(CliTest, OutputThroughADescriptorKeepsWhatWasThere)
{
    Write("T.FRED", FRED_TOKENS);
    Write("fred.txt", "Author: Fred\n" + SEP + "\nIF X\n");
    fs::create_symlink("/dev/stdout", Path("out"));
    const struct {
        const char* command;
        std::string written;
    } cases[] = {
        {QUORBLE " decode T.FRED -o /dev/stdout >> log", FRED_TEXT},
        {QUORBLE " decode T.FRED -o /dev/stderr 2>> log", FRED_TEXT},
        {QUORBLE " decode T.FRED -o /dev/fd/3 3>> log", FRED_TEXT},
        {QUORBLE " decode T.FRED -o /proc/self/fd/1 >> log", FRED_TEXT},
        {QUORBLE " decode T.FRED -o out >> log", FRED_TEXT},
        {QUORBLE " tokenise fred.txt -o /dev/stdout >> log", FRED_TOKENS},
        {"exec >> log; " QUORBLE " decode T.FRED -o /dev/stdout; echo E", FRED_TEXT + "E\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        Write("log", "H\n");
        EXPECT_EQ(Shell(c.command), 0);
        EXPECT_EQ(Slurp(Path("log")), "H\n" + c.written);
    }
}

// SIGQUIT, as Ctrl+\ at a terminal sends, while a large text is being
// written: the temporary file, readable by its writer alone, is removed, and
// the process ends by the signal. The writer runs at the lowest priority, so
// that the test sees its temporary file on a busy machine too.
TEST_F(CliTest, QuitDuringALargeWriteLeavesNoFile)
{
    const QZByteArray file = BackwardBranchFile(false, 20'000); // 49 MB of tidied text
    Write("O.BIG", std::string(file.begin(), file.end()));
    const pid_t child = ::fork();
    if (child == 0) {
        const struct rlimit noCore {0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::setpriority(PRIO_PROCESS, 0, 19);
        std::signal(SIGQUIT, SIG_DFL); // a shell may have started the tests with it ignored
        if (::chdir(Path("").c_str()) == 0)
            ::execl(QUORBLE_BINARY, "quorble", "decode", "O.BIG", "-o", "big.txt", nullptr);
        ::_exit(127);
    }
    // Waits for the temporary file, then holds the writer still to look at it.
    std::optional<fs::path> temporary;
    int status = 0;
    while (!temporary && ::waitpid(child, &status, WNOHANG) == 0)
        for (const auto& entry : fs::directory_iterator(Path("")))
            if (entry.path().filename().string().starts_with(".quorble-"))
                temporary = entry.path();
    ASSERT_TRUE(temporary) << "the write ended before it was seen";
    ::kill(child, SIGSTOP);
    struct stat info {};
    EXPECT_EQ(::stat(temporary->c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ::kill(child, SIGQUIT);
    ::kill(child, SIGCONT);
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGQUIT) << status;
    EXPECT_EQ(WorkFiles(), std::vector<std::string>{"O.BIG"});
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
        "decode T.A -o ''",
        "decode T.A -d ''",
        "tokenise T.A -o ''",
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

    // Endless input is refused at the limit, from a file or standard input.
    run = Quorble("decode --as O /dev/zero");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "quorble: Cannot read file \"/dev/zero\": too large (over 16 MiB)\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Shell(QUORBLE " decode --as O - </dev/zero 2>err"), 1);
    EXPECT_EQ(Slurp(Path("err")), "quorble: Cannot read standard input: too large (over 16 MiB)\n");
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

// The short form leaves out the types without flags or code, the separator
// lines and a DEFINE TYPE without flags; compiled onto its file, it gives
// the file back byte for byte. A token file's text stays whole, with -d too.
TEST_F(CliTest, DecodeShortLeavesOutWhatATextMayAndCompilesBack)
{
    Write("O.SMALL", SmallObjectFile());
    Outcome run = Quorble("decode --short --no-tidy O.SMALL");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Author: \nNAME Character0\nDEFINE ACTION\n"
                       "00F0: LOOK(F)\n00F3: UNKNOWN COMMAND\n00F5: EA\n00F6: END\n00F7: GOTO 0x00F0\n");
    run = Quorble("decode O.SMALL --short");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Author: \n\nNAME Character0\n\nDEFINE ACTION\n\n"
                       "LABEL Label00F0\n  LOOK(F)\n  EA\n  END\n  GOTO Label00F0\n");

    SampleOptions options;
    options.seed = 7;
    options.size = 4000;
    WriteBytes("O.GAME", GenerateObjectFile(options));
    Write("T.FRED", FRED_TOKENS);
    for (const std::string form : {"", " --no-tidy"}) {
        SCOPED_TRACE(form);
        const std::string text = Quorble("decode --short O.GAME" + form).out;
        EXPECT_LT(text.size(), Quorble("decode O.GAME" + form).out.size());
        Write("O.GAME.txt", text);
        run = Quorble("compile O.GAME.txt --verbose");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "quorble: O.GAME.txt: the file is identical to the one it was compiled onto\n");

        ASSERT_EQ(Quorble("decode --short -d text O.GAME T.FRED" + form).status, 0);
        EXPECT_EQ(Slurp(Path("text/O.GAME.txt")), text);
        EXPECT_EQ(Slurp(Path("text/T.FRED.txt")), FRED_TEXT);
    }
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
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "quorble: Cannot convert file \"O.EMPTY\": it is empty, so nothing was written\n");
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

// Decode, edit, compile back: the object file the text came from is the
// reference, and only what the text changed changes. --verbose tells what;
// --reference names another file, or a folder of them; --fresh compiles from
// the text alone.
TEST_F(CliTest, CompileUpdatesTheObjectFileTheTextCameFrom)
{
    SampleOptions options;
    options.seed = 7;
    options.size = 4000;
    const QZByteArray original = GenerateObjectFile(options);
    WriteBytes("O.GAME", original);
    ASSERT_EQ(Quorble("decode O.GAME -o O.GAME.txt").status, 0);

    Outcome run = Quorble("compile O.GAME.txt --verbose");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "quorble: O.GAME.txt: the file is identical to the one it was compiled onto\n");
    EXPECT_EQ(ReadWholeFile(Path("O.GAME")), original);

    LineList text = SplitLines(Slurp(Path("O.GAME.txt")));
    text.insert(std::ranges::find(text, "DEFINE ACTION") + 1, "  SCORE(99)");
    Write("O.GAME.txt", JoinLines(text));
    run = Quorble("compile O.GAME.txt --verbose");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("\nquorble: O.GAME.txt: Character"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("'s action changed; "), std::string::npos) << run.err;
    EXPECT_TRUE(run.err.starts_with("O.GAME.txt:")) << "labels moved with the code: " << run.err;
    EXPECT_EQ(ReadWholeFile(Path("O.GAME")).size(), original.size() + 5) << "SCORE(99) is five bytes";
    EXPECT_EQ(Quorble("decode O.GAME").status, 0);

    fs::create_directory(Path("disk"));
    WriteBytes("disk/O.GAME", original);
    EXPECT_EQ(Quorble("compile O.GAME.txt --reference disk -o O.COPY").status, 0);
    EXPECT_EQ(Quorble("compile O.GAME.txt --reference disk/O.GAME -o O.COPY2").status, 0);
    EXPECT_EQ(ReadWholeFile(Path("O.COPY")), ReadWholeFile(Path("O.GAME")));
    EXPECT_EQ(ReadWholeFile(Path("O.COPY2")), ReadWholeFile(Path("O.GAME")));

    run = Quorble("compile O.GAME.txt --reference disk/O.NONE -o O.COPY3");
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(fs::exists(Path("O.COPY3")));
    EXPECT_EQ(Quorble("compile O.GAME.txt --reference disk --fresh").status, 2);
}

// An existing output is compiled onto only where it is an object file of
// the text's edition that shares something with the text. Anything else
// there stays as it was, and the message names it, says why and how to go
// on. --reference is the user's word: the text is compiled onto the file it
// names all the same, with a warning; --fresh replaces the file.
TEST_F(CliTest, CompileReplacesOnlyTheObjectFileTheTextCameFrom)
{
    SampleOptions options;
    options.size = 3000;
    const QZByteArray game = GenerateObjectFile(options);
    const LineList text = Decompile(game, false, true);
    const struct {
        const char* name;
        QZByteArray bytes;
        std::string reason;
        bool compilesOntoIt; // the text, as --reference names it
    } cases[] = {
        {"an empty file", {}, "is empty", true},
        {"a short file", {'m', 'i', 'n', 'e'}, "is shorter than the 240-byte header of an object file", true},
        {"a token file", Tokenise(text), "is a token file", false},
        {"the file for the e edition", Convert(game, false), "holds code for the e edition", true},
        {"another game", AnotherGamesFile(false), "holds another program: no routine of it is in the text", true},
    };
    Write("O.GAME.txt", JoinLines(text));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes("O.GAME", c.bytes);
        Outcome run = Quorble("compile O.GAME.txt");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "quorble: Cannot compile file \"O.GAME.txt\": \"O.GAME\" " + c.reason +
                               "; give --fresh to replace it, or --reference to name the object file the text "
                               "came from\n");
        EXPECT_EQ(ReadWholeFile(Path("O.GAME")), c.bytes);

        run = Quorble("compile O.GAME.txt --reference O.GAME -o O.NEW");
        EXPECT_TRUE(run.err.starts_with("quorble: warning: \"O.GAME\" " + c.reason + "\n")) << run.err;
        EXPECT_EQ(run.status, c.compilesOntoIt ? 0 : 1);
        if (c.compilesOntoIt) {
            EXPECT_NE(Compare(text, Decompile(ReadWholeFile(Path("O.NEW")), false, true)), Comparison::Different);
        }

        EXPECT_EQ(Quorble("compile O.GAME.txt --fresh").status, 0);
        EXPECT_NE(Compare(text, Decompile(ReadWholeFile(Path("O.GAME")), false, true)), Comparison::Different);
        fs::remove(Path("O.NEW"));
    }
    // Another program stays, and is named as such, where the text has
    // faults of its own too.
    WriteBytes("O.GAME", AnotherGamesFile(false));
    Write("O.GAME.txt", JoinLines(text) + "\nNAME Character31\nDEFINE ACTION\nJUMP\n");
    Outcome run = Quorble("compile O.GAME.txt");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("\"O.GAME\" holds another program"), std::string::npos) << run.err;
    EXPECT_EQ(ReadWholeFile(Path("O.GAME")), AnotherGamesFile(false));

    Write("O.GAME.txt", JoinLines(text));
    WriteBytes("O.GAME", game);
    run = Quorble("compile O.GAME.txt --reference O.GAME -o O.NEW");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "") << "the text's own file is no cause for a warning";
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
    EXPECT_NE(run.err.find("O.BAD.txt:10: unknown statement \"LOOK(Q)\"; did you mean \"LOOK(F)\""), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("O.BAD.txt:12: the operand \"256\""), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("quorble: Cannot compile file \"O.BAD.txt\": its faults are above, so nothing was written"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(WorkFiles(), before);
}

// A newcomer's slips, each told on its line with the fix, all in one
// compile: the words in the wrong case as the language writes them, a word
// that is no flag with the flags, types out of order; then, in the
// statements, an operand with its values, and a suggestion only where one
// is near and tests the same.
TEST_F(CliTest, CompileTellsEverySlipOnItsLineWithTheFix)
{
    Write("O.NEW.txt", "author: Me\nname character0\nDEFINE TYPE\nsolid\nWall\nNAME Character2\n"
                       "NAME Character1\nDEFINE ACTION\nEND\n");
    Outcome run = Quorble("compile O.NEW.txt");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "O.NEW.txt:1: \"author: Me\" is in the wrong case: write \"Author: Me\"\n"
              "O.NEW.txt:2: \"name character0\" is in the wrong case: write \"NAME Character0\"\n"
              "O.NEW.txt:4: \"solid\" is in the wrong case: write \"Solid\"\n"
              "O.NEW.txt:5: \"Wall\" is no flag, and code goes under DEFINE ACTION or DEFINE HITS; the flags are"
              " invalid0, invalid1, One, Two, Four, invalid5, Gorvin, Animate, Transport, Squash, Cycle, Under, VPush,"
              " HPush, Deadly, Solid and UserFlag0 to UserFlag7\n"
              "O.NEW.txt:7: types come in order, each once: Character1 goes before Character2\n"
              "quorble: Cannot compile file \"O.NEW.txt\": its faults are above, so nothing was written\n");

    Write("O.NEW.txt", "Author: Me\nNAME Character0\nDEFINE ACTION\n  if key\n    move(E)\n  endif\n"
                       "  move(ne)\n  IF NOT HITBY Character3\n    VANISH\n  ENDIF\n  ERASE\n  SCROE(5)\n  end\n");
    run = Quorble("compile O.NEW.txt");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "O.NEW.txt:4: \"if key\" is in the wrong case: write \"IF KEY\"\n"
              "O.NEW.txt:5: \"move(E)\" is in the wrong case: write \"MOVE(E)\"\n"
              "O.NEW.txt:6: \"endif\" is in the wrong case: write \"ENDIF\"\n"
              "O.NEW.txt:7: the operand \"ne\" of \"move(ne)\" is out of range or misspelled: it is one of E, S, W, N,"
              " F, R, B, L; the statement is written \"MOVE(d)\"\n"
              "O.NEW.txt:8: unknown statement \"IF NOT HITBY Character3\"\n"
              "O.NEW.txt:9: unknown statement \"VANISH\"; no statement removes a character: see \"Removing a"
              " character\" in quorble-script(5)\n"
              "O.NEW.txt:11: unknown statement \"ERASE\"; no statement removes a character: see \"Removing a"
              " character\" in quorble-script(5)\n"
              "O.NEW.txt:12: unknown statement \"SCROE(5)\"; did you mean \"SCORE(5)\"?\n"
              "O.NEW.txt:13: \"end\" is in the wrong case: write \"END\"\n"
              "quorble: Cannot compile file \"O.NEW.txt\": its faults are above, so nothing was written\n");
    EXPECT_EQ(WorkFiles(), std::vector<std::string>{"O.NEW.txt"});
}

// A type past Character31 compiles, and is warned of on each line written
// with one: from the text alone every line, onto its file only the lines
// edited, so that the decoded text compiled back stays quiet.
TEST_F(CliTest, CompileWarnsOfATypePastTheKitsOnTheLinesWritten)
{
    Write("O.TYPES.txt", "Author: Me\nNAME Character0\nDEFINE ACTION\n  CREATE(Character40,N)\n"
                         "  IF CONTENTS Character77\n    CHANGE(Character2,Character99)\n  ENDIF\n  END\n");
    Outcome run = Quorble("compile O.TYPES.txt");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "O.TYPES.txt:4: warning: Character40: the kit's types are Character0 to Character31\n"
                       "O.TYPES.txt:5: warning: Character77: the kit's types are Character0 to Character31\n"
                       "O.TYPES.txt:6: warning: Character99: the kit's types are Character0 to Character31\n");

    for (const std::string form : {"", " --no-tidy"}) {
        SCOPED_TRACE(form);
        ASSERT_EQ(Quorble("decode O.TYPES -o O.TYPES.txt" + form).status, 0);
        run = Quorble("compile O.TYPES.txt");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
    }
    std::string text = Slurp(Path("O.TYPES.txt"));
    text.insert(text.find("DEFINE ACTION\n") + 14, "CREATE(Character32)\n");
    Write("O.TYPES.txt", text);
    run = Quorble("compile O.TYPES.txt");
    EXPECT_EQ(run.status, 0) << run.err;
    const LineList lines = SplitLines(text);
    const std::string line = std::to_string(std::ranges::find(lines, "CREATE(Character32)") - lines.begin() + 1);
    // A direct line written without its offset reads back with one, and
    // moves the lines after it.
    EXPECT_EQ(run.err, "O.TYPES.txt:" + line + ": warning: line " + line +
                           " reads back as \"00F0: CREATE(Character32)\", which runs the same (and 5 more lines read"
                           " back otherwise)\nO.TYPES.txt:" + line +
                           ": warning: Character32: the kit's types are Character0 to Character31\n");
}

TEST_F(CliTest, HelpNamesEveryCommandAndVersionAnswers)
{
    Outcome run = Quorble("--help");
    EXPECT_EQ(run.status, 0);
    for (const char* command : {"quorble decode", "quorble tokenise", "quorble convert", "quorble compile", "--as",
                                "--no-tidy", "Exit status"})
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

    // What the one-file call writes to standard output for `arguments`.
    std::string OneFileOutput(const std::string& arguments) const
    {
        const Outcome run = Quorble(arguments);
        EXPECT_EQ(run.status, 0) << arguments << ": " << run.err;
        EXPECT_EQ(run.err, "") << arguments;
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
    Write("T.K2", "Author: C\n");
    fs::create_symlink("O.ONE", Path("link-to-one"));
    fs::create_hard_link(Path("O.ONE"), Path("second-name"));
    const std::map<std::string, std::string> before = WorkContents();
    const struct {
        const char* arguments;
        const char* reason;
    } cases[] = {
        {"decode O.ONE eO.TWO disk/O.ONE -d out", "would both be written to"},
        {"decode O.ONE T.THREE O.ONE -d out", "would both be written to"},
        {"tokenise O.ONE.txt T.ONE.txt -d out", "would both be written to"},
        {"convert O.ONE disk/O.ONE -d out", "would both be written to"},
        {"convert O.ONE eO.ONE", "over the input"},
        {"decode O.ONE -o O.ONE", "over itself"},
        {"decode O.ONE -o ./O.ONE", "over itself"},
        {"decode O.ONE -o link-to-one", "over itself"},
        {"decode --as O link-to-one -o O.ONE", "over itself"},
        {"decode O.ONE -o second-name", "over itself"},
        {"convert O.ONE -o O.ONE", "over itself"},
        {"tokenise O.ONE.txt -o O.ONE.txt", "over itself"},
        {"tokenise T.K2 -d .", "over itself"},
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
        EXPECT_TRUE(WorkContents() == before) << "a file was written or changed";
    }
}

// Standard output that leads to an input, the text or the reference, is
// refused as its name /dev/stdout is: the result would be written into the
// file it is made of.
TEST_F(BatchTest, StandardOutputIntoAnInputIsRefused)
{
    ASSERT_EQ(Quorble("decode O.ONE -o O.ONE.txt").status, 0);
    Write("log", "H\n");
    const std::map<std::string, std::string> before = WorkContents();
    const char* commands[] = {
        QUORBLE " decode O.ONE -o - >> O.ONE",
        QUORBLE " tokenise O.ONE.txt -o - >> O.ONE.txt",
        QUORBLE " compile O.ONE.txt -o - >> O.ONE.txt",
        QUORBLE " compile O.ONE.txt -o /dev/stdout >> O.ONE.txt",
        QUORBLE " compile O.ONE.txt --reference O.ONE -o - >> O.ONE",
        QUORBLE " compile O.ONE.txt --reference O.ONE -o /dev/fd/3 3>> O.ONE",
        "exec >> O.ONE.txt; " QUORBLE " compile O.ONE.txt -o -",
    };
    for (const char* command : commands) {
        SCOPED_TRACE(command);
        EXPECT_EQ(Shell(command + std::string(" 2>err")), 2);
        EXPECT_TRUE(Slurp(Path("err")).starts_with("quorble: \"O.ONE")) << Slurp(Path("err"));
        fs::remove(Path("err"));
        EXPECT_TRUE(WorkContents() == before) << "a file was written or changed";
    }
    EXPECT_EQ(Shell(QUORBLE " compile O.ONE.txt --reference O.ONE -o - >> log"), 0);
    EXPECT_EQ(Slurp(Path("log")), "H\n" + Slurp(Path("O.ONE")));
}

TEST_F(BatchTest, AFolderThatCannotBeMadeFailsTheCallAndNamesTheFileInTheWay)
{
    Write("taken", "a file, not a folder");
    for (const std::string folder : {"taken", "taken/out"}) {
        const Outcome run = Quorble("decode O.ONE T.THREE -d " + folder);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "quorble: Cannot create folder \"" + folder + "\": \"taken\" is not a folder\n");
    }
}

} // namespace
