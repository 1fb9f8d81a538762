// SPDX-License-Identifier: Apache-2.0
// End-to-end tests of fix: what it applies, prints and writes, and when it
// refuses.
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

// Step 1: an unclosed block, which one keeps-chart fix closes; step 2: an
// operation that only a changes-chart fix records, and a hidden row (a
// note); step 3: nothing to fix.
class FixCommandTest : public testing::Test {
  protected:
    // The row numbers in the tests count these lists from 1. In step 1, operation 2 is row 5 and
    // no End Parallel follows it. In step 2 the inner block ends at row 9, operation 6 comes
    // straight after it at row 10, and the hidden Series is row 14.
    void SetUp() override {
        m_model.setRows(1, "Start Parallel, Series, Operation 1, Series, Operation 2");
        m_model.setRows(2,
                        "Start Parallel 91, Series, Operation 3, Start Parallel, Series, "
                        "Operation 4, Series, Operation 5, End Parallel, Operation 6, Series, "
                        "Operation 7, End Parallel, Series (hidden)");
        m_model.setRows(3,
                        "Start Parallel, Series, Operation 8, Series, Operation 9, End Parallel");
    }

    // Puts the command first and --model last, so a test gives just the steps and options that go
    // between them.
    ToolRun fix(std::vector<std::string> args) {
        args.insert(args.begin(), "fix");
        args.insert(args.end(), {"--model", m_model.path()});
        return runTool(args);
    }

    // Reads the step back through a separate rows command, so that a test can compare what the
    // store holds before and after a fix.
    std::string rowsOf(const std::string& step) {
        return runTool({"rows", step, "--model", m_model.path()}).out;
    }

    zrtest::ModelFixture m_model;
};

TEST_F(FixCommandTest, AppliesTheFixesThatKeepTheChartAndWritesThem) {
    const std::string before = rowsOf("1");
    // The dry run has to come before the real one, which closes the block and leaves nothing to
    // show. The hunk header follows from the rows: the three shown start at row 3, and the added
    // End Parallel makes them four.
    const ToolRun dry = fix({"1", "--dry-run"});
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_EQ(dry.out,
              "--- step 1 as stored\n"
              "+++ step 1 fixed\n"
              "@@ -3,3 +3,4 @@\n"
              " 3     Operation 1\n"
              " 4   Series\n"
              " 5     Operation 2\n"
              "+6 End Parallel\n"
              "fixed 1:1 [unclosed-block]: insert End Parallel after row 5 (keeps-chart): keeps "
              "the chart; the block lists gain operation 1 and operation 2\n"
              "0 errors, 0 warnings, 0 notes left in 1 step (dry run: nothing written)\n");
    EXPECT_EQ(rowsOf("1"), before) << "a dry run writes nothing";

    // The same fix without --dry-run. The checks after it rely on the store now holding the
    // closing row.
    const ToolRun run = fix({"1"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("step 1: 1 fix written to " + m_model.path() + "\n"), std::string::npos)
        << run.out;
    EXPECT_EQ(runTool({"fix", "1", "-q", "--model", m_model.path()}).out,
              "0 errors, 0 warnings, 0 notes left in 1 step\n");
    const ToolRun lint = runTool({"lint", "1", "--model", m_model.path()});
    EXPECT_EQ(lint.status, 0) << lint.out;
    EXPECT_EQ(fix({"1"}).out, "0 errors, 0 warnings, 0 notes left in 1 step\n")
        << "a step with nothing to fix stays as it is";
}

TEST_F(FixCommandTest, LeavesChartChangesAndNotesUnlessAsked) {
    const std::string before = rowsOf("2");
    // Without options neither the changes-chart fix nor the one for the note is applied, so the
    // rows must equal those read before, and the error at row 10 makes the status 1.
    const ToolRun kept = fix({"2"});
    EXPECT_EQ(kept.status, 1) << "an error is left: " << kept.out;
    EXPECT_EQ(rowsOf("2"), before);
    EXPECT_NE(kept.out.find("2:10: error: operation 6 is not recorded"), std::string::npos)
        << kept.out;

    // --code narrows the run to one kind of finding, and --allow-chart-changes lets its fix
    // through. Both runs from here on are dry, so step 2 stays as SetUp stored it.
    const ToolRun changing =
        fix({"2", "--dry-run", "--allow-chart-changes", "--code", "item-outside-series"});
    EXPECT_NE(changing.out.find("fixed 2:10 [item-outside-series]: insert Series before row 10 "
                                "(changes-chart)"),
              std::string::npos)
        << changing.out;
    // The inserted Series opens another branch of block 91, so operation 6 no longer follows
    // operation 4, which lies in the branch before it.
    EXPECT_NE(changing.out.find("    changes: operation 4 | operation 6: before -> in parallel\n"),
              std::string::npos)
        << changing.out;

    // Naming the code of the note is enough here: deleting the hidden row keeps the chart, so
    // --allow-chart-changes is not needed.
    const ToolRun note = fix({"2", "--dry-run", "--code", "hidden-structure-row"});
    EXPECT_NE(note.out.find("fixed 2:14 [hidden-structure-row]: delete the hidden Series at row 14 "
                            "(keeps-chart)"),
              std::string::npos)
        << note.out;
}

TEST_F(FixCommandTest, JsonGivesTheFixesAndTheRowsAfter) {
    const ToolRun run = fix({"1", "3", "--dry-run", "--json"});
    EXPECT_EQ(run.status, 0) << run.err;
    const nlohmann::json document = nlohmann::json::parse(run.out);
    EXPECT_EQ(document["dryRun"], true);
    // Has to be an ASSERT: the lines below index into the array, and nlohmann::json does not check
    // the bounds on a const document.
    ASSERT_EQ(document["steps"].size(), 2u);
    const nlohmann::json& first = document["steps"][0];
    EXPECT_EQ(first["step"], 1);
    ASSERT_EQ(first["applied"].size(), 1u);
    EXPECT_EQ(first["applied"][0]["code"], "unclosed-block");
    EXPECT_EQ(first["applied"][0]["fix"]["kind"], "keeps-chart");
    // Five stored rows and the added one make six, which puts the End Parallel at index 5.
    EXPECT_EQ(first["rows"].size(), 6u);
    EXPECT_EQ(first["rows"][5], nlohmann::json::parse(R"({"type": "End Parallel", "id": -1,
                                                          "hidden": false})"));
    // Step 3 has nothing to fix but still gets its entry, with an empty list.
    EXPECT_EQ(document["steps"][1]["applied"].size(), 0u);
    EXPECT_EQ(document["summary"], nlohmann::json::parse(R"({"errors":0,"warnings":0,"notes":0})"));
}

TEST_F(FixCommandTest, RefusesWhatItCannotDo) {
    expectUsageError(fix({}), "zrshared: fix: give one or more STEP IDs, or --all");
    expectUsageError(fix({"1", "--all"}), "zrshared: fix: give STEP IDs or --all, not both");
    // SetUp stores steps 1 to 3 only.
    expectUsageError(fix({"7"}), "holds no step 7");
    expectUsageError(fix({"1", "--code", "unclosed-blok"}),
                     "zrshared: fix: --code: no finding has the code \"unclosed-blok\"; did you "
                     "mean \"unclosed-block\"? (see docs/lint.md)");
    // Goes through runTool, because fix() would add the --model that this case must lack.
    expectUsageError(runTool({"fix", "1"}),
                     "zrshared: fix: fix writes to a model store file: name one with --model or "
                     "ZRDATAIO_MODEL, or see what it would do with --dry-run");
    // With --dry-run the missing model is accepted, and the tool works on its sample instead.
    const ToolRun sample = runTool({"fix", "--all", "--dry-run"});
    EXPECT_EQ(sample.status, 1) << "the sample keeps errors that no fix clears";
}

}  // namespace
