// SPDX-License-Identifier: Apache-2.0
// End-to-end tests of the chart's commands: the chart questions of ask and
// the diagram.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>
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
                                    "' --model '" + m_model.path() +
                                    "' diagram 9 --format svg --layout graphviz";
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

// The parts of an SVG picture of the library's layout, read back from it.
struct SvgPicture {
    struct Rect {
        long x, y, width, height;
    };
    struct Line {
        long x1, y1, x2, y2;
    };
    std::vector<Rect> boxes;  // each box's own rectangle
    std::vector<Rect> bars;   // each fork's and join's outer line
    std::vector<Line> lines;
};

SvgPicture readSvg(const std::string& svg) {
    SvgPicture picture;
    const std::regex group("<g class=\"(box|fork|join)\"[^>]*>(.*)</g>");
    const std::regex rect("<rect x=\"(-?\\d+)\" y=\"(-?\\d+)\" width=\"(\\d+)\" height=\"(\\d+)\"");
    const std::regex line("<line x1=\"(\\d+)\" y1=\"(\\d+)\" x2=\"(\\d+)\" y2=\"(\\d+)\"/>");
    size_t start = 0;
    for (size_t end = svg.find('\n'); end != std::string::npos; end = svg.find('\n', start)) {
        const std::string text = svg.substr(start, end - start);
        start = end + 1;
        std::smatch match;
        if (std::regex_match(text, match, line)) {
            picture.lines.push_back({std::stol(match[1]), std::stol(match[2]), std::stol(match[3]),
                                     std::stol(match[4])});
            continue;
        }
        if (!std::regex_search(text, match, group)) {
            continue;
        }
        const bool box = match[1] == "box";
        std::vector<SvgPicture::Rect> rects;
        const std::string inner = match[2];
        for (std::sregex_iterator at(inner.begin(), inner.end(), rect), none; at != none; ++at) {
            rects.push_back({std::stol((*at)[1]), std::stol((*at)[2]), std::stol((*at)[3]),
                             std::stol((*at)[4])});
        }
        if (rects.empty()) {
            continue;
        }
        // A box's own rectangle comes last; a bar's outer line first.
        (box ? picture.boxes : picture.bars).push_back(box ? rects.back() : rects.front());
    }
    return picture;
}

bool overlap(const SvgPicture::Rect& a, const SvgPicture::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// Whether a part's bottom (or top) edge passes through the point.
bool onEdgeOfAPart(const SvgPicture& picture, long x, long y, bool bottom) {
    auto touches = [&](const SvgPicture::Rect& r, long extra) {
        return x >= r.x && x <= r.x + r.width && y == (bottom ? r.y + r.height + extra : r.y);
    };
    for (const auto& box : picture.boxes) {
        if (touches(box, 0)) {
            return true;
        }
    }
    // A parallel block's bar is two lines; an edge leaves its lower one.
    for (const auto& bar : picture.bars) {
        if (touches(bar, 0) || touches(bar, 5)) {
            return true;
        }
    }
    return false;
}

// What is wrong with the picture; empty when nothing is.
std::string pictureProblem(const SvgPicture& picture) {
    std::vector<SvgPicture::Rect> parts = picture.boxes;
    parts.insert(parts.end(), picture.bars.begin(), picture.bars.end());
    for (size_t i = 0; i < parts.size(); ++i) {
        for (size_t j = i + 1; j < parts.size(); ++j) {
            if (overlap(parts[i], parts[j])) {
                return "parts " + std::to_string(i) + " and " + std::to_string(j) + " overlap";
            }
        }
    }
    for (const auto& line : picture.lines) {
        if ((line.x1 != line.x2 && line.y1 != line.y2) ||
            !onEdgeOfAPart(picture, line.x1, line.y1, true) ||
            !onEdgeOfAPart(picture, line.x2, line.y2, false)) {
            return "the edge at " + std::to_string(line.x1) + "," + std::to_string(line.y1) +
                   " is not straight from part to part";
        }
    }
    // Each block's fork, then its join, across the same columns.
    for (size_t at = 0; at + 1 < picture.bars.size(); at += 2) {
        if (picture.bars[at].x != picture.bars[at + 1].x ||
            picture.bars[at].width != picture.bars[at + 1].width) {
            return "a join not across its fork's branches";
        }
    }
    return "";
}

// Every step of the sample model, and the chart of every kind of node: the
// picture read back has a box for each box of the DOT graph, a bar for each
// bar and a line for each edge, nothing drawn over anything else, and every
// edge straight from one part to the next.
TEST_F(ChartDiagram, OwnLayoutDrawsEveryPartOnceWithStraightEdgesAndNoOverlap) {
    std::vector<std::vector<std::string>> models;
    for (const char* step : {"1", "2", "3", "4"}) {
        models.push_back({step});
    }
    models.push_back({"4", "--model", m_model.path()});
    models.push_back({"1", "--model", m_model.path()});
    for (const auto& model : models) {
        SCOPED_TRACE(model.size() == 1 ? "sample step " + model[0] : "step " + model[0]);
        std::vector<std::string> words = {"diagram"};
        words.insert(words.end(), model.begin(), model.end());
        const ToolRun dot = runTool(words);
        words.insert(words.end(), {"--format", "svg"});
        const ToolRun svg = runTool(words);
        ASSERT_EQ(svg.status, 0) << svg.err;
        EXPECT_EQ(svg.out.rfind("<?xml", 0), 0u);
        const SvgPicture picture = readSvg(svg.out);
        EXPECT_EQ(pictureProblem(picture), "") << svg.out;
        EXPECT_EQ(picture.boxes.size(), countOf(dot.out, " [label="));
        EXPECT_EQ(picture.bars.size(), 2 * countOf(dot.out, "_fork [shape=plain"));
        EXPECT_EQ(picture.lines.size(), countOf(dot.out, " -> "));
        EXPECT_EQ(svg.out.find("Generated by graphviz"), std::string::npos);
    }
}

TEST_F(ChartDiagram, OwnLayoutShowsWhatTheGraphvizPictureShowsAndBranchConditions) {
    m_model.setRows(5,
                    "Start Or 30, Operation 1, Series 31, Operation 2, End Or, Start Parallel 40, "
                    "Series 41, Operation 3, Series 42, Operation 4, End Parallel");
    m_model.exec(
        "INSERT INTO text_recipe_row_details (step_id, row_type, row_id, description) VALUES "
        "(5, 'Start Or', 30, 'pH < 7'), (5, 'Series', 31, 'pH >= 7 & \"clear\"'), "
        "(5, 'Series', 41, 'always'), (5, 'Operation', 2, 'Neutralise the batch with caustic "
        "soda until clear')");
    const ToolRun run = tool({"diagram", "5", "--format", "svg", "--findings"});
    ASSERT_EQ(run.status, 0) << run.err;
    const struct {
        const char* what;
        const char* part;
        size_t count;
    } parts[] = {
        {"the Start Or's description labels the first branch", ">pH &lt; 7</text>", 1},
        {"a Series's description labels its branch, escaped, cut to its column",
         ">pH &gt;= 7 &amp; &quot;cle\u2026</text>", 1},
        {"and whole in its tooltip", "<title>pH &gt;= 7 &amp; &quot;clear&quot;</title>", 1},
        {"a parallel branch's condition", ">always</text>", 1},
        {"a long description cut in its box", ">Neutralise the batch w\u2026</text>", 1},
        {"and whole in the tooltip",
         "<title>Operation 2 (row 4) \u2014 Neutralise the batch with caustic soda until "
         "clear</title>",
         1},
        {"the Or block's single bars", "<g class=\"fork\"", 2},
        {"block IDs", ">Or 30</text>", 1},
        {"block IDs", ">Parallel 40</text>", 1},
    };
    for (const auto& part : parts) {
        SCOPED_TRACE(part.what);
        EXPECT_EQ(countOf(run.out, part.part), part.count) << run.out;
    }

    const ToolRun marked = tool({"diagram", "4", "--format", "svg", "--findings"});
    ASSERT_EQ(marked.status, 0) << marked.err;
    for (const char* part :
         {">[item-outside-series]</text>", ">Comment 8</text>", ">Charge &quot;A&quot; \\ stir<",
          "stroke-dasharray", "<title>Operation 3 (row 10): item-outside-series: "}) {
        EXPECT_NE(marked.out.find(part), std::string::npos) << part;
    }
    EXPECT_EQ(countOf(marked.out, "Operation 6"), 0u) << "the hidden row";
}

// Each part of the own layout's SVG names the row it stands for in
// data-row (a fork its Start row, a join its End row), as its tooltip does;
// a join closed without a row of its own, and the step, name none.
TEST_F(ChartDiagram, OwnLayoutMarksEachPartWithItsRow) {
    m_model.setRows(6, "Start Parallel 5, Series, Operation 1, Series, Operation 2");
    const struct {
        const char* step;
        std::vector<std::string> rows;
    } steps[] = {
        {"1", {"1", "3", "4", "6", "8", "9", "10", "12", "13"}},
        {"6", {"1", "3", "5", ""}},
    };
    const std::regex part(
        "<g class=\"(?:box|fork|join)\" id=\"node\\d+\"(?: data-row=\"(\\d+)\")?>"
        "<title>[^(<]*(?:\\(row (\\d+)\\))?");
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        const ToolRun run = tool({"diagram", step.step, "--format", "svg"});
        ASSERT_EQ(run.status, 0) << run.err;
        std::vector<std::string> rows;
        for (std::sregex_iterator at(run.out.begin(), run.out.end(), part), none; at != none;
             ++at) {
            EXPECT_EQ((*at)[1], (*at)[2]) << (*at)[0];
            rows.push_back((*at)[1]);
        }
        std::sort(rows.begin(), rows.end(), [](const std::string& a, const std::string& b) {
            return a.empty() != b.empty() ? b.empty() : std::stoi(a) < std::stoi(b);
        });
        EXPECT_EQ(rows, step.rows) << run.out;
    }
}

TEST_F(ChartDiagram, ChoosesTheLayoutBySvgOrPngAndRefusesOwnLayoutForOtherFormats) {
    const ToolRun graphviz = tool({"diagram", "4", "--format", "svg", "--layout", "graphviz"});
    EXPECT_EQ(graphviz.status, 0) << graphviz.err;
    EXPECT_NE(graphviz.out.find("Generated by graphviz"), std::string::npos);
    const std::string png = m_folder.file("step.png");
    EXPECT_EQ(tool({"diagram", "4", "--output", png, "--layout", "graphviz"}).status, 0);
    for (const char* format : {"png", "dot"}) {
        SCOPED_TRACE(format);
        zrtest::expectUsageError(tool({"diagram", "4", "--format", format, "--layout", "grid"}),
                                 std::string("diagram: --layout grid draws SVG only; ") + format +
                                     " comes from Graphviz's layout (--layout graphviz)");
    }
    zrtest::expectUsageError(tool({"diagram", "4", "--layout", "neato"}), "--layout");
}

// The own layout has no bounds: 100,000 blocks deep, or 100,000 branches
// side by side, draw on a small stack.
TEST_F(ChartCommands, OwnLayoutDrawsDeepAndWideChartsOnASmallStack) {
    const struct {
        const char* what;
        std::vector<zrdataio::StoredRow> rows;
        size_t forks;
        size_t boxes;
    } charts[] = {
        {"100,000 deep", nestedRows(100000), 100000, 100001},
        {"100,000 wide", wideRows(100000), 1, 100000},
    };
    for (const auto& chart : charts) {
        SCOPED_TRACE(chart.what);
        m_model.setRows(9, chart.rows);
        const std::string command = "ulimit -s 256 && exec '" + std::string(ZRSHARED_TOOL_PATH) +
                                    "' --model '" + m_model.path() + "' diagram 9 --format svg";
        const ToolRun run = runTool({"-c", command}, "", {}, "", "/bin/sh");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(countOf(run.out, "<g class=\"fork\""), chart.forks);
        EXPECT_EQ(countOf(run.out, "<g class=\"box\""), chart.boxes);
        EXPECT_NE(run.out.find("</svg>"), std::string::npos);
    }
}

}  // namespace
