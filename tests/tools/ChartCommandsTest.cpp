// End-to-end tests of the chart's commands: the chart questions of ask.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ToolRunner.h"
#include "ToolTestSupport.h"
#include "support/ModelFixture.h"

namespace {

using zrtest::runTool;
using zrtest::ToolRun;

// Step 1: an operation written after a nested block, which the row rules
// drop. Step 2: an Or block inside a parallel block, unit procedures beside
// each other. Step 3: no rows.
class ChartCommands : public testing::Test {
  protected:
    ChartCommands() {
        m_model.setRows(1,
                        "Start Parallel 100, Series, Operation 1, Start Parallel 200, Series, "
                        "Operation 2, Series, Operation 3, End Parallel, Operation 4, Series, "
                        "Operation 5, End Parallel");
        m_model.setRows(2,
                        "Start Parallel 10, Series, Unit Procedure 7, Start Or 20, Operation 1, "
                        "Series, Operation 2, End Or, Series, Unit Procedure 8, Operation 3, "
                        "Operation 9 (hidden), End Parallel");
    }

    ToolRun tool(const std::vector<std::string>& words, const std::string& input = "") {
        std::vector<std::string> args = {"--model", m_model.path()};
        args.insert(args.end(), words.begin(), words.end());
        return runTool(args, input);
    }

    zrtest::ModelFixture m_model;
};

struct Exchange {
    const char* question;
    const char* answer;
};

const Exchange kChartQuestions[] = {
    {"1 chart.areTwoOperationsInParallel 4 5", "true"},
    {"1 areTwoOperationsInParallel 4 5", "false"},
    {"1 chart.areTwoOperationsInParallel 2 3", "true"},
    {"1 chart.areTwoOperationsInParallel 1 4", "false"},
    {"1 chart.areTwoOperationsInParallel 1 99", "false"},
    {"1 chart.parallelOperationSet 5", "true [1, 2, 3, 4]"},
    {"1 chart.parallelOperationSet 2", "true [3, 5]"},
    {"1 chart.parallelOperationSet 99", "false"},
    {"2 chart.parallelOperationSet 1", "true [3]"},
    {"2 chart.parallelOperationSet 9", "false"},
    {"2 chart.areAlternatives 1 2", "true"},
    {"2 chart.areAlternatives 1 3", "false"},
    {"2 chart.areTwoOperationsInParallel 1 2", "false"},
    {"2 chart.areTwoUnitProceduresInParallel 7 8", "true"},
    {"2 chart.areTwoUnitProceduresInParallel 7 1", "false"},
    {"2 chart.parallelUpSet 8", "true [7]"},
    {"2 chart.parallelUpSet 3", "false"},
    {"3 chart.parallelOperationSet 1", "false"},
    {"1 chart.tree",
     "[Parallel 100 {[Operation 1, Parallel 200 {[Operation 2], [Operation 3]}, Operation 4], "
     "[Operation 5]}]"},
    {"2 chart.tree",
     "[Parallel 10 {[Unit Procedure 7, Or 20 {[Operation 1], [Operation 2]}], "
     "[Unit Procedure 8, Operation 3]}]"},
    {"3 chart.tree", "[]"},
};

TEST_F(ChartCommands, AskAnswersTheChartQuestionsBesideTheRules) {
    std::string input;
    std::string expected;
    for (const Exchange& exchange : kChartQuestions) {
        input += std::string(exchange.question) + "\n";
        expected += std::string(exchange.answer) + "\n";
    }
    const ToolRun run = tool({"ask", "-"}, input);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, expected);
}

TEST_F(ChartCommands, ASingleChartQuestionExitsOneOnFalse) {
    const ToolRun yes = tool({"ask", "2", "chart.areAlternatives", "1", "2"});
    EXPECT_EQ(yes.out, "true\n");
    EXPECT_EQ(yes.status, 0);
    const ToolRun no = tool({"ask", "2", "chart.parallelUpSet", "3"});
    EXPECT_EQ(no.out, "false\n");
    EXPECT_EQ(no.status, 1);
    zrtest::expectUsageError(tool({"ask", "2", "chart.parallelUpSet"}),
                             "the question is STEP chart.parallelUpSet UP");
}

}  // namespace
