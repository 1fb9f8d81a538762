// SPDX-License-Identifier: Apache-2.0
// End-to-end tests of diff: what changed in a step's structure between two
// model stores.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>

#include "ToolRunner.h"
#include "ToolTestSupport.h"
#include "support/ModelFixture.h"

namespace {

using zrtest::runTool;
using zrtest::ToolRun;

// Step 1 before and after a "Series" row is added between operations 1 and 2;
// step 2 the same in both; step 3 only before; step 4 loses its "End
// Parallel".
class DiffCommand : public testing::Test {
  protected:
    // Step 1 has eight rows before and nine after. Operations 1 and 2 share a branch in the first
    // store, so they run in turn; the added "Series" puts each in a branch of its own and makes
    // them parallel.
    DiffCommand() {
        m_before.setRows(1,
                         "Start Parallel 100, Series, Operation 1, Operation 2, Series, "
                         "Operation 3, End Parallel, Operation 4");
        m_after.setRows(1,
                        "Start Parallel 100, Series, Operation 1, Series, Operation 2, "
                        "Series, Operation 3, End Parallel, Operation 4");
        m_before.setRows(2, "Operation 7");
        m_after.setRows(2, "Operation 7");
        m_before.setRows(3, "Operation 8");
        m_before.setRows(4,
                         "Start Parallel 200, Series, Operation 9, Series, Operation 10, "
                         "End Parallel");
        m_after.setRows(4, "Start Parallel 200, Series, Operation 9, Series, Operation 10");
    }

    zrtest::ModelFixture m_before;
    zrtest::ModelFixture m_after;
};

TEST_F(DiffCommand, ShowsRowsBlocksPairsAndFindingsThatChanged) {
    const ToolRun run = runTool({"diff", m_before.path(), m_after.path(), "1"});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string from = m_before.path();
    const std::string to = m_after.path();
    // Three rows of context stand on each side of the added row, hence six rows from the first
    // store and seven from the second in the @@ line. Unchanged rows carry the second store's
    // numbers: operation 2 is row 4 before and row 5 after. Operations 1 and 3, and 2 and 3, are
    // parallel in both stores, so only the pair of 1 and 2 is listed.
    EXPECT_EQ(run.out,
              "step 1\n"
              "--- " +
                  from +
                  "\n"
                  "+++ " +
                  to +
                  "\n"
                  "@@ -1,6 +1,7 @@\n"
                  " 1 Start Parallel 100\n"
                  " 2   Series\n"
                  " 3     Operation 1\n"
                  "+4   Series\n"
                  " 5     Operation 2\n"
                  " 6   Series\n"
                  " 7     Operation 3\n"
                  "operation-level blocks:\n"
                  "- {[1, 2], [3]}\n"
                  "+ {[1], [2], [3]}\n"
                  "parallel pairs of the chart:\n"
                  "+ operation 1 | operation 2\n"
                  "steps that differ: 1 of 1\n");
}

TEST_F(DiffCommand, ALostEndParallelShowsItsBlockAndTheNewFinding) {
    const ToolRun run = runTool({"diff", m_before.path(), m_after.path(), "4"});
    EXPECT_EQ(run.status, 1) << run.err;
    const std::string out = run.out;
    // The lost row is the step's sixth. The finding points at 4:1, step 4 and row 1, where the
    // block that is no longer closed starts. Only fragments are compared, so the wording of the
    // finding between its place and its rule name is left open.
    for (const char* fragment : {"-6 End Parallel\n", "operation-level blocks:\n- {[9], [10]}\n",
                                 "lint findings:\n+ 4:1: error: ", "[unclosed-block]\n"}) {
        SCOPED_TRACE(fragment);
        EXPECT_NE(out.find(fragment), std::string::npos) << out;
    }
    EXPECT_EQ(out.find("parallel pairs"), std::string::npos)
        << "the chart closes the block at the end: its pairs stay\n"
        << out;
}

TEST_F(DiffCommand, ExitsWithZeroWhenTheSameAndComparesEveryStepOfEither) {
    const ToolRun same = runTool({"diff", m_before.path(), m_before.path()});
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(same.out, "steps that differ: 0 of 4\n");

    // With no steps named, the steps of both stores are taken together: 1, 2, 3 and 4, of which 1,
    // 3 and 4 differ.
    const ToolRun all = runTool({"diff", m_before.path(), m_after.path()});
    EXPECT_EQ(all.status, 1) << all.err;
    EXPECT_NE(all.out.find("step 3\n"), std::string::npos) << "a step the second model lacks";
    EXPECT_NE(all.out.find("-1 Operation 8\n"), std::string::npos) << all.out;
    EXPECT_EQ(all.out.find("step 2\n"), std::string::npos) << "no word on a step that is the same";
    EXPECT_EQ(all.out.substr(all.out.rfind("steps that")), "steps that differ: 3 of 4\n");

    const ToolRun against =
        runTool({"--model", m_after.path(), "diff", "--against", m_before.path(), "2"});
    EXPECT_EQ(against.status, 0) << against.err;
    EXPECT_EQ(against.out, "steps that differ: 0 of 1\n");
    // With --against, that store is the old side and the --model store the new one. Here the old
    // side is m_after, so the "Series" at its row 4 shows as removed, the reverse of the first
    // test.
    const ToolRun reverse =
        runTool({"diff", "--model", m_before.path(), "--against", m_after.path(), "1"});
    EXPECT_EQ(reverse.status, 1);
    EXPECT_NE(reverse.out.find("-4   Series\n"), std::string::npos) << reverse.out;
}

TEST_F(DiffCommand, JsonHoldsEachStepsChanges) {
    const ToolRun run = runTool({"diff", "--json", m_before.path(), m_after.path(), "1", "2"});
    EXPECT_EQ(run.status, 1) << run.err;
    const nlohmann::json document = nlohmann::json::parse(run.out);
    EXPECT_EQ(document["schema"], 1);
    EXPECT_EQ(document["same"], false);
    ASSERT_EQ(document["steps"].size(), 2u);
    const nlohmann::json& first = document["steps"][0];
    EXPECT_EQ(first["step"], 1);
    EXPECT_EQ(first["same"], false);
    EXPECT_EQ(first["rows"][0]["lines"][3],
              nlohmann::json::parse(R"({"op": "+", "row": 4, "text": "  Series"})"));
    EXPECT_EQ(first["operationBlocks"]["gone"], nlohmann::json::parse(R"(["{[1, 2], [3]}"])"));
    EXPECT_EQ(first["parallelPairs"]["lost"], nlohmann::json::array());
    // JSON lists a named step that is the same, with empty changes, where the text output says
    // nothing of it.
    EXPECT_EQ(document["steps"][1]["same"], true);
    EXPECT_EQ(document["steps"][1]["rows"], nlohmann::json::array());
}

TEST_F(DiffCommand, ListsAtMostMaxPairsOfEachSideThenTheCountOfTheRest) {
    // Three operations in one branch and two in the other make 3 x 2 = 6 parallel pairs; in the
    // second store the five run in turn and all six are lost. The step is added here because one
    // more step in the constructor would change the "of 4" that another test expects.
    m_before.setRows(5,
                     "Start Parallel 300, Series, Operation 1, Operation 2, Operation 3, "
                     "Series, Operation 4, Operation 5, End Parallel");
    m_after.setRows(5, "Operation 1, Operation 2, Operation 3, Operation 4, Operation 5");
    // The options and the lines that must follow the title: a limit of 2 shows two pairs and
    // counts the other 6 - 2 = 4, and a limit of 0 leaves just the count.
    const struct {
        std::vector<std::string> options;
        const char* pairs;
    } limits[] = {
        {{},
         "- operation 1 | operation 4\n- operation 1 | operation 5\n- operation 2 | operation "
         "4\n- operation 2 | operation 5\n- operation 3 | operation 4\n- operation 3 | "
         "operation 5\n"},
        {{"--max-pairs", "2"},
         "- operation 1 | operation 4\n- operation 1 | operation 5\n- ... and 4 more\n"},
        {{"--max-pairs", "0"}, "- ... and 6 more\n"},
    };
    for (const auto& limit : limits) {
        SCOPED_TRACE(limit.pairs);
        std::vector<std::string> words = {"diff", m_before.path(), m_after.path(), "5"};
        words.insert(words.end(), limit.options.begin(), limit.options.end());
        const ToolRun run = runTool(words);
        EXPECT_EQ(run.status, 1) << run.err;
        const std::string title = "parallel pairs of the chart:\n";
        const std::size_t at = run.out.find(title);
        ASSERT_NE(at, std::string::npos) << run.out;
        EXPECT_EQ(run.out.substr(at + title.size(), std::strlen(limit.pairs)), limit.pairs);
    }

    const ToolRun json =
        runTool({"diff", "--json", "--max-pairs", "2", m_before.path(), m_after.path(), "5"});
    const nlohmann::json pairs = nlohmann::json::parse(json.out)["steps"][0]["parallelPairs"];
    // Comparing the whole object also checks that a side with nothing cut off has no count key of
    // its own.
    EXPECT_EQ(pairs, nlohmann::json::parse(R"({"lost": ["operation 1 | operation 4",
        "operation 1 | operation 5"], "lostMore": 4, "gained": []})"));
    zrtest::expectUsageError(
        runTool({"diff", "--max-pairs", "-1", m_before.path(), m_after.path(), "5"}),
        "--max-pairs");
}

TEST_F(DiffCommand, WrongUsageAndUnreadableStoresAreErrors) {
    zrtest::expectUsageError(runTool({"diff", m_before.path()}),
                             "diff: give MODEL_A MODEL_B [STEP...], or --against MODEL [STEP...]");
    zrtest::expectUsageError(runTool({"diff", m_before.path(), m_after.path(), "x"}),
                             "STEP \"x\" is not a whole number");
    // Nothing is written at this path, so the second store cannot be opened and the error has to
    // name it.
    const std::string missing = m_before.folder().file("missing.db");
    zrtest::expectUsageError(runTool({"diff", m_before.path(), missing}), missing);
}

}  // namespace
