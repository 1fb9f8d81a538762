// SPDX-License-Identifier: Apache-2.0
// End-to-end tests of lint and of rows --numbers and --lint.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "ToolRunner.h"
#include "ToolTestSupport.h"
#include "support/ModelFixture.h"

namespace {

using zrtest::expectUsageError;
using zrtest::runTool;
using zrtest::ToolRun;

// Step 1 has an error, a warning and a note; step 2 a warning only; step 3
// nothing to say.
class LintCommandTest : public testing::Test {
  protected:
    // Positions count from 1, as the tool prints them, so adding or moving a row here changes the
    // row numbers in findings, fixes and diffs below.
    void SetUp() override {
        // The Start Or at row 4 comes in the middle of the series opened at row 2, which costs
        // operation 1 at row 3 its place and gives the error. The hidden Series at row 7, after
        // the End Parallel, gives the note.
        m_model.setRows(1,
                        "Start Parallel 90, Series, Operation 1, Start Or, Operation 2, "
                        "End Parallel, Series (hidden)");
        // A block with one Series has one branch, which is the warning. The same four rows are
        // written out as kWarnedRecipe, and a test compares the two outputs, so change both
        // together.
        m_model.setRows(2, "Start Parallel 91, Series, Operation 3, End Parallel");
        m_model.setRows(3,
                        "Start Parallel 92, Series, Operation 4, Series, Operation 5, "
                        "End Parallel");
    }

    // Puts the command name in front of the arguments and the fixture's model behind them. An
    // empty list is a valid call: it runs lint with a model but no STEP, which the usage test
    // needs.
    ToolRun lint(std::vector<std::string> args) {
        args.insert(args.begin(), "lint");
        args.insert(args.end(), {"--model", m_model.path()});
        return runTool(args);
    }

    zrtest::ModelFixture m_model;
};

// The whole output is compared, so wording, order and indentation are fixed here. A finding starts
// with step and row: 1:3 is row 3 of step 1. Step 3 prints no finding but still counts in the
// summary's 3 steps. Standard error stays empty even with status 1.
TEST_F(LintCommandTest, PrintsEachFindingAsCompilersDoWithItsVerifiedFixesAndASummary) {
    const ToolRun run = lint({"1", "2", "3"});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(
        run.out,
        "1:3: error: operation 1 is not recorded: the Start Or at row 4 does not end its "
        "series, and opens a new series in its place. A Start Or never ends the series of "
        "the operation before it. Every edit near it that clears it changes the chart: the "
        "block lists leave operation 1 out, and chart.* questions answer as the chart reads "
        "it [item-lost-with-series] (operation level)\n"
        "    fix: insert Series before row 4 (changes-chart): changes the chart: operation 1 "
        "| operation 2: before -> in parallel; the block lists gain operation 1\n"
        "1:7: note: this hidden Series row counts as absent: it neither opens nor ends a "
        "series [hidden-structure-row]\n"
        "    fix: delete the hidden Series at row 7 (keeps-chart): keeps the chart; the block "
        "lists stay as they are\n"
        "2:1: warning: this block has a single branch: nothing in it runs in parallel "
        "[single-branch-block] (operation level)\n"
        "    fix: delete the Start Parallel at row 1, the Series at row 2 and the End "
        "Parallel at row 4 (keeps-chart): keeps the chart; the block lists lose operation 3\n"
        "1 error, 1 warning, 1 note in 3 steps\n");

    // In the hunk header four rows from row 1 become one row from row 1. Removed rows carry their
    // old positions 1, 2 and 4, while the row that stays carries its new one: Operation 3 moves
    // from 3 to 1.
    const ToolRun diffs = lint({"2", "--fixes"});
    EXPECT_NE(diffs.out.find("        @@ -1,4 +1,1 @@\n"
                             "        -1 Start Parallel 91\n"
                             "        -2 Series\n"
                             "         1 Operation 3\n"
                             "        -4 End Parallel\n"),
              std::string::npos)
        << diffs.out;
}

TEST_F(LintCommandTest, ExitStatusTellsWhetherAnErrorOrAWarningWasFound) {
    struct StatusCase {
        std::vector<std::string> args;
        int status;
        const char* summary;
    };
    // A warning is enough for status 1, but a note alone is not. Step 1 shows it: at
    // unit-procedure level its operation-level error drops out, the note remains and the status is
    // 0. The level is also accepted with a capital letter.
    const StatusCase cases[] = {
        {{"3"}, 0, "0 errors, 0 warnings, 0 notes in 1 step\n"},
        {{"2"}, 1, "0 errors, 1 warning, 0 notes in 1 step\n"},
        {{"--all"}, 1, "1 error, 1 warning, 1 note in 3 steps\n"},
        {{"1", "--level", "unit-procedure"}, 0, "0 errors, 0 warnings, 1 note in 1 step\n"},
        {{"1", "--level", "Operation"}, 1, "1 error, 0 warnings, 1 note in 1 step\n"},
    };
    for (const StatusCase& one : cases) {
        SCOPED_TRACE(one.args.front() + (one.args.size() > 1 ? " " + one.args.back() : ""));
        const ToolRun run = lint(one.args);
        EXPECT_EQ(run.status, one.status) << run.err;
        // The output ends with a newline at size - 1, so the search starts one before it and finds
        // the end of the line above the summary. When the summary is the sole line, as for step 3,
        // there is no such newline and the text is taken from 0.
        const size_t last = run.out.rfind('\n', run.out.size() - 2);
        EXPECT_EQ(run.out.substr(last == std::string::npos ? 0 : last + 1), one.summary);
    }
}

TEST_F(LintCommandTest, JsonHoldsEveryFindingWithItsStep) {
    const ToolRun run = lint({"1", "2", "--json"});
    EXPECT_EQ(run.status, 1) << run.err;
    const nlohmann::json document = nlohmann::json::parse(run.out);
    EXPECT_EQ(document["level"], "both");
    EXPECT_EQ(document["steps"], nlohmann::json::parse("[1, 2]"));
    EXPECT_EQ(document["summary"], nlohmann::json::parse(R"({"errors":1,"warnings":1,"notes":1})"));
    // Must stop the test on a wrong count, as index 2 is read next and reading past the end of a
    // const JSON array is undefined. Step 1 gives findings 0 and 1, step 2 gives finding 2.
    ASSERT_EQ(document["findings"].size(), 3u);
    // Parsed objects are compared, so the order of keys does not matter, but an added or missing
    // key fails the test. Row 3 is kept and so is absent from the changes; rows without an ID show
    // -1.
    EXPECT_EQ(document["findings"][2], nlohmann::json::parse(R"({"step": 2, "row": 1, "endRow": 4,
                  "type": "Start Parallel", "id": 91, "code": "single-branch-block",
                  "severity": "warning", "level": "operation",
                  "message": "this block has a single branch: nothing in it runs in parallel",
                  "hint": "delete the Start Parallel at row 1, the Series at row 2 and the End Parallel at row 4",
                  "fixes": [{"summary": "delete the Start Parallel at row 1, the Series at row 2 and the End Parallel at row 4",
                    "kind": "keeps-chart",
                    "consequence": "keeps the chart; the block lists lose operation 3",
                    "diff": "@@ -1,4 +1,1 @@\n-1 Start Parallel 91\n-2 Series\n 1 Operation 3\n-4 End Parallel\n",
                    "changes": [
                      {"op": "remove", "row": 1, "type": "Start Parallel", "id": 91, "hidden": false},
                      {"op": "remove", "row": 2, "type": "Series", "id": -1, "hidden": false},
                      {"op": "remove", "row": 4, "type": "End Parallel", "id": -1, "hidden": false}],
                    "chartChanges": [], "chartChangeCount": 0,
                    "listsGain": [], "listsLose": ["operation 3"]}]})"));
}

TEST_F(LintCommandTest, RefusesWrongUsageAndStepsTheModelDoesNotHold) {
    expectUsageError(lint({}), "zrshared: lint: give one or more STEP IDs, or --all");
    expectUsageError(lint({"1", "--all"}), "zrshared: lint: give STEP IDs or --all, not both");
    expectUsageError(lint({"1", "7"}),
                     "zrshared: lint: the model store " + m_model.path() + " holds no step 7");
    expectUsageError(lint({"x"}), "STEP \"x\" is not a whole number");
    expectUsageError(lint({"1", "--level", "up"}), "--level");
    expectUsageError(runTool({"lint", "1", "--model", m_model.folder().file("none.zrmodel")}),
                     "cannot read the model store");
}

// Step 2's rows as a file, with a name line, a comment and a blank line, so
// that the file's line numbers differ from the rows' positions.
const char* const kWarnedRecipe =
    "# step Charge\n"
    "Start Parallel 91: Charge\n"
    "\n"
    "  # the one branch\n"
    "  Series\n"
    "    Operation 3\n"
    "End Parallel\n";

TEST_F(LintCommandTest, RecipeFilesAreLintedWithTheirOwnLineNumbers) {
    const std::string file = m_model.folder().file("warned.txt");
    zrtest::writeFile(file, kWarnedRecipe);
    const std::string finding =
        ":2: warning: this block has a single branch: nothing in it runs in parallel "
        "[single-branch-block] (operation level)\n";
    // The input column feeds standard input, which a dash reads. In the last two cases step 3 or
    // the plain operation has no finding, so the first line comes from the file though it is named
    // second, and the summary counts both sources.
    const struct {
        std::vector<std::string> args;
        std::string input;
        std::string firstLine;
        std::string summary;
    } cases[] = {
        {{"lint", file}, "", file + finding, "0 errors, 1 warning, 0 notes in 1 file\n"},
        {{"lint", "-"},
         kWarnedRecipe,
         "standard input" + finding,
         "0 errors, 1 warning, 0 notes in 1 file\n"},
        {{"lint", "3", file, "--model", m_model.path()},
         "",
         file + finding,
         "0 errors, 1 warning, 0 notes in 1 step and 1 file\n"},
        {{"lint", "-", file},
         "Operation 1\n",
         file + finding,
         "0 errors, 1 warning, 0 notes in 2 files\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ToolRun run = runTool(c.args, c.input);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1), c.firstLine);
        EXPECT_NE(run.out.find("\n    fix: delete the Start Parallel at row 1"), std::string::npos)
            << "fixes are offered as for a stored step";
        EXPECT_EQ(run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1), c.summary);
    }
    // The findings and fixes are those of the same rows stored.
    const auto findings = [](const std::string& out) {
        // Cuts away what has to differ, the place in front and the counts behind. Without a
        // warning in the output substr throws, which fails the test.
        const size_t first = out.find(": warning");
        return out.substr(first, out.rfind("\n0 errors") - first);
    };
    EXPECT_EQ(findings(runTool({"lint", file}).out), findings(lint({"2"}).out));
    const ToolRun clean = runTool({"lint", "-"}, "Operation 1\n");
    EXPECT_EQ(clean.status, 0) << clean.err;
    EXPECT_EQ(clean.out, "0 errors, 0 warnings, 0 notes in 1 file\n");
}

TEST_F(LintCommandTest, RecipeFilesInJsonNameTheFileAndTheLine) {
    const ToolRun run = runTool({"lint", "-", "--json"}, kWarnedRecipe);
    EXPECT_EQ(run.status, 1) << run.err;
    const nlohmann::json document = nlohmann::json::parse(run.out);
    EXPECT_EQ(document["files"], nlohmann::json::array({"standard input"}));
    EXPECT_EQ(document["steps"], nlohmann::json::array());
    ASSERT_EQ(document["findings"].size(), 1u);
    const nlohmann::json& finding = document["findings"][0];
    EXPECT_EQ(finding["file"], "standard input");
    EXPECT_EQ(finding["line"], 2);
    EXPECT_EQ(finding["row"], 1);
    EXPECT_EQ(finding["endLine"], 7);
    EXPECT_EQ(finding["code"], "single-branch-block");
    // The open quote makes this match both the file and the files key, so a report on steps must
    // have neither.
    EXPECT_EQ(lint({"2", "--json"}).out.find("\"file"), std::string::npos);
}

TEST_F(LintCommandTest, AFileThatIsNotARecipeIsRefusedBeforeAnythingIsPrinted) {
    const std::string bad = m_model.folder().file("bad.txt");
    zrtest::writeFile(bad, "Operation 1\nOperaton 2\n");
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"lint", "1", bad, "--model", m_model.path()},
         "zrshared: lint: " + bad + ":2: \"Operaton\" is not a row type"},
        {{"lint", m_model.folder().file("none.txt")},
         "cannot open " + m_model.folder().file("none.txt")},
        {{"lint", "no-such-recipe.txt"},
         "cannot open no-such-recipe.txt: No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        expectUsageError(runTool(c.args), c.error);
    }
    // Import adds these words to its message for a bad line; lint's must come without them.
    EXPECT_EQ(runTool({"lint", bad}).err.find("nothing was written"), std::string::npos);
}

TEST_F(LintCommandTest, RowsShowPositionsAndTheFindingsThatNameThem) {
    const ToolRun numbered = runTool({"rows", "1", "--numbers", "--model", m_model.path()});
    EXPECT_EQ(numbered.status, 0) << numbered.err;
    EXPECT_EQ(numbered.out,
              "1 Start Parallel 90\n"
              "2   Series\n"
              "3     Operation 1\n"
              "4     Start Or\n"
              "5         Operation 2\n"
              "6 End Parallel\n"
              "7 Series (hidden)\n");
    const ToolRun marked = runTool({"rows", "1", "--lint", "--model", m_model.path()});
    EXPECT_EQ(marked.status, 0) << marked.err;
    // The letter column holds E for an error and N for a note, and is blank on other rows. With an
    // error marked the status is still 0, unlike that of lint.
    EXPECT_EQ(marked.out,
              "1   Start Parallel 90\n"
              "2     Series\n"
              "3 E     Operation 1  [item-lost-with-series]\n"
              "4       Start Or\n"
              "5           Operation 2\n"
              "6   End Parallel\n"
              "7 N Series (hidden)  [hidden-structure-row]\n");
    // Finds a position column if there is one: without it the text has a 1 only at the end of
    // Operation 1, before the newline and not before a blank.
    const ToolRun plain = runTool({"rows", "1", "--model", m_model.path()});
    EXPECT_EQ(plain.out.find("1 "), std::string::npos) << "plain rows stay as they are";
}

TEST_F(LintCommandTest, NumbersLineUpPastNineRows) {
    m_model.setRows(4,
                    "Series, Series, Series, Series, Series, Series, Series, Series, Series, "
                    "Start Or");
    const ToolRun run = runTool({"rows", "4", "--lint", "--model", m_model.path()});
    // Twelve characters are the whole first line: position padded to two, a blank, the empty
    // letter column, a blank, the six of Series and the newline.
    EXPECT_EQ(run.out.substr(0, 12), " 1   Series\n");
    EXPECT_NE(run.out.find("\n 9   Series\n10 W Start Or  [or-outside-parallel]\n"),
              std::string::npos)
        << run.out;
}

}  // namespace
