// End-to-end tests of the chart's commands: the chart questions of ask and
// the diagram.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ToolRunner.h"
#include "ToolTestSupport.h"
#include "support/ModelFixture.h"
#include "support/TempDir.h"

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
    {"1 chart.tree",
     "[Parallel 100 {[Operation 1, Parallel 200 {[Operation 2], [Operation 3]}, Operation 4], "
     "[Operation 5]}]"},
    {"2 chart.tree",
     "[Parallel 10 {[Unit Procedure 7, Or 20 {[Operation 1], [Operation 2]}], "
     "[Unit Procedure 8, Operation 3]}]"},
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

// Step 4: every kind of node, a description, a hidden row and an operation
// that the row rules do not record.
class ChartDiagram : public ChartCommands {
  protected:
    ChartDiagram() {
        m_model.setRows(4,
                        "Unit Procedure 7, Start Parallel 100, Series, Operation 1, "
                        "Start Parallel 200, Series, Operation 2, Series, End Parallel, "
                        "Operation 3, Series, Start Or 300, Operation 4, Series, Operation 5, "
                        "Operation 6 (hidden), End Or, End Parallel, Comment 8");
        m_model.exec(
            "INSERT INTO text_recipe_row_details (step_id, row_type, row_id, description) "
            "VALUES (4, 'Operation', 1, 'Charge \"A\" \\ stir')");
    }

    zrtest::TempDir m_folder;
};

size_t countOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

TEST_F(ChartDiagram, DrawsBarsBoxesAndTheRowsTheRulesIgnore) {
    const ToolRun run = tool({"diagram", "4"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string& dot = run.out;
    EXPECT_EQ(dot.rfind("digraph \"step 4\" {\n", 0), 0u) << dot;
    const struct {
        const char* what;
        const char* part;
        size_t count;
    } parts[] = {
        {"double bars: fork and join of two parallel blocks", "<TD HEIGHT=\"2\"", 4},
        {"bars", "<TABLE", 6},
        {"block IDs beside the forks", "xlabel=\"Parallel 100\"", 1},
        {"block IDs beside the forks", "xlabel=\"Parallel 200\"", 1},
        {"Or block", "xlabel=\"Or 300\"", 1},
        {"description under the label, escaped",
         "label=\"Operation 1\\nCharge \\\"A\\\" \\\\ stir\"", 1},
        {"unit procedure", "label=\"Unit Procedure 7\", shape=box3d", 1},
        {"plain row", "label=\"Comment 8\", shape=note", 1},
        {"hidden row left out", "Operation 6", 0},
        {"ignored row dashed, code in the tooltip",
         "label=\"Operation 3\", style=\"rounded,dashed\", color=gray55, fontcolor=gray45, "
         "tooltip=\"Operation 3 (row 10): item-outside-series: ",
         1},
        {"no label of codes without --findings", "[item-outside-series]", 0},
        {"empty branch from fork to join", "n5_fork -> n5_join;", 1},
        {"the operation after the nested block follows its join", "n5_join -> n9;", 1},
    };
    for (const auto& part : parts) {
        SCOPED_TRACE(part.what);
        EXPECT_EQ(countOf(dot, part.part), part.count) << dot;
    }

    const ToolRun labelled = tool({"diagram", "4", "--findings"});
    EXPECT_EQ(countOf(labelled.out, "label=\"Operation 3\\n[item-outside-series]\""), 1u)
        << labelled.out;
}

TEST_F(ChartDiagram, RendersSvgAndPngInProcess) {
    const ToolRun svg = tool({"diagram", "4", "--format", "svg"});
    ASSERT_EQ(svg.status, 0) << svg.err;
    EXPECT_NE(svg.out.find("<svg"), std::string::npos);
    for (const char* label : {"Unit Procedure 7", "Parallel 100", "Or 300", "Operation 5"}) {
        EXPECT_NE(svg.out.find(std::string(">") + label + "<"), std::string::npos) << label;
    }
    EXPECT_NE(svg.out.find("stroke-dasharray"), std::string::npos) << "the dashed box";

    const struct {
        std::vector<std::string> options;
        const char* file;
        const char* start;
    } files[] = {
        {{}, "step.png", "\x89PNG"},
        {{"--format", "png"}, "picture", "\x89PNG"},
        {{}, "step.svg", "<?xml"},
        {{}, "step.dot", "digraph"},
        {{"--format", "dot"}, "step.png", "digraph"},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.file);
        const std::string path = m_folder.file(file.file);
        std::vector<std::string> words = {"diagram", "4", "--output", path};
        words.insert(words.end(), file.options.begin(), file.options.end());
        const ToolRun run = tool(words);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(zrtest::readFile(path).rfind(file.start, 0), 0u);
        std::remove(path.c_str());
    }

    m_model.setRows(3, "Operation 1 (hidden)");
    const ToolRun empty = tool({"diagram", "3", "--format", "svg"});
    EXPECT_EQ(empty.status, 0) << empty.err;
    EXPECT_NE(empty.out.find("<svg"), std::string::npos);
}

TEST_F(ChartDiagram, BadFormatsAndFilesAreErrorsThatWriteNothing) {
    zrtest::expectUsageError(tool({"diagram", "4", "--format", "bmp"}), "--format");
    zrtest::expectUsageError(tool({"diagram", "3"}), "diagram: the model store ");
    zrtest::expectUsageError(tool({"diagram", "3"}), " holds no step 3");
    zrtest::expectUsageError(
        tool({"diagram", "4", "--output", m_folder.file("no/such.svg")}),
        "diagram: cannot write " + m_folder.file("no/such.svg") + ": No such file or directory");
    if (std::string(ZR_SCRIPT_EXECUTABLE).empty()) {
        GTEST_SKIP() << "no script program to give the tool a terminal";
    }
    const std::string command = std::string(ZRSHARED_TOOL_PATH) + " --model '" + m_model.path() +
                                "' diagram 4 --format png";
    const ToolRun run = runTool({"-qec", command, "/dev/null"}, "", {}, "", ZR_SCRIPT_EXECUTABLE);
    EXPECT_NE(run.out.find("diagram: a PNG picture does not go to a terminal; name a file with "
                           "--output"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("PNG\x0d"), std::string::npos);
}

// Parallel blocks nested `depth` deep, each in the second branch of the one
// around it.
std::vector<zrdataio::StoredRow> nestedRows(int depth) {
    std::vector<zrdataio::StoredRow> rows;
    for (int level = 0; level < depth; ++level) {
        rows.push_back({"Start Parallel", 1000 + level, false});
        rows.push_back({"Series", -1, false});
        rows.push_back({"Operation", level + 1, false});
        rows.push_back({"Series", -1, false});
    }
    rows.push_back({"Operation", 99, false});
    rows.insert(rows.end(), static_cast<size_t>(depth), {"End Parallel", -1, false});
    return rows;
}

TEST_F(ChartCommands, DiagramDrawsAnyDepthOnASmallStack) {
    m_model.setRows(9, nestedRows(20000));
    const std::string command = "ulimit -s 256 && exec '" + std::string(ZRSHARED_TOOL_PATH) +
                                "' --model '" + m_model.path() + "' diagram 9";
    const ToolRun run = runTool({"-c", command}, "", {}, "", "/bin/sh");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(countOf(run.out, "xlabel=\"Parallel "), 20000u);
    EXPECT_EQ(countOf(run.out, "label=\"Operation "), 20001u);
    EXPECT_NE(run.out.find("xlabel=\"Parallel 20999\""), std::string::npos);
}

// One parallel block of `branches` branches of one operation each: as many
// boxes side by side, and the block's two bars.
std::vector<zrdataio::StoredRow> wideRows(int branches) {
    std::vector<zrdataio::StoredRow> rows = {{"Start Parallel", 1000, false}};
    for (int branch = 0; branch < branches; ++branch) {
        rows.push_back({"Series", -1, false});
        rows.push_back({"Operation", branch + 1, false});
    }
    rows.push_back({"End Parallel", -1, false});
    return rows;
}

// Graphviz's layout does not return from deeper or larger charts; pictures
// stop at the bounds that these charts show it survives, on a small stack,
// and the DOT text goes on without them.
TEST_F(ChartCommands, PicturesAreDrawnUpToTheBoundsOfTheLayoutAndRefusedBeyond) {
    const struct {
        const char* what;
        std::vector<zrdataio::StoredRow> rows;
        const char* refusal;  // nullptr: drawn
    } charts[] = {
        {"50 deep", nestedRows(50), nullptr},
        {"51 deep", nestedRows(51),
         "zrshared: diagram: cannot draw step 9: its chart nests blocks 51 deep; pictures are "
         "drawn up to 50 deep\n"},
        {"500 boxes and bars", wideRows(498), nullptr},
        {"501 boxes and bars", wideRows(499),
         "zrshared: diagram: cannot draw step 9: its chart has 501 boxes and bars; pictures are "
         "drawn with up to 500\n"},
    };
    for (const auto& chart : charts) {
        SCOPED_TRACE(chart.what);
        m_model.setRows(9, chart.rows);
        const std::string command = "ulimit -s 256 && exec '" + std::string(ZRSHARED_TOOL_PATH) +
                                    "' --model '" + m_model.path() + "' diagram 9 --format svg";
        const ToolRun run = runTool({"-c", command}, "", {}, "", "/bin/sh");
        if (chart.refusal == nullptr) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_NE(run.out.find("</svg>"), std::string::npos);
        } else {
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(run.err, chart.refusal);
            EXPECT_EQ(run.out, "");
            const ToolRun dot = tool({"diagram", "9"});
            EXPECT_EQ(dot.status, 0) << dot.err;
        }
    }
}

}  // namespace
