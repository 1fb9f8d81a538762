// SPDX-License-Identifier: Apache-2.0
// End-to-end tests of help, -V, the suggestions for typos and --quiet.
#include <gtest/gtest.h>

#include "ToolRunner.h"
#include "ToolTestSupport.h"
#include "support/ModelFixture.h"
#include "support/TempDir.h"

namespace {

using zrtest::runTool;
using zrtest::ToolRun;

TEST(HelpCommand, ShowsTheSameTextAsTheHelpOption) {
    // The empty list stands for the tool itself, so it compares "--help" with a bare "help". The
    // last entry is a nested command: "materials import --help" against "help materials import".
    const std::vector<std::vector<std::string>> commands = {
        {}, {"rows"}, {"ask"}, {"help"}, {"materials"}, {"materials", "import"}};
    for (const std::vector<std::string>& command : commands) {
        SCOPED_TRACE(testing::PrintToString(command));
        std::vector<std::string> withOption = command;
        withOption.push_back("--help");
        std::vector<std::string> withHelp = {"help"};
        withHelp.insert(withHelp.end(), command.begin(), command.end());
        const ToolRun expected = runTool(withOption);
        const ToolRun run = runTool(withHelp);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, expected.out);
        // Guards the comparison above, which would also hold if both runs printed the same wrong
        // text or nothing.
        EXPECT_NE(run.out.find("Usage: zrshared"), std::string::npos) << run.out;
    }
    // A nested command may also come as one word.
    EXPECT_EQ(runTool({"help", "materials import"}).out,
              runTool({"materials", "import", "--help"}).out);
    EXPECT_NE(runTool({"--help"}).out.find("help"), std::string::npos) << "listed as a command";
}

TEST(HelpCommand, NamesAnUnknownCommandWithTheNearestOnes) {
    // Each line is the whole of standard error. The first two words are close to a real name and
    // get a suggestion; the last two are not, and the message must end without one.
    const struct {
        std::vector<std::string> args;
        const char* line;
    } cases[] = {
        {{"help", "blcoks"},
         "zrshared: help: unknown command \"blcoks\"; did you mean \"blocks\"?\n"},
        {{"help", "materials", "imprt"},
         "zrshared: help: unknown command \"imprt\" of materials; did you mean \"import\"?\n"},
        {{"help", "rows", "extra"}, "zrshared: help: unknown command \"extra\" of rows\n"},
        {{"help", "zzzzzz"}, "zrshared: help: unknown command \"zzzzzz\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ToolRun run = runTool(c.args);
        // Status 2 with an empty standard output marks a usage error: no help text may be printed
        // for a command that was not found.
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.line);
    }
}

TEST(VersionOption, TheShortFormGivesTheSameLine) {
    const ToolRun shortForm = runTool({"-V"});
    EXPECT_EQ(shortForm.status, 0);
    EXPECT_EQ(shortForm.out, runTool({"--version"}).out);
    // rfind with position 0 matches only at the start of the text, so this is a prefix check that
    // holds for every 1.x version.
    EXPECT_EQ(shortForm.out.rfind("zrshared 1.", 0), 0u) << shortForm.out;
}

TEST(Suggestions, UnknownCommandsAndOptionsGetTheNearestNames) {
    // The lines leave out the leading "zrshared: " and the line break, which the loop adds. "Rows"
    // shows that upper and lower case matter in command names, and "--modl=x" that the message
    // names the option without its value.
    const struct {
        std::vector<std::string> args;
        const char* line;
    } cases[] = {
        {{"stpes"}, "unknown command \"stpes\"; did you mean \"steps\"? (see zrshared --help)"},
        {{"Rows", "1"}, "unknown command \"Rows\"; did you mean \"rows\"? (see zrshared --help)"},
        {{"xyzzy"}, "unknown command \"xyzzy\" (see zrshared --help)"},
        {{"materials", "imprt"},
         "materials: unknown command \"imprt\"; did you mean \"import\"? "
         "(see zrshared materials --help)"},
        {{"blocks", "1", "--upp"},
         "blocks: unknown option \"--upp\"; did you mean \"--up\"? (see zrshared blocks --help)"},
        // After "--" every word is an argument, a known option's name too.
        {{"number", "--", "-1e-320", "--width", "3"},
         "number: \"--width\" after \"--\" is an argument, not an option; give options "
         "before \"--\" (see zrshared number --help)"},
        {{"blocks", "1", "--jsno"},
         "blocks: unknown option \"--jsno\"; did you mean \"--json\"? "
         "(see zrshared blocks --help)"},
        {{"blocks", "1", "--modl=x"},
         "blocks: unknown option \"--modl\"; did you mean \"--model\"? "
         "(see zrshared blocks --help)"},
        {{"blocks", "1", "--zzzzzz"},
         "blocks: unknown option \"--zzzzzz\" (see zrshared blocks --help)"},
        // Every one-letter option is as near as any other: no guess.
        {{"rows", "1", "-o", "x"}, "rows: unknown option \"-o\" (see zrshared rows --help)"},
        {{"diagram", "1", "-x"}, "diagram: unknown option \"-x\" (see zrshared diagram --help)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ToolRun run = runTool(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        // Compares the whole of standard error, so a suggestion where none is expected fails the
        // case too.
        EXPECT_EQ(run.err, std::string("zrshared: ") + c.line + "\n");
    }
}

TEST(Suggestions, UnknownQuestionsAndRowTypesGetTheNearestNames) {
    zrtest::ModelFixture model;
    model.setRows(1, "Start Parallel 100, Series, Operation 1, Series, Operation 2, End Parallel");
    // A question given on the command line fails the whole run, unlike the batch below.
    const ToolRun single = runTool({"--model", model.path(), "ask", "1", "getSerie", "1"});
    zrtest::expectUsageError(single,
                             "ask: unknown question \"getSerie\"; did you mean \"getSeries\"?");
    // With "-" the questions come from standard input, and a bad one is answered by an error line
    // on standard output. The second line is still read after the first fails, so two errors are
    // expected.
    const ToolRun batch =
        runTool({"--model", model.path(), "ask", "-"}, "1 blcks\n1 isUpInParalelBlock 1\n");
    EXPECT_EQ(batch.out,
              "error: unknown question \"blcks\"; did you mean \"blocks\"?\n"
              "error: unknown question \"isUpInParalelBlock\"; did you mean "
              "\"isUpInParallelBlock\"?\n");

    const ToolRun import =
        runTool({"import", model.path(), "1"}, "Start Paralel 5\nSeries\nOperation 1\n");
    zrtest::expectUsageError(import,
                             "standard input:1: \"Start Paralel\" is not a row type; did you mean "
                             "\"Start Parallel\"? (one of: ");
    // The stored block has the number 100 and the refused text has 5, so finding 100 shows that
    // the old rows are still there.
    EXPECT_NE(runTool({"--model", model.path(), "rows", "1"}).out.find("Start Parallel 100"),
              std::string::npos)
        << "nothing was written";
}

TEST(QuietOption, LeavesOutTheNotesButNotTheWorkOrTheAnswers) {
    zrtest::TempDir folder;
    const std::string model = folder.file("quiet.db");
    // The option is tried in several places: after the command, before it as -q, and after a
    // nested command. Joining both outputs lets one comparison show that neither has any text.
    const ToolRun init = runTool({"init", "--quiet", model});
    EXPECT_EQ(init.status, 0) << init.err;
    EXPECT_EQ(init.out + init.err, "");
    const ToolRun import = runTool({"-q", "import", model, "1"}, "Operation 1\nOperation 2\n");
    EXPECT_EQ(import.status, 0) << import.err;
    EXPECT_EQ(import.out + import.err, "");
    // The import said nothing, so this answer is also the proof that it stored its two rows.
    const ToolRun steps = runTool({"--quiet", "steps", "--model", model});
    EXPECT_EQ(steps.out, "step 1: 2 rows\n") << "answers are never left out";

    // The file exists by now, so init refuses it. Errors are not notes: the message must still
    // come out and name the file.
    const ToolRun failed = runTool({"--quiet", "init", model});
    zrtest::expectUsageError(failed, model);

    const std::string materials = folder.file("materials.db");
    const ToolRun materialsInit = runTool({"materials", "init", materials, "--quiet"});
    EXPECT_EQ(materialsInit.status, 0) << materialsInit.err;
    EXPECT_EQ(materialsInit.out + materialsInit.err, "");
}

TEST(QuietOption, ShowsNoProgressOnATerminal) {
    if (std::string(ZR_SCRIPT_EXECUTABLE).empty()) {
        GTEST_SKIP() << "no script program to give the tool a terminal";
    }
    zrtest::ModelFixture model;
    zrtest::TempDir folder;
    const std::string recipe = folder.file("recipe.txt");
    std::string rows;
    // Makes a long import, whose row count is checked again at the end to show that the silent run
    // did its work.
    for (int i = 0; i < 20000; ++i) {
        rows += "Operation " + std::to_string(i) + "\n";
    }
    zrtest::writeFile(recipe, rows);
    // The command goes through a shell, so the model and recipe paths are quoted to keep any
    // spaces in them.
    const std::string command = std::string(ZRSHARED_TOOL_PATH) + " import --quiet '" +
                                model.path() + "' 2 '" + recipe + "'";
    // Runs script in place of the tool: -c gives it the command to run on a terminal, -e passes on
    // the command's exit status and -q drops script's own messages. Its log goes to /dev/null. The
    // terminal carries both standard output and standard error, so an empty run.out covers both.
    const ToolRun run = runTool({"-qec", command, "/dev/null"}, "", {}, "", ZR_SCRIPT_EXECUTABLE);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(runTool({"--model", model.path(), "steps"}).out, "step 2: 20000 rows\n");
}

}  // namespace
