#include "app/main_actions.h"

#include <csignal>
#include <filesystem>
#include <functional>
#include <set>

#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "files/file_kind.h"
#include "testing/test_directory.h"
#include "common/file_io.h"
#include "converter/convert.h"
#include "decompiler/decompile.h"
#include "testing/sample_object_file.h"
#include "tokens/detokenise.h"
#include "tokens/tokenise.h"

namespace {

const std::string INITIAL_LABEL = "Drag a 'T' or 'O' file here to load";

// Stands in for the window: a text area of lines, a label, the Tidy Code
// option, and prompts that give prepared answers and record what they were
// asked.
class FakeView : public MainView {
public:
    struct SavePrompt {
        std::string directory;
        std::string suggestedName;
        bool operator==(const SavePrompt&) const = default;
    };

    LineList lines;
    std::string label = INITIAL_LABEL;
    bool tidy = true;
    std::optional<std::string> openAnswer;
    std::optional<std::string> saveAnswer;
    int openPrompts = 0;
    std::vector<SavePrompt> savePrompts;

    void ClearText() override { lines.clear(); }
    void ReplaceLines(const LineList& newLines) override { lines = newLines; }
    std::size_t LineCount() const override { return lines.size(); }
    LineList CurrentLines() const override { return lines; }
    void SetFileLabel(const std::string& text) override { label = text; }
    bool IsTidyCodeTicked() const override { return tidy; }
    std::optional<std::string> AskSavePath(const std::string& initialDirectory,
                                           const std::string& suggestedName) override
    {
        savePrompts.push_back({initialDirectory, suggestedName});
        return saveAnswer;
    }
    std::optional<std::string> AskOpenPath() override
    {
        ++openPrompts;
        return openAnswer;
    }
};

QZByteArray SampleObjectFile(bool eEdition = false)
{
    SampleOptions options;
    options.size = 4096;
    options.eEdition = eEdition;
    return GenerateObjectFile(options);
}

QZByteArray SampleTokenFile(const std::string& author)
{
    return Tokenise({"Author: " + author, std::string(40, '-'), "DEFINE TYPE", "KILLGORVIN"});
}

QZByteArray Bytes(std::string_view text)
{
    return QZByteArray(text.begin(), text.end());
}

class MainActionsTest : public ::testing::Test {
protected:
    std::string Load(const std::string& name, const QZByteArray& data)
    {
        const std::string path = files_.Write(name, data);
        actions_.FormDropFiles({path});
        return path;
    }

    // What the user sees and what is loaded, to compare before and after.
    struct State {
        QZByteArray data;
        std::string path;
        std::string label;
        LineList lines;
        bool operator==(const State&) const = default;
    };
    State Snapshot() const { return {actions_.LoadedData(), actions_.LoadedPath(), view_.label, view_.lines}; }

    TestDirectory files_;
    FakeView view_;
    MainActions actions_{view_};
};

TEST_F(MainActionsTest, TheFileNameChoosesTheDecoderWithTidyCodeAsItIsAtLoadTime)
{
    const QZByteArray data = SampleObjectFile();
    const LineList detokenised = Detokenise(data);
    const LineList plainTidy = Decompile(data, false, true);
    const LineList plainDirect = Decompile(data, false, false);
    const LineList eTidy = Decompile(data, true, true);
    const LineList eDirect = Decompile(data, true, false);
    const LineList nothing;
    ASSERT_EQ((std::set<LineList>{detokenised, plainTidy, plainDirect, eTidy, eDirect, nothing}.size()), 6u)
        << "each decoder must give this file a text of its own";
    std::filesystem::create_directory(files_.Path("O.dir"));

    struct Case {
        std::string name;
        bool tidy;
        const LineList& expected;
    };
    // Undecoded names follow decoded ones, to show that a load clears the text.
    const Case cases[] = {
        {"T.GAME", true, detokenised},   {"eT.GAME", false, detokenised}, {"T.", true, detokenised},
        {"O.GAME", true, plainTidy},     {"o.name", true, nothing},       {"O.GAME", false, plainDirect},
        {"eO.GAME", true, eTidy},        {"Eo.name", true, nothing},      {"eO.GAME", false, eDirect},
        {"O.dir/readme", true, nothing}, {"eT", true, nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + (c.tidy ? " tidy" : " direct"));
        view_.tidy = c.tidy;
        const std::string path = Load(c.name, data);
        EXPECT_EQ(view_.lines, c.expected);
        EXPECT_EQ(view_.label, "Current file: " + std::string(FileNameOf(c.name)));
        EXPECT_EQ(actions_.LoadedPath(), path);
        EXPECT_EQ(actions_.LoadedData(), data);
    }
}

TEST_F(MainActionsTest, OnlyTheFirstOfSeveralDroppedFilesIsLoaded)
{
    const QZByteArray first = SampleTokenFile("FIRST");
    const std::vector<std::string> paths = {files_.Write("T.FIRST", first),
                                            files_.Write("T.SECOND", SampleTokenFile("SECOND")),
                                            files_.Write("O.THIRD", SampleObjectFile())};
    actions_.FormDropFiles(paths);
    EXPECT_EQ(actions_.LoadedPath(), paths[0]);
    EXPECT_EQ(actions_.LoadedData(), first);
    EXPECT_EQ(view_.label, "Current file: T.FIRST");
    EXPECT_EQ(view_.lines, Detokenise(first));
}

// A file that cannot be read, whose text would be too large to hold, or that
// is no regular file: a pipe without a writer is refused, not waited on.
TEST_F(MainActionsTest, AFailedLoadChangesNothing)
{
    Load("O.GAME", SampleObjectFile());
    const State before = Snapshot();
    const std::string fifo = files_.Path("O.FIFO");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(files_.Path("T.DIR"));
    const std::pair<std::string, std::string_view> failures[] = {
        {files_.Path("T.MISSING"), "No such file or directory"},
        {files_.Write("O.HUGE", BackwardBranchFile(false, 100'000)), "too large to decode"},
        {fifo, NOT_A_REGULAR_FILE},
        {files_.Path("T.DIR"), NOT_A_REGULAR_FILE},
        {"/dev/zero", NOT_A_REGULAR_FILE},
    };
    for (const auto& [path, reason] : failures) {
        try {
            actions_.FormDropFiles({path});
            ADD_FAILURE() << "loading " << path << " must fail";
        } catch (const FileError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find("\"" + path + "\""), std::string::npos) << message;
            EXPECT_NE(message.find(reason), std::string::npos) << message;
        }
        EXPECT_EQ(Snapshot(), before);
    }
}

TEST_F(MainActionsTest, LoadFileLoadsTheChosenFileAndACancelDoesNothing)
{
    actions_.btnLoadFileClick();
    EXPECT_EQ(view_.openPrompts, 1);
    EXPECT_EQ(Snapshot(), (State{{}, "", INITIAL_LABEL, {}}));

    const QZByteArray data = SampleTokenFile("CHOSEN");
    view_.openAnswer = files_.Write("eT.CHOSEN", data);
    actions_.btnLoadFileClick();
    EXPECT_EQ(Snapshot(), (State{data, *view_.openAnswer, "Current file: eT.CHOSEN", Detokenise(data)}));
}

TEST_F(MainActionsTest, SavePromptsSuggestNamesInTheLoadedFilesDirectory)
{
    struct Case {
        const char* loaded; // nullptr: nothing loaded
        const char* text;
        const char* token;
        const char* converted; // nullptr: Convert shows no prompt
    };
    const Case cases[] = {
        {"O.ABC", "O.ABC.txt", "T.ABC", "eO.ABC"},
        {"eO.ABC", "eO.ABC.txt", "eT.ABC", "O.ABC"},
        {"T.ABC", "T.ABC.txt", "T.ABC", nullptr},
        {"readme", "readme.txt", "readme", nullptr},
        {nullptr, ".txt", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loaded ? c.loaded : "nothing loaded");
        FakeView view;
        MainActions actions(view);
        const std::string directory = c.loaded ? files_.Directory() : "";
        if (c.loaded)
            actions.FormDropFiles({files_.Write(c.loaded, SampleObjectFile())});
        view.lines = {"typed"};

        actions.btnSaveAsTextClick();
        actions.btnSaveAsTokenClick();
        actions.btnConvertClick();

        std::vector<FakeView::SavePrompt> expected = {{directory, c.text}, {directory, c.token}};
        if (c.converted)
            expected.push_back({directory, c.converted});
        EXPECT_EQ(view.savePrompts, expected);
    }
    EXPECT_EQ(files_.Names(), (std::vector<std::string>{"O.ABC", "T.ABC", "eO.ABC", "readme"}))
        << "a cancelled prompt writes nothing";
}

TEST_F(MainActionsTest, NoSavePromptWithoutTextAndNoConvertPromptWithoutAnObjectFile)
{
    view_.saveAnswer = files_.Path("out");
    actions_.btnSaveAsTextClick();
    actions_.btnSaveAsTokenClick();
    actions_.btnConvertClick();

    Load("O.ABC", SampleObjectFile());
    view_.lines.clear(); // the user empties the text area
    actions_.btnSaveAsTextClick();
    actions_.btnSaveAsTokenClick();

    view_.lines = {"typed"};
    for (const char* name : {"readme", "o.name", "T.ABC", "eT.ABC"}) {
        Load(name, SampleObjectFile());
        actions_.btnConvertClick();
    }
    Load("O.EMPTY", {});
    actions_.btnConvertClick();

    EXPECT_TRUE(view_.savePrompts.empty());
    EXPECT_FALSE(std::filesystem::exists(files_.Path("out")));
}

TEST_F(MainActionsTest, SaveTextFileWritesEachLineFollowedByALineFeed)
{
    view_.lines = {"A", "B"};
    view_.saveAnswer = files_.Path("out.txt");
    actions_.btnSaveAsTextClick();
    EXPECT_EQ(ReadWholeFile(files_.Path("out.txt")), (QZByteArray{65, 10, 66, 10}));
}

TEST_F(MainActionsTest, SaveTokenFilePacksTheLinesAsEdited)
{
    Load("O.ABC", SampleObjectFile());
    LineList edited = view_.lines;
    edited.push_back("KILLGORVIN");
    ASSERT_NE(Tokenise(edited), Tokenise(view_.lines));
    view_.lines = edited;
    view_.saveAnswer = files_.Path("T.ABC");
    actions_.btnSaveAsTokenClick();
    EXPECT_EQ(ReadWholeFile(files_.Path("T.ABC")), Tokenise(edited));
}

TEST_F(MainActionsTest, ConvertWritesTheOtherEditionAndKeepsTheLoadedFile)
{
    const QZByteArray plain = SampleObjectFile();
    const QZByteArray e = SampleObjectFile(true);
    for (const auto& [name, data, eEdition] : {std::tuple{"O.ABC", plain, false}, std::tuple{"eO.ABC", e, true}}) {
        SCOPED_TRACE(name);
        const QZByteArray expected = Convert(data, eEdition);
        ASSERT_NE(expected, data);
        Load(name, data);
        view_.lines.push_back("an edit that Convert must keep");
        const State before = Snapshot();
        view_.saveAnswer = files_.Path(std::string("converted-") + name);
        actions_.btnConvertClick();
        EXPECT_EQ(ReadWholeFile(*view_.saveAnswer), expected);
        EXPECT_EQ(Snapshot(), before);
    }
}

// Lets no file grow past a few bytes while it lives, so that a save fails
// part-way through writing.
class TinyFileSizeLimit {
public:
    TinyFileSizeLimit() : oldHandler_(std::signal(SIGXFSZ, SIG_IGN))
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        struct rlimit tiny = saved_;
        tiny.rlim_cur = 8;
        ::setrlimit(RLIMIT_FSIZE, &tiny);
    }
    ~TinyFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    TinyFileSizeLimit(const TinyFileSizeLimit&) = delete;
    TinyFileSizeLimit& operator=(const TinyFileSizeLimit&) = delete;

private:
    struct rlimit saved_ {};
    void (*oldHandler_)(int);
};

TEST_F(MainActionsTest, AFailedSaveLeavesTheExistingTargetAndNoTemporaryFile)
{
    const std::string loaded = Load("O.ABC", SampleObjectFile());
    const std::string target = files_.Write("target", Bytes("old"));
    view_.saveAnswer = target;
    const State before = Snapshot();
    const std::pair<const char*, std::function<void()>> saves[] = {
        {"text", [&] { actions_.btnSaveAsTextClick(); }},
        {"token", [&] { actions_.btnSaveAsTokenClick(); }},
        {"convert", [&] { actions_.btnConvertClick(); }},
    };
    for (const auto& [name, save] : saves) {
        SCOPED_TRACE(name);
        bool failed = false;
        try {
            TinyFileSizeLimit limit;
            save();
        } catch (const FileError& error) {
            failed = true;
            EXPECT_NE(std::string(error.what()).find(target), std::string::npos) << error.what();
        }
        EXPECT_TRUE(failed);
        EXPECT_EQ(ReadWholeFile(target), Bytes("old"));
        EXPECT_EQ(files_.Names(), (std::vector<std::string>{"O.ABC", "target"}));
        EXPECT_EQ(Snapshot(), before);
    }
}

} // namespace
