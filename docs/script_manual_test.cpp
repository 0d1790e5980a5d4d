// The script language's manual page lists what the compiler reads, no more
// and no less, its examples and scripts compile, and it answers the
// questions the compiler points to.

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/file_io.h"
#include "common/line_list.h"
#include "compiler/compile.h"
#include "compiler/statements.h"
#include "decompiler/decompile.h"
#include "decompiler/patterns.h"
#include "testing/compiled_text.h"

namespace {

const std::filesystem::path DOCS = QUORBLE_DOCS;

LineList Lines(const std::filesystem::path& path)
{
    const QZByteArray bytes = ReadWholeFile(path.string());
    return SplitLines(std::string(bytes.begin(), bytes.end()));
}

// The lines of the page's section of that heading.
LineList Section(const LineList& page, const std::string& heading)
{
    const auto begin = std::ranges::find(page, "# " + heading);
    const auto end = std::find_if(begin + (begin != page.end()), page.end(),
                                  [](const std::string& line) { return line.starts_with("# "); });
    return LineList(begin, end);
}

// Every text a shape of the page stands for: "[NOT ]" is there or not, and
// "{A|B}" is one of A and B.
std::vector<std::string> Expanded(const std::string& shape)
{
    const std::size_t open = shape.find_first_of("[{");
    if (open == std::string::npos)
        return {shape};
    const std::size_t close = shape.find(shape[open] == '[' ? ']' : '}', open);
    const std::string inside = shape.substr(open + 1, close - open - 1);
    std::vector<std::string> choices;
    if (shape[open] == '[')
        choices = {"", inside};
    else
        for (std::size_t from = 0; from <= inside.size();) {
            const std::size_t bar = std::min(inside.find('|', from), inside.size());
            choices.push_back(inside.substr(from, bar - from));
            from = bar + 1;
        }
    std::vector<std::string> texts;
    for (const std::string& choice : choices)
        for (std::string rest : Expanded(shape.substr(close + 1)))
            texts.push_back(shape.substr(0, open) + choice + rest);
    return texts;
}

TEST(ScriptManual, ListsEveryStatementTheCompilerReadsAndNoOther)
{
    std::multiset<std::string> listed;
    for (const std::string& line : Section(Lines(DOCS / "quorble-script.5.scd"), "STATEMENTS")) {
        // A term line: "*SHAPE*", or two of them, "*A*, *B*".
        if (!line.starts_with("*"))
            continue;
        for (std::size_t from = 0; from < line.size();) {
            const std::size_t end = line.find('*', from + 1);
            for (const std::string& text : Expanded(line.substr(from + 1, end - from - 1)))
                listed.insert(text);
            from = line.find('*', end + 1);
            from = from == std::string::npos ? line.size() : from;
        }
    }
    const std::vector<std::string> shapes = StatementShapes(ScriptForm::Tidied);
    EXPECT_EQ(listed, std::multiset<std::string>(shapes.begin(), shapes.end()));
}

TEST(ScriptManual, ListsEveryFlagName)
{
    const LineList flags = Section(Lines(DOCS / "quorble-script.5.scd"), "FLAGS");
    std::string text;
    for (const std::string& line : flags)
        text += " " + line + " ";
    for (const std::string_view name : FLAGNAMES)
        EXPECT_NE(text.find(" " + std::string(name) + " "), std::string::npos) << name;
    for (int n = 0; n < 8; ++n)
        EXPECT_NE(text.find(" UserFlag" + std::to_string(n)), std::string::npos) << n;
}

// Each example compiles without a word, and the file it gives is the one its
// full decoded text gives; the page names each.
TEST(ScriptManual, ItsExamplesCompile)
{
    const LineList page = Lines(DOCS / "quorble-script.5.scd");
    std::size_t examples = 0;
    for (const auto& entry : std::filesystem::directory_iterator(DOCS / "examples")) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        ++examples;
        EXPECT_NE(std::ranges::find(page, "_" + name + "_"), page.end()) << "the page does not name it";
        const LineList text = Lines(entry.path());
        const CompileResult result = CompileScript(text, name.starts_with("eO."));
        EXPECT_EQ(result.errors, std::vector<CompileError>());
        EXPECT_EQ(result.warnings, std::vector<CompileError>());
        const LineList decoded = Decompile(result.file, name.starts_with("eO."), true);
        EXPECT_EQ(CompileScript(decoded, name.starts_with("eO.")).file, result.file);
    }
    EXPECT_GE(examples, 3u);
}

// The page's scripts: each block between lines of "```" that opens with an
// author line, the SYNOPSIS's outline aside.
std::vector<LineList> Scripts(const LineList& page)
{
    std::vector<LineList> scripts;
    bool synopsis = false;
    for (auto line = page.begin(); line != page.end(); ++line) {
        if (line->starts_with("# "))
            synopsis = *line == "# SYNOPSIS";
        if (*line != "```")
            continue;
        const auto close = std::find(line + 1, page.end(), "```");
        if (!synopsis && line + 1 != close && line[1].starts_with("Author: "))
            scripts.emplace_back(line + 1, close);
        line = close == page.end() ? close - 1 : close;
    }
    return scripts;
}

// Every script the page shows compiles without a word.
TEST(ScriptManual, ItsScriptsCompile)
{
    const std::vector<LineList> scripts = Scripts(Lines(DOCS / "quorble-script.5.scd"));
    for (const LineList& script : scripts) {
        SCOPED_TRACE(JoinLines(script));
        const CompileResult result = CompileScript(script, false);
        EXPECT_EQ(result.errors, std::vector<CompileError>());
        EXPECT_EQ(result.warnings, std::vector<CompileError>());
    }
    EXPECT_GE(scripts.size(), 2u);
}

// A word that no statement answers is pointed to the page's question of it,
// which the page has.
TEST(ScriptManual, AnswersTheQuestionsTheCompilerPointsTo)
{
    const LineList questions = Section(Lines(DOCS / "quorble-script.5.scd"), "COMMON QUESTIONS");
    for (const char* word : {"KILL", "COUNT", "WAIT"}) {
        SCOPED_TRACE(word);
        const std::string fault = ReadStatement(word, ScriptForm::Tidied).fault;
        constexpr std::string_view SEE = "see \"";
        const std::size_t see = fault.find(SEE);
        ASSERT_NE(see, std::string::npos) << fault;
        const std::size_t begin = see + SEE.size();
        const std::string question = fault.substr(begin, fault.find('"', begin) - begin);
        EXPECT_NE(std::ranges::find(questions, "## " + question), questions.end()) << question;
    }
}

} // namespace
