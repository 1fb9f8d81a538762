// SPDX-License-Identifier: Apache-2.0
// End-to-end tests of the chart's commands: the chart questions of ask and
// the diagram.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <utility>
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
        // The hidden operation 9 stands in the second branch, yet questions about it are answered
        // as if it were not there.
        m_model.setRows(2,
                        "Start Parallel 10, Series, Unit Procedure 7, Start Or 20, Operation 1, "
                        "Series, Operation 2, End Or, Series, Unit Procedure 8, Operation 3, "
                        "Operation 9 (hidden), End Parallel");
    }

    // Puts the fixture's store in front of the command, so callers pass only the command's own
    // words. `input` becomes the tool's standard input, which "ask -" reads.
    ToolRun tool(const std::vector<std::string>& words, const std::string& input = "") {
        std::vector<std::string> args = {"--model", m_model.path()};
        args.insert(args.end(), words.begin(), words.end());
        return runTool(args, input);
    }

    zrtest::ModelFixture m_model;
};

// A question starts with its step ID, and the answer is the complete output line without its
// newline.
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
    // All questions go to one run of the tool. Its status is 0 although many answers are false,
    // unlike a single question, where false gives status 1.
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
    // The base constructor has already filled steps 1 and 2 and left step 3 without rows; this
    // adds step 4 to the same store.
    ChartDiagram() {
        m_model.setRows(4,
                        "Unit Procedure 7, Start Parallel 100, Series, Operation 1, "
                        "Start Parallel 200, Series, Operation 2, Series, End Parallel, "
                        "Operation 3, Series, Start Or 300, Operation 4, Series, Operation 5, "
                        "Operation 6 (hidden), End Or, End Parallel, Comment 8");
        // The description belongs to operation 1 of step 4 by step, row type and row ID. Its
        // quotes and backslash would end or change a DOT string if written as they are, so the
        // diagram has to escape them.
        m_model.exec(
            "INSERT INTO text_recipe_row_details (step_id, row_type, row_id, description) "
            "VALUES (4, 'Operation', 1, 'Charge \"A\" \\ stir')");
    }

    zrtest::TempDir m_folder;
};

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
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
    // Searching backwards from position 0 can only match at the very start, so this tests how the
    // text begins.
    EXPECT_EQ(dot.rfind("digraph \"step 4\" {\n", 0), 0u) << dot;
    // A count of 0 asks that the text be absent. The two parallel blocks have a fork and a join
    // each, which makes 4 double bars; the Or block adds 2 plain ones, which makes 6 tables. Node
    // numbers fit a count from 1 that skips the End rows, so operation 3 is n9 although the
    // tooltip calls it row 10.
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

    // Without --format the ending of the file name picks the format; with it the option wins, even
    // where the name says otherwise, as in the last case. "picture" has no ending, so there the
    // option is needed.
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
        // "step.png" is used twice, so a file left from the first case could pass for the output
        // of the last one.
        std::remove(path.c_str());
    }

    // A step whose only row is hidden still exists and must give a valid, empty picture. A step
    // without any rows is an error instead, as the next test shows.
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
    // A depth of 2 gives Start 1000, Series, Operation 1, Series, Start 1001, Series, Operation 2,
    // Series, Operation 99 and two End rows. -1 stands in the rows that have no ID. All End rows
    // come last because each block sits in the final branch of the one around it.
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
    // A stack of 256 KiB shared by 20000 levels leaves about 13 bytes for each, so drawing with
    // one nested call per level would crash. The `&&` keeps the tool from running on a larger
    // stack if the limit cannot be set.
    const std::string command = "ulimit -s 256 && exec '" + std::string(ZRSHARED_TOOL_PATH) +
                                "' --model '" + m_model.path() + "' diagram 9";
    const ToolRun run = runTool({"-c", command}, "", {}, "", "/bin/sh");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(countOf(run.out, "xlabel=\"Parallel "), 20000u);
    // One operation for each level and the innermost one make 20001. The last block's ID is 1000 +
    // 19999 = 20999, which shows that the deepest level was drawn.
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
    std::vector<Rect> boxes;  // each box's own rectangle (a collapsed block's outer one)
    std::vector<Rect> bars;   // each fork's and join's outer line
    std::vector<Line> lines;
    // Beside each box: its tooltip, and whether it is a block drawn as one.
    std::vector<std::string> boxTitles;
    std::vector<bool> collapsed;
    // Beside each bar: how far below its top its edges leave or arrive.
    std::vector<long> barHeights;
};

SvgPicture readSvg(const std::string& svg) {
    SvgPicture picture;
    const std::regex group(
        "<g class=\"(box|collapsed|fork|join)\"[^>]*><title>([^<]*)</title>(.*)</g>");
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
        const bool collapsed = match[1] == "collapsed";
        const bool box = match[1] == "box" || collapsed;
        std::vector<SvgPicture::Rect> rects;
        const std::string inner = match[3];
        for (std::sregex_iterator at(inner.begin(), inner.end(), rect), none; at != none; ++at) {
            rects.push_back({std::stol((*at)[1]), std::stol((*at)[2]), std::stol((*at)[3]),
                             std::stol((*at)[4])});
        }
        if (rects.empty()) {
            continue;
        }
        // A box's own rectangle comes last, a collapsed block's outer one
        // first; a bar's outer line first.
        if (box) {
            picture.boxes.push_back(collapsed ? rects.front() : rects.back());
            picture.boxTitles.push_back(match[2]);
            picture.collapsed.push_back(collapsed);
        } else {
            picture.bars.push_back(rects.front());
            picture.barHeights.push_back(rects.back().y + rects.back().height - rects.front().y);
        }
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

// The width and height of a PNG picture, from its header.
std::pair<long, long> pngSize(const std::string& png) {
    const auto bigEndian = [&png](size_t at) {
        long value = 0;
        for (size_t i = at; i < at + 4 && i < png.size(); ++i) {
            value = value * 256 + static_cast<unsigned char>(png[i]);
        }
        return value;
    };
    return {bigEndian(16), bigEndian(20)};
}

// The width and height that an SVG document gives itself.
std::pair<long, long> svgSize(const std::string& svg) {
    std::smatch match;
    const std::regex size("<svg [^>]*width=\"(\\d+)\" height=\"(\\d+)\"");
    return std::regex_search(svg, match, size)
               ? std::make_pair(std::stol(match[1]), std::stol(match[2]))
               : std::make_pair(0L, 0L);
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

TEST_F(ChartDiagram, DrawsPicturesOnTheOwnLayoutUnlessGraphvizIsAskedFor) {
    const ToolRun graphviz = tool({"diagram", "4", "--format", "svg", "--layout", "graphviz"});
    EXPECT_EQ(graphviz.status, 0) << graphviz.err;
    EXPECT_NE(graphviz.out.find("Generated by graphviz"), std::string::npos);
    const std::string png = m_folder.file("step.png");
    EXPECT_EQ(tool({"diagram", "4", "--output", png, "--layout", "graphviz"}).status, 0);
    const std::pair<long, long> graphvizSize = pngSize(zrtest::readFile(png));

    // The PNG of the own layout is its SVG drawn at the SVG's size.
    const std::string svg = tool({"diagram", "4", "--format", "svg"}).out;
    const std::pair<long, long> ownSize = svgSize(svg);
    for (const std::vector<std::string>& layout :
         {std::vector<std::string>{}, std::vector<std::string>{"--layout", "grid"}}) {
        std::vector<std::string> words = {"diagram", "4", "--output", png};
        words.insert(words.end(), layout.begin(), layout.end());
        ASSERT_EQ(tool(words).status, 0);
        EXPECT_EQ(pngSize(zrtest::readFile(png)), ownSize);
    }
    EXPECT_NE(graphvizSize, ownSize);

    zrtest::expectUsageError(tool({"diagram", "4", "--format", "dot", "--layout", "grid"}),
                             "diagram: --layout grid draws SVG and PNG only; dot is the input of "
                             "Graphviz's layout (--layout graphviz)");
    zrtest::expectUsageError(tool({"diagram", "4", "--layout", "neato"}), "--layout");
}

// What a box of the picture names, from its tooltip: "Operation 3", or for a
// block drawn as one box "Parallel 200: 1 item, 0 blocks".
std::string boxName(const SvgPicture& picture, size_t box) {
    const std::string& title = picture.boxTitles[box];
    const std::string name = title.substr(0, title.find(" (row"));
    const size_t holds = title.find(" \u2014 ");
    return picture.collapsed[box] ? name + ": " + title.substr(holds + 5) : name;
}

// Whether each block's bars span exactly its branches: an edge leaves the
// fork for each branch, the first in the middle of the bar's left column,
// each meets the join, and the bar ends at the right of the last column
// that anything between the bars stands in.
std::string barSpanProblem(const SvgPicture& picture) {
    const long inset = 6;
    const long column = 180;
    for (size_t at = 0; at + 1 < picture.bars.size(); at += 2) {
        const SvgPicture::Rect& fork = picture.bars[at];
        const SvgPicture::Rect& join = picture.bars[at + 1];
        const long left = fork.x - inset;
        const long right = fork.x + fork.width + inset;
        auto across = [&](long x) { return x > left && x < right; };
        std::vector<long> leaving;
        std::vector<long> arriving;
        for (const auto& line : picture.lines) {
            if (line.y1 == fork.y + picture.barHeights[at] && across(line.x1)) {
                leaving.push_back(line.x1);
            }
            if (line.y2 == join.y && across(line.x2)) {
                arriving.push_back(line.x2);
            }
        }
        std::sort(leaving.begin(), leaving.end());
        std::sort(arriving.begin(), arriving.end());
        long reach = leaving.empty() ? left : leaving.back() + column / 2;
        auto within = [&](const SvgPicture::Rect& r) {
            return r.y > fork.y && r.y < join.y && across(r.x);
        };
        for (const auto& box : picture.boxes) {
            reach = within(box) ? std::max(reach, box.x - (column - 150) / 2 + column) : reach;
        }
        for (const auto& bar : picture.bars) {
            reach = within(bar) ? std::max(reach, bar.x + bar.width + inset) : reach;
        }
        if (leaving.empty() || leaving != arriving || leaving.front() != left + column / 2 ||
            reach != right) {
            return "the bars at " + std::to_string(fork.x) + "," + std::to_string(fork.y) +
                   " do not span exactly their branches";
        }
    }
    return "";
}

// Parts of step 4 and their depths, read back from the SVG: nothing drawn
// over anything else, every edge straight from part to part, each bar
// across exactly its branches, every item outside the blocks drawn as one
// box drawn once, and each of those blocks a box that counts what it holds.
TEST_F(ChartDiagram, DrawsThePartAndTheDepthAsked) {
    const struct {
        std::vector<std::string> options;
        std::vector<std::string> boxes;
        size_t blocks;
    } cases[] = {
        {{},
         {"Unit Procedure 7", "Operation 1", "Operation 2", "Operation 3", "Operation 4",
          "Operation 5", "Comment 8"},
         3},
        {{"--depth", "0"}, {"Unit Procedure 7", "Parallel 100: 5 items, 2 blocks", "Comment 8"}, 0},
        {{"--depth", "1"},
         {"Unit Procedure 7", "Operation 1", "Parallel 200: 1 item, 0 blocks", "Operation 3",
          "Or 300: 2 items, 0 blocks", "Comment 8"},
         1},
        {{"--depth", "2"},
         {"Unit Procedure 7", "Operation 1", "Operation 2", "Operation 3", "Operation 4",
          "Operation 5", "Comment 8"},
         3},
        // The first branch of block 100, a run of three parts.
        {{"--rows", "4-10"}, {"Operation 1", "Operation 2", "Operation 3"}, 1},
        {{"--rows", "4-10", "--depth", "0"},
         {"Operation 1", "Parallel 200: 1 item, 0 blocks", "Operation 3"},
         0},
        {{"--rows", "7-7"}, {"Operation 2"}, 0},
        // The Or block from its opening row to its closing one; its second
        // branch from its "Series" row.
        {{"--rows", "12-17"}, {"Operation 4", "Operation 5"}, 1},
        {{"--rows", "14-14"}, {"Operation 5"}, 0},
        // Rows in two branches of block 100: the block whole, its own
        // blocks at depth 2.
        {{"--rows", "6-15", "--depth", "1"},
         {"Operation 1", "Parallel 200: 1 item, 0 blocks", "Operation 3",
          "Or 300: 2 items, 0 blocks"},
         1},
        {{"--rows", "1-19", "--depth", "1"},
         {"Unit Procedure 7", "Operation 1", "Parallel 200: 1 item, 0 blocks", "Operation 3",
          "Or 300: 2 items, 0 blocks", "Comment 8"},
         1},
        {{"--rows", "19-19"}, {"Comment 8"}, 0},
    };
    for (const auto& part : cases) {
        std::vector<std::string> words = {"diagram", "4", "--format", "svg"};
        words.insert(words.end(), part.options.begin(), part.options.end());
        std::string trace;
        for (const std::string& word : part.options) {
            trace += word + " ";
        }
        SCOPED_TRACE(trace);
        const ToolRun svg = tool(words);
        ASSERT_EQ(svg.status, 0) << svg.err;
        const SvgPicture picture = readSvg(svg.out);
        EXPECT_EQ(pictureProblem(picture), "") << svg.out;
        EXPECT_EQ(barSpanProblem(picture), "") << svg.out;
        std::vector<std::string> names;
        for (size_t box = 0; box < picture.boxes.size(); ++box) {
            names.push_back(boxName(picture, box));
        }
        std::vector<std::string> expected = part.boxes;
        std::sort(names.begin(), names.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
        EXPECT_EQ(picture.bars.size(), 2 * part.blocks);
    }
}

// The DOT text and the PNG picture draw the same part, the collapsed block
// with a double border.
TEST_F(ChartDiagram, DotTextAndPngDrawThePartAndTheDepthToo) {
    const ToolRun dot = tool({"diagram", "4", "--rows", "2-18", "--depth", "1"});
    ASSERT_EQ(dot.status, 0) << dot.err;
    EXPECT_NE(dot.out.find("[label=\"Parallel 200\\n1 item, 0 blocks\", peripheries=2, "
                           "tooltip=\"Parallel 200 (row 5)\"];"),
              std::string::npos)
        << dot.out;
    EXPECT_EQ(countOf(dot.out, "peripheries=2"), 2u);
    EXPECT_EQ(countOf(dot.out, "_fork [shape=plain"), 1u);
    EXPECT_EQ(dot.out.find("Unit Procedure 7"), std::string::npos);
    const std::string png = m_folder.file("part.png");
    ASSERT_EQ(tool({"diagram", "4", "--depth", "0", "-o", png}).status, 0);
    EXPECT_EQ(zrtest::readFile(png).substr(1, 3), "PNG");
}

TEST_F(ChartDiagram, RefusesRowsAndDepthsThatNameNoPart) {
    const struct {
        std::vector<std::string> options;
        const char* message;
    } errors[] = {
        {{"--rows", "9-4"}, "diagram: --rows 9-4: the first row, 9, comes after the last, 4"},
        {{"--rows", "0-4"},
         "diagram: --rows \"0-4\" is not FIRST-LAST: two row positions from "
         "1, as rows --numbers prints them, such as 4-20"},
        {{"--rows", "x-4"}, "diagram: --rows \"x-4\" is not FIRST-LAST"},
        {{"--rows", "4-"}, "diagram: --rows \"4-\" is not FIRST-LAST"},
        {{"--rows", "4-5-6"}, "diagram: --rows \"4-5-6\" is not FIRST-LAST"},
        {{"--rows", "+4-5"}, "diagram: --rows \"+4-5\" is not FIRST-LAST"},
        {{"--rows", "4-99999999999"}, "diagram: --rows \"4-99999999999\" is not FIRST-LAST"},
        {{"--rows", "5-20"}, "diagram: rows 5-20 lie beyond step 4, which has 19 rows"},
        {{"--rows", "20-20", "--format", "svg"},
         "diagram: rows 20-20 lie beyond step 4, which has 19 rows"},
        {{"--depth", "x"}, "diagram: --depth \"x\" is not a depth: a whole number from 0"},
        {{"--depth", "-1"}, "diagram: --depth \"-1\" is not a depth: a whole number from 0"},
        {{"--depth", "1.5"}, "diagram: --depth \"1.5\" is not a depth"},
    };
    for (const auto& error : errors) {
        SCOPED_TRACE(error.message);
        std::vector<std::string> words = {"diagram", "4"};
        words.insert(words.end(), error.options.begin(), error.options.end());
        zrtest::expectUsageError(tool(words), error.message);
    }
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

// Operations one below another.
std::vector<zrdataio::StoredRow> flatRows(int operations) {
    std::vector<zrdataio::StoredRow> rows;
    for (int operation = 0; operation < operations; ++operation) {
        rows.push_back({"Operation", operation + 1, false});
    }
    return rows;
}

// One parallel block of `branches` branches of `operations` operations each.
std::vector<zrdataio::StoredRow> blockRows(int branches, int operations) {
    std::vector<zrdataio::StoredRow> rows = {{"Start Parallel", 100000, false}};
    for (int branch = 0; branch < branches; ++branch) {
        rows.push_back({"Series", -1, false});
        for (int operation = 0; operation < operations; ++operation) {
            rows.push_back({"Operation", branch * operations + operation + 1, false});
        }
    }
    rows.push_back({"End Parallel", -1, false});
    return rows;
}

// A PNG picture is held in memory whole, so it is drawn up to cairo's bound
// on a side and a bound on its pixels; the SVG of the same chart draws.
TEST_F(ChartDiagram, OwnLayoutPngStopsAtItsBoundsInPixels) {
    const std::string beyond =
        " pixels; PNG pictures are drawn up to 32767 pixels a side and "
        "67108864 pixels\n";
    const struct {
        const char* what;
        std::vector<zrdataio::StoredRow> rows;
        std::string refusal;  // empty: drawn
    } charts[] = {
        {"389 boxes high", flatRows(389), ""},
        {"390 boxes high", flatRows(390), "its picture is 204 x 32784" + beyond},
        {"181 branches wide", blockRows(181, 1), ""},
        {"182 branches wide", blockRows(182, 1), "its picture is 32784 x 176" + beyond},
        {"150 branches of 30 boxes", blockRows(150, 30), "its picture is 27024 x 2612" + beyond},
    };
    const std::string png = m_folder.file("step.png");
    for (const auto& chart : charts) {
        SCOPED_TRACE(chart.what);
        m_model.setRows(9, chart.rows);
        std::remove(png.c_str());
        const ToolRun run = tool({"diagram", "9", "--output", png});
        if (chart.refusal.empty()) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(pngSize(zrtest::readFile(png)),
                      svgSize(tool({"diagram", "9", "-o", "-", "--format", "svg"}).out));
        } else {
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(run.err, "zrshared: diagram: cannot draw step 9: " + chart.refusal);
            EXPECT_NE(access(png.c_str(), F_OK), 0) << "no picture";
        }
    }
}

// The SVG of each step of the built-in sample is kept in tests/tools/pictures
// and compared byte for byte, so that any change to what the pictures show is
// seen; after an intended one, `bash scripts/pictures.sh BUILD_DIR` writes
// them anew.
TEST(SamplePictures, EachStepOfTheSampleDrawsItsKeptSvg) {
    const std::string folder = std::string(ZR_SOURCE_DIR) + "/tests/tools/pictures/";
    const ToolRun steps = runTool({"steps"});
    ASSERT_EQ(steps.status, 0) << steps.err;
    // Each line "step N: ...", found after the newline before it.
    const std::string lines = "\n" + steps.out;
    const std::regex stepLine("\nstep (\\d+):");
    size_t drawn = 0;
    for (std::sregex_iterator at(lines.begin(), lines.end(), stepLine), none; at != none;
         ++at, ++drawn) {
        const std::string step = (*at)[1];
        SCOPED_TRACE("step " + step);
        const ToolRun svg = runTool({"diagram", step, "--format", "svg"});
        ASSERT_EQ(svg.status, 0) << svg.err;
        const std::string kept = zrtest::readFile(folder + "sample-step-" + step + ".svg");
        const auto differ = std::mismatch(svg.out.begin(), svg.out.end(), kept.begin(), kept.end());
        EXPECT_TRUE(svg.out == kept)
            << "first difference at byte " << (differ.first - svg.out.begin()) << ": drawn \""
            << svg.out.substr(static_cast<size_t>(differ.first - svg.out.begin()), 80)
            << "\"; run bash scripts/pictures.sh BUILD_DIR after an intended change";
    }
    EXPECT_EQ(drawn, 4u) << steps.out;
    size_t kept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        kept += entry.path().extension() == ".svg" ? 1 : 0;
    }
    EXPECT_EQ(kept, drawn) << "a picture of each step, and of no other";
}

// A part of the deep chart, and its depth, draw on a small stack too: rows
// from the 500th level's opening row to its innermost operation, drawn 3
// deep.
TEST_F(ChartCommands, PartsOfADeepChartDrawOnASmallStack) {
    m_model.setRows(9, nestedRows(100000));
    const std::string command = "ulimit -s 256 && exec '" + std::string(ZRSHARED_TOOL_PATH) +
                                "' --model '" + m_model.path() +
                                "' diagram 9 --format svg --depth 3 --rows 1997-400001";
    const ToolRun run = runTool({"-c", command}, "", {}, "", "/bin/sh");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(countOf(run.out, "<g class=\"fork\""), 3u);
    EXPECT_EQ(countOf(run.out, "<g class=\"collapsed\""), 1u);
    // Its tooltip: the block, its row, lint's finding at it, what it holds.
    const std::regex collapsed(
        "<title>Parallel 1502 \\(row 2009\\): block-replaced: [^<]* "
        "\u2014 99499 items, 99497 blocks</title>");
    EXPECT_TRUE(std::regex_search(run.out, collapsed));
    EXPECT_EQ(countOf(run.out, "<g class=\"box\""), 3u);
}

}  // namespace
