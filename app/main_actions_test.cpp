#include "app/main_actions.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <new>
#include <set>

#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "files/file_kind.h"
#include "testing/test_directory.h"
#include "common/file_io.h"
#include "common/text_form.h"
#include "converter/convert.h"
#include "decompiler/decompile.h"
#include "testing/compiled_text.h"
#include "testing/sample_object_file.h"
#include "tokens/detokenise.h"
#include "tokens/tokenise.h"

namespace {

// The label a fresh FakeView starts with, so a test can show that a cancelled or failed load never
// touched it.
const std::string INITIAL_LABEL = "Drag a 'T' or 'O' file here to load";

// Stands in for the window: a text area of lines that knows whether the user
// edited it, a label, the Tidy Code option, the Convert button, the busy
// indication, and prompts and a question that give prepared answers and
// record what they were asked.
class FakeView : public MainView {
public:
    // One recorded call to AskSavePath; the defaulted equality lets a test compare a whole
    // sequence of prompts in one EXPECT_EQ.
    struct SavePrompt {
        std::string directory;
        std::string suggestedName;
        bool operator==(const SavePrompt&) const = default;
    };

    // Tests assign this directly to put text in place without marking it edited, and call Edit
    // when the text must count as an unsaved edit.
    LineList lines;
    // Set only by Edit; ClearText, ReplaceLines and MarkTextSaved reset it, and IsTextEdited
    // reports it to the discard question.
    bool edited = false;
    std::string placeholder;
    std::string label = INITIAL_LABEL;
    bool tidy = true;
    // Starting true lets the initial Snapshot in LoadFileLoadsTheChosenFileAndACancelDoesNothing
    // expect true, because no action has run.
    bool convertEnabled = true; // as designed, until the actions say
    bool busy = false;
    // Every ShowBusy call in order, so a completed or failed load can be checked to give exactly
    // {true, false}.
    std::vector<bool> busyChanges;
    // Captured inside ReplaceLines, to show that the text is filled while the busy indication is
    // on.
    bool busyWhileFilling = false;
    // A nullopt answer stands for the user cancelling the prompt; both default to that.
    std::optional<std::string> openAnswer;
    std::optional<std::string> saveAnswer;
    bool discardAnswer = false;
    // Counts AskOpenPath calls, so a cancelled Load File can be shown to have prompted once.
    int openPrompts = 0;
    std::vector<SavePrompt> savePrompts;
    int discardQuestions = 0;
    std::vector<std::string> notes;
    std::vector<std::string> statuses;
    // The report text and the line offered with it, as passed to AskToGoToFault.
    struct FaultReport {
        std::string report;
        std::size_t line;
    };
    std::vector<FaultReport> faultReports;
    // Returned by AskToGoToFault; true means the user chose to go to the faulty line.
    bool goToFault = false;
    // When set, every call to CurrentLines throws, so each save that reads the text fails there.
    bool outOfMemory = false; // taking the lines runs out of memory
    // Changed only by MoveCursorToLine, so a value still 0 shows the actions did not move the
    // cursor.
    std::size_t cursorLine = 0;

    // What the user does by typing.
    void Edit(LineList newLines)
    {
        // Unlike ReplaceLines, this marks the text edited, as typing does.
        lines = std::move(newLines);
        edited = true;
    }

    void ClearText() override
    {
        lines.clear();
        edited = false;
    }
    void ReplaceLines(const LineList& newLines) override
    {
        lines = newLines;
        edited = false;
        // Records whether the busy span was open at the moment the loaded text arrived.
        busyWhileFilling = busy;
    }
    std::size_t LineCount() const override { return lines.size(); }
    // Returns a copy, so an action that reads the lines cannot change the fake's text through
    // them.
    LineList CurrentLines() const override
    {
        if (outOfMemory)
            throw std::bad_alloc();
        return lines;
    }
    bool IsTextEdited() const override { return edited; }
    void MoveCursorToLine(std::size_t line) override { cursorLine = line; }
    void MarkTextSaved() override { edited = false; }
    void SetTextPlaceholder(const std::string& text) override { placeholder = text; }
    void SetFileLabel(const std::string& text) override { label = text; }
    bool IsTidyCodeTicked() const override { return tidy; }
    void EnableConvert(bool enabled) override { convertEnabled = enabled; }
    void ShowBusy(bool on) override
    {
        busy = on;
        busyChanges.push_back(on);
    }
    // Counts each question, so tests can show no question was asked when there were no unsaved
    // edits.
    bool AskToDiscardEdits() override
    {
        ++discardQuestions;
        return discardAnswer;
    }
    void ShowNote(const std::string& text) override { notes.push_back(text); }
    void ShowStatus(const std::string& text) override { statuses.push_back(text); }
    bool AskToGoToFault(const std::string& report, std::size_t line) override
    {
        faultReports.push_back({report, line});
        return goToFault;
    }
    // Records the directory and suggested name before answering, so even a cancelled save leaves
    // its prompt in savePrompts.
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

// Generates an object file with a fixed size option, in the plain edition unless asked for the e
// edition.
QZByteArray SampleObjectFile(bool eEdition = false)
{
    SampleOptions options;
    options.size = 4096;
    options.eEdition = eEdition;
    return GenerateObjectFile(options);
}

// Packs a short script whose first line names the author, so token files made for different
// authors differ in their bytes.
QZByteArray SampleTokenFile(const std::string& author)
{
    return Tokenise({"Author: " + author, std::string(40, '-'), "DEFINE TYPE", "KILLGORVIN"});
}

// Turns text into file bytes, for writing files and comparing contents.
QZByteArray Bytes(std::string_view text)
{
    return QZByteArray(text.begin(), text.end());
}

class MainActionsTest : public ::testing::Test {
protected:
    // Writes data under name in the test directory and drops that one path; a FileError from the
    // load reaches the test unchanged. The returned path is what LoadedPath should then hold.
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
        std::string placeholder;
        bool convertEnabled = true;
        bool operator==(const State&) const = default;
    };
    State Snapshot() const
    {
        return {actions_.LoadedData(), actions_.LoadedPath(), view_.label,
                view_.lines,           view_.placeholder,     view_.convertEnabled};
    }

    TestDirectory files_;
    FakeView view_;
    // Declared after view_, so the view it keeps a reference to is constructed first.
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
    // If two decoders gave this file the same text, a wrong choice of decoder would pass
    // unnoticed; six distinct texts make each expectation point to one decoder.
    ASSERT_EQ((std::set<LineList>{detokenised, plainTidy, plainDirect, eTidy, eDirect, nothing}.size()), 6u)
        << "each decoder must give this file a text of its own";
    // A directory named O.dir holds a file named readme, so the path contains "O." but the file
    // name does not; the empty expected text shows the choice goes by file name alone.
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
    // The cases show that "T." with nothing after it is decoded, that "o.name", "Eo.name" and "eT"
    // without a dot are not, and that Tidy Code matters only to object files.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + (c.tidy ? " tidy" : " direct"));
        // Set before the load, because Tidy Code is read at load time and not at display time.
        view_.tidy = c.tidy;
        const std::string path = Load(c.name, data);
        EXPECT_EQ(view_.lines, c.expected);
        // The label carries the file name without its directory, as FileNameOf gives it.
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
    // Three paths are dropped at once; only the first must reach the label, the loaded data and
    // the text.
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
    // Opening a FIFO with no writer for reading would block, so this case needs the load to refuse
    // it as NOT_A_REGULAR_FILE instead of waiting.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(files_.Path("T.DIR"));
    // Each failure pairs a path with a fragment the error message must contain; the huge file is
    // readable, but its decoded text is too large.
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
            // The message quotes the failing path in double quotes.
            EXPECT_NE(message.find("\"" + path + "\""), std::string::npos) << message;
            EXPECT_NE(message.find(reason), std::string::npos) << message;
        }
        // Compared after every attempt, so a failure that leaves a trace shows up at its own path.
        EXPECT_EQ(Snapshot(), before);
    }
}

TEST_F(MainActionsTest, ConvertIsOfferedForAnObjectFileAloneAndAnUndecodedFileSaysWhy)
{
    actions_.FormCreate();
    EXPECT_FALSE(view_.convertEnabled) << "nothing is loaded at start";
    std::filesystem::create_directory(files_.Path("O.dir"));
    // Begins with the quoted file name, so the "o.name" case below reuses the rest of this text.
    const std::string undecoded =
        "\"readme\" is not decoded: its file name begins with none of \"T.\", \"eT.\", \"O.\" and \"eO.\"";
    struct Case {
        const char* name;
        bool convert;
        std::string placeholder;
    };
    // Each load follows one of another outcome, to show that it sets both anew.
    const Case cases[] = {
        {"O.GAME", true, ""},          {"O.dir/readme", false, undecoded}, {"eO.GAME", true, ""},
        {"T.GAME", false, ""},         {"o.name", false, "\"o.name\"" + undecoded.substr(8)},
        {"eT.GAME", false, ""},        {"O.EMPTY", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // O.EMPTY is loaded with no bytes at all, yet Convert is expected to be enabled, so the
        // button goes by the name.
        Load(c.name, std::string_view(c.name) == "O.EMPTY" ? QZByteArray{} : SampleObjectFile());
        EXPECT_EQ(view_.convertEnabled, c.convert);
        EXPECT_EQ(view_.placeholder, c.placeholder);
        // An undecoded file's placeholder explains the empty text area, which the load must also
        // clear.
        if (!c.placeholder.empty()) {
            EXPECT_TRUE(view_.lines.empty());
        }
    }
}

TEST_F(MainActionsTest, ALoadIsShownBusyUntilItEndsAFailureIncluded)
{
    Load("O.GAME", SampleObjectFile());
    // The text was filled while the busy indication was on.
    EXPECT_TRUE(view_.busyWhileFilling);
    EXPECT_EQ(view_.busyChanges, (std::vector<bool>{true, false}));

    view_.busyChanges.clear();
    EXPECT_THROW(actions_.FormDropFiles({files_.Path("T.MISSING")}), FileError);
    EXPECT_EQ(view_.busyChanges, (std::vector<bool>{true, false}));

    view_.busyChanges.clear();
    // openAnswer is still nullopt here, so the prompt is cancelled and no busy span may start.
    actions_.btnLoadFileClick(); // cancelled
    EXPECT_TRUE(view_.busyChanges.empty()) << "no work, nothing shown";
}

TEST_F(MainActionsTest, LoadFileLoadsTheChosenFileAndACancelDoesNothing)
{
    actions_.btnLoadFileClick();
    EXPECT_EQ(view_.openPrompts, 1);
    // The cancelled prompt leaves the fresh state: no data, no path, the initial label, no lines,
    // no placeholder, and Convert still true because FormCreate was never called.
    EXPECT_EQ(Snapshot(), (State{{}, "", INITIAL_LABEL, {}, "", true}));

    const QZByteArray data = SampleTokenFile("CHOSEN");
    view_.openAnswer = files_.Write("eT.CHOSEN", data);
    actions_.btnLoadFileClick();
    // A token file is decoded with Detokenise, and Convert is turned off for it.
    EXPECT_EQ(Snapshot(), (State{data, *view_.openAnswer, "Current file: eT.CHOSEN", Detokenise(data), "", false}));
}

// Per loaded name, the names suggested by Save Text, Save Token, Convert and Save O file, in that
// order.
TEST_F(MainActionsTest, SavePromptsSuggestNamesInTheLoadedFilesDirectory)
{
    struct Case {
        const char* loaded; // nullptr: nothing loaded
        const char* text;
        const char* token;
        const char* converted; // nullptr: Convert shows no prompt
        const char* object;
    };
    // For example, "O.ABC.txt" loaded suggests its own name for text, drops ".txt" and the prefix
    // to give "T.ABC" and "O.ABC", and offers no Convert. With nothing loaded, names are built
    // from an empty base: ".txt", "" and "O.".
    const Case cases[] = {
        {"O.ABC", "O.ABC.txt", "T.ABC", "eO.ABC", "O.ABC"},
        {"eO.ABC", "eO.ABC.txt", "eT.ABC", "O.ABC", "eO.ABC"},
        {"T.ABC", "T.ABC.txt", "T.ABC", nullptr, "O.ABC"},
        {"O.ABC.txt", "O.ABC.txt", "T.ABC", nullptr, "O.ABC"},
        {"readme", "readme.txt", "readme", nullptr, "O.readme"},
        {nullptr, ".txt", "", nullptr, "O."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loaded ? c.loaded : "nothing loaded");
        // A fresh view and actions for each case, so a file loaded in one case cannot change
        // another case's suggestions.
        FakeView view;
        MainActions actions(view);
        // With nothing loaded, the prompts get an empty initial directory.
        const std::string directory = c.loaded ? files_.Directory() : "";
        if (c.loaded)
            actions.FormDropFiles({files_.Write(c.loaded, SampleObjectFile())});
        // Text is present so the saves reach their prompts; saveAnswer stays nullopt, so each
        // prompt is cancelled.
        view.lines = {"typed"};

        actions.btnSaveAsTextClick();
        actions.btnSaveAsTokenClick();
        actions.btnConvertClick();
        actions.btnSaveAsObjectClick();

        std::vector<FakeView::SavePrompt> expected = {{directory, c.text}, {directory, c.token}};
        if (c.converted)
            expected.push_back({directory, c.converted});
        expected.push_back({directory, c.object});
        EXPECT_EQ(view.savePrompts, expected);
    }
    // Only the files the cases loaded exist, so no cancelled prompt wrote anything.
    EXPECT_EQ(files_.Names(), (std::vector<std::string>{"O.ABC", "O.ABC.txt", "T.ABC", "eO.ABC", "readme"}))
        << "a cancelled prompt writes nothing";
}

TEST_F(MainActionsTest, NoSavePromptWithoutTextAndNoConvertPromptWithoutAnObjectFile)
{
    // Any prompt reached would return a real path and write "out", which the last check shows
    // never happened.
    view_.saveAnswer = files_.Path("out");
    actions_.btnSaveAsTextClick();
    actions_.btnSaveAsTokenClick();
    actions_.btnConvertClick();
    actions_.btnSaveAsObjectClick();

    Load("O.ABC", SampleObjectFile());
    // With the text area emptied after a load, none of the three saves may prompt.
    view_.lines.clear(); // the user empties the text area
    actions_.btnSaveAsTextClick();
    actions_.btnSaveAsTokenClick();
    actions_.btnSaveAsObjectClick();

    view_.lines = {"typed"};
    // None of these names is an object file by the naming rule, so Convert must not prompt, even
    // though the bytes are an object file.
    for (const char* name : {"readme", "o.name", "T.ABC", "eT.ABC"}) {
        Load(name, SampleObjectFile());
        actions_.btnConvertClick();
    }
    // O.EMPTY enables Convert, as another test shows, but pressing it over empty data gives no
    // prompt.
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
    // 'A', line feed, 'B', line feed: each line is followed by a line feed, the last line
    // included.
    EXPECT_EQ(ReadWholeFile(files_.Path("out.txt")), (QZByteArray{65, 10, 66, 10}));
    // The status names the file in double quotes and counts the lines written.
    EXPECT_EQ(view_.statuses, std::vector<std::string>{"\"" + *view_.saveAnswer + "\" is written: 2 lines of text."});
}

TEST_F(MainActionsTest, SaveTokenFilePacksTheLinesAsEdited)
{
    Load("O.ABC", SampleObjectFile());
    LineList edited = view_.lines;
    edited.push_back("KILLGORVIN");
    // Guards the test: if the added line did not change the packed bytes, the save could not show
    // that the edited text was the one packed.
    ASSERT_NE(Tokenise(edited), Tokenise(view_.lines));
    view_.lines = edited;
    view_.saveAnswer = files_.Path("T.ABC");
    actions_.btnSaveAsTokenClick();
    EXPECT_EQ(ReadWholeFile(files_.Path("T.ABC")), Tokenise(edited));
    // The status gives the size of the packed bytes.
    EXPECT_EQ(view_.statuses, std::vector<std::string>{"\"" + *view_.saveAnswer + "\" is written: the text packed into " +
                                                       std::to_string(Tokenise(edited).size()) + " bytes."});
}

// The text compiles for the edition that the chosen name gives, or else the
// loaded file's, onto the loaded object file: unedited, it gives that file
// back, and a note says so. For the other edition it compiles onto the
// loaded file in that file's edition, and the result is converted: unedited,
// it is what Convert O file writes. A token file's text compiles from itself
// alone.
TEST_F(MainActionsTest, SaveOFileCompilesTheTextOntoTheLoadedFile)
{
    const QZByteArray plain = SampleObjectFile(false);
    const QZByteArray e = SampleObjectFile(true);
    // Each case gives the loaded name and bytes, the save name, the Tidy Code setting used to make
    // the text, the expected file and how the note begins.
    const struct {
        const char* loaded;
        const QZByteArray& data;
        const char* target;
        bool tidy;
        QZByteArray saved; // empty: compiled from the text alone
        std::string note;
    } cases[] = {
        {"O.ABC", plain, "O.NEW", true, plain, ". The file is identical to the one it was compiled onto."},
        {"O.ABC", plain, "eO.NEW", true, Convert(plain, false),
         ", converted to the e edition; the text leaves the loaded file as it was."},
        {"eO.ABC", e, "O.NEW", false, Convert(e, true),
         ", converted to the plain edition; the text leaves the loaded file as it was."},
        {"eO.ABC", e, "plain.bin", true, e, ". The file is identical to the one it was compiled onto."},
        {"T.ABC", plain, "plain.bin", false, {}, ", compiled from the text alone.\nLine "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.loaded) + " as " + c.target);
        Load(c.loaded, c.data);
        // The loaded file's edition, read from the first letter of its name, as the naming rule
        // gives it.
        const bool eEdition = c.loaded[0] == 'e';
        // The text is the loaded file decoded and marked edited, so the save must compile it
        // rather than copy the loaded bytes.
        view_.lines = Decompile(c.data, eEdition, c.tidy);
        view_.edited = true;
        view_.notes.clear();
        view_.saveAnswer = files_.Path(c.target);
        actions_.btnSaveAsObjectClick();
        const QZByteArray saved = ReadWholeFile(files_.Path(c.target));
        if (c.saved.empty()) {
            // A file compiled from the text alone need not match any bytes; it must decode back to
            // a text that Compare does not call Different.
            EXPECT_NE(Compare(view_.lines, Decompile(saved, eEdition, c.tidy)), Comparison::Different);
        } else {
            EXPECT_EQ(saved, c.saved);
        }
        EXPECT_FALSE(view_.edited) << "the edits are saved";
        ASSERT_EQ(view_.notes.size(), 1u);
        // The note starts with the quoted path and " is written", followed by the case's note.
        EXPECT_TRUE(view_.notes[0].starts_with("\"" + files_.Path(c.target) + "\" is written" + c.note))
            << view_.notes[0];
    }
}

// An edit saved for the other edition is the edit compiled onto the loaded
// file, converted: what Convert O file would make of the file saved for the
// loaded file's edition. The note names the conversion and what changed.
TEST_F(MainActionsTest, SaveOFileForTheOtherEditionConvertsTheEditCompiledOntoTheLoadedFile)
{
    for (const bool eEdition : {false, true}) {
        SCOPED_TRACE(eEdition ? "from e" : "from plain");
        const QZByteArray loaded = SampleObjectFile(eEdition);
        Load(eEdition ? "eO.ABC" : "O.ABC", loaded);
        LineList lines = view_.lines;
        // Adds one statement right after DEFINE ACTION, so exactly that routine changes.
        lines.insert(std::ranges::find(lines, "DEFINE ACTION") + 1, "  SCORE(9)");
        view_.Edit(lines);
        view_.notes.clear();
        view_.saveAnswer = files_.Path(eEdition ? "O.NEW" : "eO.NEW");
        actions_.btnSaveAsObjectClick();
        // The expected file is the edit compiled onto the loaded file in the loaded edition, then
        // converted from it.
        const CompileResult same = CompileScript(lines, eEdition, &loaded);
        ASSERT_TRUE(same.errors.empty());
        EXPECT_EQ(ReadWholeFile(*view_.saveAnswer), Convert(same.file, eEdition));
        ASSERT_EQ(view_.notes.size(), 1u);
        EXPECT_TRUE(view_.notes[0].starts_with("\"" + *view_.saveAnswer + "\" is written, converted to the " +
                                               (eEdition ? "plain" : "e") + " edition; Character"))
            << view_.notes[0];
        EXPECT_NE(view_.notes[0].find("'s action changed; "), std::string::npos) << view_.notes[0];
    }
}

// An edit: the file is written, and a note says which routines changed
// from the loaded file and how many were kept, and what the command line
// warns of: the labels named by offsets that the code moved, and what the
// text may not mean.
TEST_F(MainActionsTest, SaveOFileNotesWhatChanged)
{
    Load("O.ABC", SampleObjectFile());
    LineList lines = view_.lines;
    // The added statement names a label by @yy, which the note is expected to warn about, with the
    // offset that moved.
    lines.insert(std::ranges::find(lines, "DEFINE ACTION") + 1, "  CREATE(Character5,@yy)");
    view_.Edit(lines);
    const std::string target = files_.Path("O.NEW");
    view_.saveAnswer = target;
    actions_.btnSaveAsObjectClick();
    EXPECT_TRUE(std::filesystem::exists(target));
    EXPECT_FALSE(view_.edited);
    ASSERT_EQ(view_.notes.size(), 1u);
    const std::string& note = view_.notes.front();
    EXPECT_TRUE(note.starts_with("\"" + target + "\" is written. Character")) << note;
    EXPECT_NE(note.find("'s action changed; "), std::string::npos) << note;
    // Besides the changed routine, the note counts the routines kept as loaded.
    EXPECT_NE(note.find(" routines kept as loaded. On line "), std::string::npos) << note;
    EXPECT_NE(note.find(" decodes as LABEL "), std::string::npos) << note;
    EXPECT_NE(note.find("\nLine "), std::string::npos) << note;
    EXPECT_NE(note.find("names by @yy a byte"), std::string::npos) << note;
}

// A script's text is loaded as it stands, whatever its name's prefix and
// the case of its ".txt"; it is saved over itself, and compiled onto its
// object file where that exists.
TEST_F(MainActionsTest, AScriptsTextLoadsAsItStandsAndCompilesOntoItsObjectFile)
{
    const QZByteArray object = SampleObjectFile();
    const LineList text = Decompile(object, false, true);
    for (const char* name : {"O.GAME.txt", "O.GAME.TXT"}) {
        SCOPED_TRACE(name);
        // The loaded file's bytes are the decoded text joined into one string, so a load must give
        // back the same lines.
        const std::string textPath = Load(name, Bytes(JoinLines(text)));
        EXPECT_EQ(view_.lines, text);
        // A text file is not an object file, so Convert is not offered and no placeholder appears.
        EXPECT_FALSE(view_.convertEnabled);
        EXPECT_EQ(view_.placeholder, "");

        view_.saveAnswer = std::nullopt;
        view_.savePrompts.clear();
        actions_.btnSaveAsTextClick();
        actions_.btnSaveAsObjectClick();
        // Save Text suggests the loaded text file's own name, "O.GAME.txt" or "O.GAME.TXT", and
        // Save O file drops the ".txt" of either case to give "O.GAME".
        EXPECT_EQ(view_.savePrompts,
                  (std::vector<FakeView::SavePrompt>{{files_.Directory(), name}, {files_.Directory(), "O.GAME"}}));

        // An object file with that name now sits beside the text, so the save compiles onto it;
        // the unedited text gives it back byte for byte.
        files_.Write("O.GAME", object);
        view_.saveAnswer = files_.Path("O.GAME");
        view_.notes.clear();
        actions_.btnSaveAsObjectClick();
        EXPECT_EQ(ReadWholeFile(files_.Path("O.GAME")), object);
        ASSERT_EQ(view_.notes.size(), 1u);
        EXPECT_NE(view_.notes[0].find("identical"), std::string::npos) << view_.notes[0];
        // Saving the object file leaves the loaded text file as it was.
        EXPECT_EQ(ReadWholeFile(textPath), Bytes(JoinLines(text)));
    }
}

// Where the object file being saved is not the loaded text's source, it
// stays as it was and the failure says why; the window has no option to
// name, so the user is told to choose another name.
TEST_F(MainActionsTest, AScriptsTextReplacesOnlyTheObjectFileItCameFrom)
{
    SampleOptions game;
    game.size = 3000;
    const QZByteArray object = GenerateObjectFile(game);
    const LineList text = Decompile(object, false, true);
    Load("O.GAME.txt", Bytes(JoinLines(text)));
    // Each case gives the bytes already in O.GAME and the reason the refusal must give.
    const std::pair<QZByteArray, std::string> cases[] = {
        {Bytes("mine"), "it is shorter than the 240-byte header of an object file"},
        {Tokenise(text), "it is a token file"},
        {Convert(object, false), "it holds code for the e edition"},
        {AnotherGamesFile(false), "it holds another program: no routine of it is in the text"},
    };
    for (const auto& [bytes, reason] : cases) {
        SCOPED_TRACE(reason);
        // Rewritten for each case, so the check after the attempt sees whether this save touched
        // it.
        view_.saveAnswer = files_.Write("O.GAME", bytes);
        // Marked edited, so the check below shows that a refused save leaves the edits unsaved.
        view_.Edit(text);
        try {
            actions_.btnSaveAsObjectClick();
            ADD_FAILURE() << "no failure";
        } catch (const FileError& error) {
            // The whole message is fixed: the path in quotes, the reason, then the advice to
            // choose another name.
            EXPECT_EQ(std::string(error.what()),
                      "Cannot write file \"" + *view_.saveAnswer + "\": " + reason + "; choose another name");
        }
        EXPECT_EQ(ReadWholeFile(*view_.saveAnswer), bytes);
        EXPECT_TRUE(view_.edited);
    }
}

// A short script typed into an empty window compiles from itself, for the
// edition the chosen name gives: its file decodes to the full text.
TEST_F(MainActionsTest, AShortScriptTypedIntoAnEmptyWindowCompiles)
{
    // Typed straight into the lines of a window that loaded nothing, so there is no loaded file to
    // compile onto.
    view_.lines = {"Author: Me", "NAME Character0", "DEFINE ACTION", "  IF KEY", "    MOVE(F)", "  ENDIF", "  END"};
    for (const char* name : {"O.FIRST", "eO.FIRST"}) {
        SCOPED_TRACE(name);
        view_.saveAnswer = files_.Path(name);
        actions_.btnSaveAsObjectClick();
        // Each file is decoded for the edition its name gives and with Tidy Code on.
        const LineList decoded = Decompile(ReadWholeFile(files_.Path(name)), name[0] == 'e', true);
        const auto code = std::ranges::find(decoded, "DEFINE ACTION");
        ASSERT_NE(code, decoded.end());
        // The typed routine comes back unchanged, followed by the separator line.
        EXPECT_EQ(LineList(code, code + 6), (LineList{"DEFINE ACTION", "  IF KEY", "    MOVE(F)", "  ENDIF", "  END",
                                                      SEPARATOR_LINE}));
        // Besides that routine, the decoded file must hold exactly 32 separator lines.
        EXPECT_EQ(std::ranges::count(decoded, SEPARATOR_LINE), 32);
    }
}

// A text that does not compile is reported with every fault by line, and
// nothing is written. The report offers the first fault's line: the cursor
// goes there when the user chooses it, and stays where it was otherwise.
TEST_F(MainActionsTest, ATextThatDoesNotCompileIsReportedByLineAndOffersTheFirst)
{
    Load("O.ABC", SampleObjectFile());
    LineList lines = view_.lines;
    const auto action = std::ranges::find(lines, "DEFINE ACTION");
    ASSERT_NE(action, lines.end());
    const std::size_t first = static_cast<std::size_t>(action - lines.begin()) + 2;
    lines.insert(action + 1, "FROBNICATE");
    // The second fault is on the last line, whose number is lines.size().
    lines.push_back("  GOTO Nowhere");
    // The target already holds "old", so the check below shows that a failed compile writes
    // nothing.
    const std::string target = files_.Write("O.NEW", Bytes("old"));
    view_.saveAnswer = target;
    for (const bool goToFault : {false, true}) {
        SCOPED_TRACE(goToFault ? "go to the line" : "close");
        view_.Edit(lines);
        view_.goToFault = goToFault;
        view_.faultReports.clear();
        actions_.btnSaveAsObjectClick();
        ASSERT_EQ(view_.faultReports.size(), 1u);
        const std::string& report = view_.faultReports[0].report;
        EXPECT_TRUE(report.starts_with("\"" + target + "\" is not written: 2 faults keep the text from compiling:\n"))
            << report;
        EXPECT_NE(report.find("\nline " + std::to_string(first) + ": unknown statement \"FROBNICATE\""),
                  std::string::npos)
            << report;
        EXPECT_NE(report.find("\nline " + std::to_string(lines.size()) + ": "), std::string::npos) << report;
        EXPECT_EQ(view_.faultReports[0].line, first);
        // When the user declines, the cursor keeps the 0 the fake started with.
        EXPECT_EQ(view_.cursorLine, goToFault ? first : 0);
        EXPECT_EQ(ReadWholeFile(target), Bytes("old"));
        EXPECT_TRUE(view_.edited);
        // A failed compile gives a fault report, not a note.
        EXPECT_TRUE(view_.notes.empty());
    }
}

// However many faults a text has, the report holds a screenful of them and
// counts the rest, each quoting at most the start of a long line. Where
// reading stopped at its most, the count is of at least as many.
TEST_F(MainActionsTest, AReportOfManyFaultsShowsAScreenfulAndCountsTheRest)
{
    Load("O.ABC", SampleObjectFile());
    const LineList loaded = view_.lines;
    const auto action = std::ranges::find(loaded, "DEFINE ACTION");
    ASSERT_NE(action, loaded.end());
    view_.saveAnswer = files_.Path("O.NEW");
    const struct {
        std::size_t faults;
        const char* count;
        const char* rest;
    } cases[] = {
        {13, ": 13 faults keep", "\n(1 more fault)"},
        {41, ": at least 20 faults keep", "\n(at least 8 more faults)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.faults);
        LineList lines = loaded;
        // Inserts the given number of copies of one unknown statement, each over 250000 characters
        // long, so the report must both cut the list and shorten each quote.
        lines.insert(lines.begin() + (action - loaded.begin()) + 1, c.faults, "FROBNICATE" + std::string(250000, 'E'));
        view_.Edit(lines);
        view_.faultReports.clear();
        actions_.btnSaveAsObjectClick();
        ASSERT_EQ(view_.faultReports.size(), 1u);
        const std::string& report = view_.faultReports[0].report;
        // 13 faults give 12 listed and "(1 more fault)". With 41, reading stops at 20, so 12 are
        // listed and at least 8 more are counted. Both give the header's line feed, 11 between
        // entries and one before the count, 13 in all.
        EXPECT_EQ(std::ranges::count(report, '\n'), 13) << report;
        EXPECT_NE(report.find(c.count), std::string::npos) << report;
        EXPECT_TRUE(report.ends_with(c.rest)) << report;
        // The report stays short even though every faulty line is huge, because each quote is cut
        // to the start of its line.
        EXPECT_LT(report.size(), 2000u);
    }
}

TEST_F(MainActionsTest, ConvertWritesTheOtherEditionAndKeepsTheLoadedFile)
{
    const QZByteArray plain = SampleObjectFile();
    const QZByteArray e = SampleObjectFile(true);
    for (const auto& [name, data, eEdition] : {std::tuple{"O.ABC", plain, false}, std::tuple{"eO.ABC", e, true}}) {
        SCOPED_TRACE(name);
        // The flag passed to Convert is the edition of the file being converted, not the edition
        // it is converted to.
        const QZByteArray expected = Convert(data, eEdition);
        // Guards the test, so that writing the loaded bytes unchanged would fail.
        ASSERT_NE(expected, data);
        Load(name, data);
        // Changes the text after the load; the Snapshot taken next shows that Convert leaves even
        // these lines as they are.
        view_.lines.push_back("an edit that Convert must keep");
        const State before = Snapshot();
        view_.saveAnswer = files_.Path(std::string("converted-") + name);
        view_.statuses.clear();
        actions_.btnConvertClick();
        EXPECT_EQ(ReadWholeFile(*view_.saveAnswer), expected);
        EXPECT_EQ(Snapshot(), before);
        // The status quotes the target path and the loaded name, and names the edition the file
        // was converted to.
        EXPECT_EQ(view_.statuses, std::vector<std::string>{"\"" + *view_.saveAnswer + "\" is written: \"" + name +
                                                           "\" converted to the " + (eEdition ? "plain" : "e") +
                                                           " edition."});
    }
}

// Lets no file grow past a few bytes while it lives, so that a save fails
// part-way through writing.
class TinyFileSizeLimit {
public:
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the test
    // process; the old handler is kept so it can be put back.
    TinyFileSizeLimit() : oldHandler_(std::signal(SIGXFSZ, SIG_IGN))
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        struct rlimit tiny = saved_;
        // Only the soft limit changes, to 8 bytes, so any save longer than that fails part-way
        // through writing.
        tiny.rlim_cur = 8;
        ::setrlimit(RLIMIT_FSIZE, &tiny);
    }
    // Restores the limit and then the handler, so files may grow again before the signal is
    // handled again.
    ~TinyFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    // Not copyable, so the saved limit and handler are restored exactly once.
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
    // Three saves, each with more than 8 bytes to write, so each must fail under the limit.
    const std::pair<const char*, std::function<void()>> saves[] = {
        {"text", [&] { actions_.btnSaveAsTextClick(); }},
        {"token", [&] { actions_.btnSaveAsTokenClick(); }},
        {"convert", [&] { actions_.btnConvertClick(); }},
    };
    for (const auto& [name, save] : saves) {
        SCOPED_TRACE(name);
        bool failed = false;
        try {
            // The limit lives only inside the try, so it is lifted before the checks below read
            // files.
            TinyFileSizeLimit limit;
            save();
        } catch (const FileError& error) {
            failed = true;
            EXPECT_NE(std::string(error.what()).find(target), std::string::npos) << error.what();
        }
        EXPECT_TRUE(failed);
        EXPECT_EQ(ReadWholeFile(target), Bytes("old"));
        // Only the loaded file and the untouched target remain, so a failed save left no temporary
        // file beside the target.
        EXPECT_EQ(files_.Names(), (std::vector<std::string>{"O.ABC", "target"}));
        EXPECT_EQ(Snapshot(), before);
    }
}

// Memory running out while a save makes its bytes is a failure of the file
// being saved, named and worded as every other file failure.
TEST_F(MainActionsTest, MemoryRunningOutWhileSavingNamesTheFile)
{
    Load("O.ABC", SampleObjectFile());
    // Marked edited, so the final check shows that a failed save does not mark the text saved.
    view_.Edit({"Author: A", std::string(40, '-'), "END"});
    const std::string target = files_.Write("target", Bytes("old"));
    view_.saveAnswer = target;
    // CurrentLines now throws bad_alloc, and each save below meets it.
    view_.outOfMemory = true;
    for (const auto& save :
         {&MainActions::btnSaveAsTextClick, &MainActions::btnSaveAsTokenClick, &MainActions::btnSaveAsObjectClick}) {
        try {
            (actions_.*save)();
            ADD_FAILURE() << "the save went ahead";
        } catch (const FileError& error) {
            EXPECT_EQ(std::string(error.what()), "Cannot write file \"" + target + "\": out of memory");
        }
        EXPECT_EQ(ReadWholeFile(target), Bytes("old"));
        EXPECT_TRUE(view_.edited) << "the edits are still unsaved";
    }
}

// Each way of discarding the text asks first when it holds unsaved edits,
// and goes ahead only when the user agrees.
TEST_F(MainActionsTest, UnsavedEditsAreDiscardedOnlyWhenTheUserAgrees)
{
    const std::string loaded = files_.Write("O.GAME", SampleObjectFile());
    const std::string next = files_.Write("T.NEXT", SampleTokenFile("NEXT"));
    const LineList edits = {"Author: ME", "typed"};
    // Each gives whether the text was discarded (or, for a close, may be).
    const std::pair<const char*, std::function<bool(MainActions&, FakeView&)>> ways[] = {
        {"close the window or end the program",
         [](MainActions& actions, FakeView&) { return actions.MayDiscardText(); }},
        {"drop a file",
         [&](MainActions& actions, FakeView& view) {
             actions.FormDropFiles({next});
             return view.label == "Current file: T.NEXT";
         }},
        {"Load File",
         [&](MainActions& actions, FakeView& view) {
             view.openAnswer = next;
             actions.btnLoadFileClick();
             return view.label == "Current file: T.NEXT";
         }},
    };
    struct Case {
        bool edited;
        bool agree;
        bool asked;
        bool discarded;
    };
    // Not edited: no question, discarded. Edited and agreed: one question, discarded. Edited and
    // refused: one question, kept.
    const Case cases[] = {{false, false, false, true}, {true, true, true, true}, {true, false, true, false}};
    for (const auto& [way, discard] : ways) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(way) + (c.edited ? ", edited" : ", not edited") +
                         (c.agree ? ", agree" : ", go back"));
            // A fresh view and actions for each case, so questions and edits do not carry over
            // between cases.
            FakeView view;
            MainActions actions(view);
            actions.FormDropFiles({loaded});
            if (c.edited)
                view.Edit(edits);
            view.discardAnswer = c.agree;
            EXPECT_EQ(discard(actions, view), c.discarded);
            EXPECT_EQ(view.discardQuestions, c.asked ? 1 : 0);
            // When the user refuses, the edits, their unsaved state and the loaded path all stay.
            if (!c.discarded) {
                EXPECT_EQ(view.lines, edits);
                EXPECT_TRUE(view.edited);
                EXPECT_EQ(actions.LoadedPath(), loaded);
            }
        }
    }
}

// Only a text that was saved whole since its last edit, or holds nothing,
// is discarded without a question.
TEST_F(MainActionsTest, TheQuestionIsSparedOnlyWhenTheTextWasSavedSinceItsLastEdit)
{
    const std::string target = files_.Path("saved");
    view_.saveAnswer = target;
    auto edit = [&] { view_.Edit({"Author: ME", "typed"}); };
    struct History {
        const char* name;
        std::function<void()> steps;
        bool asked;
    };
    // An emptied text counts as holding nothing, while a converted, cancelled or failed save
    // leaves the edit unsaved.
    const History histories[] = {
        {"loaded only", [] {}, false},
        {"edited, saved as text", [&] { edit(); actions_.btnSaveAsTextClick(); }, false},
        {"edited, saved as a token file", [&] { edit(); actions_.btnSaveAsTokenClick(); }, false},
        {"emptied", [&] { view_.Edit({}); }, false},
        {"edited", edit, true},
        {"saved, then edited again", [&] { edit(); actions_.btnSaveAsTextClick(); view_.Edit({"more"}); }, true},
        {"edited, converted, which saves no text", [&] { edit(); actions_.btnConvertClick(); }, true},
        {"edited, save prompt cancelled",
         [&] {
             edit();
             view_.saveAnswer = std::nullopt;
             actions_.btnSaveAsTextClick();
             view_.saveAnswer = target;
         },
         true},
        {"edited, save failed",
         [&] {
             edit();
             TinyFileSizeLimit limit;
             EXPECT_THROW(actions_.btnSaveAsTokenClick(), FileError);
         },
         true},
    };
    for (const History& history : histories) {
        SCOPED_TRACE(history.name);
        // The load starting each history meets the previous history's unsaved edits, and must be
        // allowed to go ahead.
        view_.discardAnswer = true; // to the last history's question
        Load("O.GAME", SampleObjectFile());
        history.steps();
        // Reset after the history, so only the question from MayDiscardText below is counted.
        view_.discardQuestions = 0;
        view_.discardAnswer = false;
        EXPECT_EQ(actions_.MayDiscardText(), !history.asked);
        EXPECT_EQ(view_.discardQuestions, history.asked ? 1 : 0);
    }
}

} // namespace
