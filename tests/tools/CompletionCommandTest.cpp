// SPDX-License-Identifier: Apache-2.0
// The shell completion scripts that the tool writes from its own tables,
// driven the way the shells call them.
#include <gtest/gtest.h>

#include "ToolRunner.h"
#include "ToolTestSupport.h"
#include "support/ModelFixture.h"
#include "support/TempDir.h"

namespace {

using zrtest::runTool;
using zrtest::ToolRun;

// What completing the last of `words` offers: the words in the order the
// script gives them, joined by spaces; "<files>" for file names.
struct CompletionCase {
    // The words typed after the command name, which wordList() puts in front. The last one is the
    // word under the cursor, and it is empty when nothing of it is typed yet.
    std::vector<std::string> words;
    const char* offered;
};

// A shell word, quoted for both shells.
std::string quoted(const std::string& word) {
    std::string text = "'";
    for (char c : word) {
        // Nothing can be escaped inside single quotes, so a quote in the word closes the string,
        // adds an escaped quote and opens it again: it's becomes 'it'\''s'.
        text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return text + "'";
}

// The whole command line as the elements of a shell array. Both shells keep the command itself as
// the array's first word, so the tool's path goes there.
std::string wordList(const std::vector<std::string>& words) {
    std::string text = quoted(ZRSHARED_TOOL_PATH);
    for (const std::string& word : words) {
        text += " " + quoted(word);
    }
    return text;
}

// Sources the script into bash and calls its function as bash's
// programmable completion does, once per case.
std::vector<std::string> bashOffers(const std::string& script,
                                    const std::vector<CompletionCase>& cases) {
    // The compgen function hides bash's builtin: a request for file names prints the marker, so
    // the result does not hang on the current folder, and other requests go on to the builtin.
    std::string program = "source " + quoted(script) +
                          "\ncompgen() { if [[ $1 == -f ]]; then echo '<files>'; "
                          "else builtin compgen \"$@\"; fi; }\n";
    for (const CompletionCase& c : cases) {
        // bash counts array elements from 0, so the last word's index is the count less one: two
        // elements give COMP_CWORD 1. echo writes a line even when COMPREPLY is empty, so each
        // case gives one line.
        program += "COMP_WORDS=(" + wordList(c.words) +
                   "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _zrshared; "
                   "echo \"${COMPREPLY[*]}\"\n";
    }
    const ToolRun run = runTool({"-c", program}, "", {}, "", ZR_BASH_EXECUTABLE);
    EXPECT_EQ(run.status, 0) << run.err;
    // The exit status is that of the last echo, so an error in an earlier case shows only as text
    // on stderr.
    EXPECT_EQ(run.err, "");
    std::vector<std::string> offers;
    std::istringstream lines(run.out);
    // Empty lines are kept, since dropping one would shift the offers after it to the wrong cases.
    for (std::string line; std::getline(lines, line);) {
        offers.push_back(line);
    }
    return offers;
}

class CompletionCommand : public testing::Test {
  protected:
    CompletionCommand() {
        m_model.setRows(3, "Operation 1");
        m_model.setRows(17, "Operation 2");
    }
    zrtest::ModelFixture m_model;
};

TEST_F(CompletionCommand, BashCompletesCommandsOptionsQuestionsAndStepIDs) {
    const std::string model = m_model.path();
    const std::vector<CompletionCase> cases = {
        {{"st"}, "steps"},
        {{"mat"}, "material materials"},
        {{"materials", "im"}, "import"},
        {{"--model", model, "ro"}, "rows"},
        {{"rows", "--d"}, "--descriptions"},
        {{"blocks", "1", "--u"}, "--up"},
        {{"rows", "--mod"}, "--model"},
        {{"--model", model, "rows", ""}, "3 17"},
        {{"rows", "--model", model, "1"}, "17"},
        {{"import", model, ""}, "3 17"},  // the steps of the model being written
        {{"--model", model, "ask", ""},
         "- material.tag material.id equipment.tag equipment.id 3 17"},
        {{"--model", model, "ask", "3", "getS"}, "getSeries"},
        {{"--model", model, "ask", "3", "getSeries", ""}, ""},
        {{"ask", "material.tag", ""}, ""},
        {{"help", "bl"}, "blocks"},
        {{"help", "materials", "s"}, "set-password"},
        {{"--model", ""}, "<files>"},
        // bash splits "--model=PATH" at the "=".
        {{"--model", "=", model, "rows", ""}, "3 17"},
        {{"--model", "="}, "<files>"},
        {{"import", ""}, "<files>"},
        {{"number", "--width", ""}, ""},
        {{"lint", "--level", ""}, "operation unit-procedure both"},
        {{"lint", "--level", "u"}, "unit-procedure"},
        {{"diagram", "1", "--format", ""}, "dot svg png"},
        {{"where", "--model", model, "3", ""}, ""},
        {{"completion", "--h"}, "--help"},
    };
    const std::vector<std::string> offers = bashOffers(ZR_BASH_COMPLETION, cases);
    ASSERT_EQ(offers.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(testing::PrintToString(cases[i].words));
        EXPECT_EQ(offers[i], cases[i].offered);
    }
}

TEST_F(CompletionCommand, TheBuiltScriptIsWhatTheToolWrites) {
    const ToolRun bash = runTool({"completion", "bash"});
    EXPECT_EQ(bash.status, 0) << bash.err;
    // The file that the bash cases source must be byte for byte what the tool writes now, or those
    // cases would test another script.
    EXPECT_EQ(bash.out, zrtest::readFile(ZR_BASH_COMPLETION));
    EXPECT_NE(bash.out.find("complete -F _zrshared zrshared"), std::string::npos);
    const ToolRun zsh = runTool({"completion", "zsh"});
    EXPECT_EQ(zsh.status, 0) << zsh.err;
    // Searching backwards from position 0 can match only at the start, and zsh looks for the
    // #compdef tag in a completion file's first line.
    EXPECT_EQ(zsh.out.rfind("#compdef zrshared\n", 0), 0u);

    zrtest::expectUsageError(runTool({"completion", "fish"}),
                             "completion: no completion for the shell \"fish\" (bash or zsh)");
}

TEST_F(CompletionCommand, ZshOffersTheSameWords) {
    if (std::string(ZR_ZSH_EXECUTABLE).empty()) {
        GTEST_SKIP() << "no zsh";
    }
    zrtest::TempDir folder;
    const std::string script = folder.file("_zrshared");
    zrtest::writeFile(script, runTool({"completion", "zsh"}).out);
    const std::string model = m_model.path();
    const std::vector<CompletionCase> cases = {
        {{"materials", ""}, "init import set-password"},
        {{"--model", model, "rows", ""}, "3 17"},
        {{"--model", model, "ask", "3", "getSeries", ""}, ""},
        {{"import", ""}, "<files>"},
    };
    // zsh's own compadd filters by what is typed; these stand-ins print
    // what they are given.
    std::string program =
        "compadd() { [[ $1 == -- ]] && shift; print -r -- \"$*\" }\n"
        "_files() { print -r -- '<files>' }\n";
    for (const CompletionCase& c : cases) {
        // zsh counts array elements from 1, so CURRENT is the count itself. The script is sourced
        // again for each case because sourcing it is what runs the completion.
        program +=
            "words=(" + wordList(c.words) + "); CURRENT=${#words}; source " + quoted(script) + "\n";
    }
    // -f keeps zsh from reading the user's startup files, whose functions or output could mix with
    // the test's.
    const ToolRun run = runTool({"-f", "-c", program}, "", {}, "", ZR_ZSH_EXECUTABLE);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              "init import set-password\n"
              "3 17\n"
              "<files>\n")
        << "nothing offered after the question's last argument";
}

}  // namespace
