// SPDX-License-Identifier: Apache-2.0
// End-to-end tests of report: the page's content, its errors, and the page
// opened in a real headless browser.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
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

// Counts overlapping matches, since the search resumes one character past the start of the last
// match: "aa" occurs twice in "aaa". An empty part would match at every position and at the end,
// giving the text's length plus one.
size_t countOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Step 1: an operation after a nested block, which the rules do not record.
// Step 2: a flat block on which the rules and the chart agree, and a
// description that must be escaped.
class ReportCommand : public testing::Test {
  protected:
    ReportCommand() {
        m_model.setRows(1,
                        "Start Parallel 100, Series, Operation 1, Start Parallel 200, Series, "
                        "Operation 2, Series, Operation 3, End Parallel, Operation 4, Series, "
                        "Operation 5, End Parallel");
        m_model.setRows(2,
                        "Start Parallel 7, Series, Operation 8, Series, Start Or, Operation 9, "
                        "End Or, End Parallel, Start <b> 3");
        m_page = m_folder.file("report.html");
    }

    // Puts the fixture's store in front, so callers pass only the subcommand and its own options.
    ToolRun tool(const std::vector<std::string>& words) {
        std::vector<std::string> args = {"--model", m_model.path()};
        args.insert(args.end(), words.begin(), words.end());
        return runTool(args);
    }

    // The page as a headless browser renders it, and what the browser logs.
    // Chromium without a window, fetching nothing of its own, in a fresh
    // profile folder; as root without its sandbox, which refuses root.
    std::vector<std::string> browserArguments(const std::string& profile) {
        std::vector<std::string> args = {"--headless",
                                         "--disable-gpu",
                                         "--no-first-run",
                                         "--disable-background-networking",
                                         "--disable-component-update",
                                         "--disable-sync",
                                         "--user-data-dir=" + m_folder.file(profile)};
        if (geteuid() == 0) {
            args.insert(args.begin(), "--no-sandbox");
        }
        return args;
    }

    ToolRun openInBrowser(const std::string& page) {
        std::vector<std::string> args = browserArguments("browser");
        args.insert(args.end(), {"--disable-quic", "--enable-logging=stderr", "--v=0", "--dump-dom",
                                 "file://" + page});
        return runTool(args, "", {}, "", ZR_CHROMIUM_EXECUTABLE);
    }

    // Chromium's screenshot of the page at `path`, the window tall enough
    // for the built-in sample's report of every step.
    ToolRun screenshot(const std::string& page, const std::string& path) {
        std::vector<std::string> args = browserArguments("screenshot-browser");
        args.insert(args.end(),
                    {"--window-size=1280,8000", "--screenshot=" + path, "file://" + page});
        return runTool(args, "", {}, "", ZR_CHROMIUM_EXECUTABLE);
    }

    zrtest::ModelFixture m_model;
    zrtest::TempDir m_folder;
    std::string m_page;
};

TEST_F(ReportCommand, ShowsRowsFindingsChartBlocksAndSeriesOfEachStep) {
    const ToolRun run = tool({"report", "1", "2", "--output", m_page});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "wrote the report of 2 steps to " + m_page + "\n");
    const std::string page = zrtest::readFile(m_page);
    const struct {
        const char* what;
        const char* part;
        size_t count;
    } parts[] = {
        {"a section per step", "<section id=\"step-", 2},
        {"a chart per step, inline", "_chart\" width=\"", 2},
        {"the pictures' element IDs apart", "id=\"step_2_chart_node1\"", 1},
        {"no script", "<script", 0},
        {"nothing fetched from elsewhere", "src=", 0},
        {"no link to elsewhere", "href=\"http", 0},
        {"the marked row", "<tr class=\"marked\"><td>10</td>", 1},
        {"rows indented by the chart", "padding-left:2em\">Operation 4<", 1},
        {"rows indented by the chart", "padding-left:4em\">Operation 2<", 1},
        {"the finding", "<td>item-outside-series</td>", 1},
        {"a fixes column in place of the hint column", "<th>Fixes</th>", 2},
        {"a fixes column in place of the hint column", "What to write instead", 0},
        {"the chart's departures beside lint's", "<td>chart-implicit-branch</td>", 0},
        {"the rules' lists at both levels", "<td>{[2], [3]}, {[1], [5]}</td>", 1},
        {"the chart's blocks", "Parallel 100 {[1, Parallel 200, 4], [5]}", 1},
        {"a block without an ID", "Parallel 7 {[8], [Or]}\nOr {[9]}", 1},
        {"the operations where the two differ", "<tr class=\"differs\">", 2},
        {"the operation the rules drop",
         "<td>4</td><td>10</td><td>none</td><td>[1, 4]  (differs)</td>", 1},
        {"row text escaped", "Start <b>", 0},
        {"row text escaped", "0em\">Start &lt;b&gt; 3</td>", 1},
    };
    for (const auto& part : parts) {
        SCOPED_TRACE(part.what);
        EXPECT_EQ(countOf(page, part.part), part.count);
    }
}

TEST_F(ReportCommand, ShowsAFindingsFixesWithTheirKindConsequenceAndDiff) {
    m_model.setRows(3, "Start Parallel, Series, Operation 1, Series, Operation 2");
    const ToolRun run = tool({"report", "3", "--output", m_page});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string page = zrtest::readFile(m_page);
    // The finding's level and message, then its first fix: summary, kind,
    // consequence and diff, each escaped, so that none holds a "<".
    const std::regex firstFix(
        "<td>unclosed-block</td><td>[^<]*</td><td>[^<]*</td><td class=\"fixes\">"
        "<div class=\"fix\"><p><b>[^<]+</b> <span class=\"kind (keeps-chart|changes-chart)\">"
        "\\1</span></p><p>[^<]+</p><pre>[^<]+</pre><div class=\"before-after\">");
    EXPECT_TRUE(std::regex_search(page, firstFix)) << page.substr(page.find("<h3>Findings"));
}

// The inline picture whose SVG element has this ID; empty when none has.
std::string pictureOf(const std::string& page, const std::string& id) {
    const size_t start = page.find("<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"" + id + "\"");
    return start == std::string::npos ? "" : page.substr(start, page.find("</svg>", start) - start);
}

TEST_F(ReportCommand, ShowsTheRulesBesideTheChartAndTheChartsPartThatAFixChanges) {
    m_model.setRows(3, "Operation 9, Start Parallel 4, Series, Operation 1, Series, Operation 2");
    m_model.setRows(4, "Unit Procedure 5");
    ASSERT_EQ(tool({"report", "1", "3", "4", "--output", m_page}).status, 0);
    const std::string page = zrtest::readFile(m_page);
    const struct {
        const char* what;
        const char* id;
        std::vector<const char*> shows;
        std::vector<const char*> lacks;
    } pictures[] = {
        {"the chart", "step_3_chart", {"Parallel 4</text>", "Operation 9</text>"}, {}},
        {"the rules' operation level beside it, the block never added",
         "step_3_rules_op",
         {"No block at the operation level", "Left out of every block", ">Operation 9</text>",
          ">Operation 1</text>", ">Operation 2</text>"},
         {}},
        {"the rules' unit-procedure level, for a step with unit procedures",
         "step_4_rules_up",
         {"Unit Procedure 5</text>"},
         {}},
        {"the block's rows before the fix, at their rows in the step",
         "step_3_fix1_before",
         {"Parallel 4 (row 2)", "Operation 2 (row 6)", "(closed without a row of its own)"},
         {"Operation 9"}},
        {"and after it", "step_3_fix1_after", {"End Parallel (row 7)"}, {"Operation 9"}},
        {"no unit-procedure picture for a step without unit procedures", "step_1_rules_up", {}, {}},
    };
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.what);
        const std::string svg = pictureOf(page, picture.id);
        EXPECT_EQ(svg.empty(), picture.shows.empty());
        for (const char* part : picture.shows) {
            EXPECT_NE(svg.find(part), std::string::npos) << part << "\n" << svg;
        }
        for (const char* part : picture.lacks) {
            EXPECT_EQ(svg.find(part), std::string::npos) << part;
        }
    }
    // The chart and the rules' pictures side by side; the part's pictures
    // under the fix they show.
    EXPECT_NE(page.find("<div class=\"side\">\n<div><h3>Rows</h3>"), std::string::npos);
    EXPECT_LT(page.find("id=\"step_3_chart\""), page.find("id=\"step_3_rules_op\""));
    EXPECT_NE(page.find("<b>insert End Parallel after row 6</b>"), std::string::npos);
    EXPECT_LT(page.find("<b>insert End Parallel after row 6</b>"),
              page.find("<h4>Before (rows 2 to 6)</h4>"));
}

TEST_F(ReportCommand, AllStepsOrNamedStepsThatExist) {
    const ToolRun all = tool({"report", "--all", "--output", m_page});
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(countOf(zrtest::readFile(m_page), "<section id=\"step-"), 2u);

    // The command with step 5 appears twice because the message has the store's path in its
    // middle, which varies; each entry checks the text on one side of it. An existing step 1
    // beside it does not make the command succeed.
    const struct {
        std::vector<std::string> words;
        std::string fragment;
    } errors[] = {
        {{"report", "--output", m_page}, "report: name the steps, or give --all for every step"},
        {{"report", "1", "--all", "--output", m_page}, "name the steps, or give --all"},
        {{"report", "1", "5", "--output", m_page}, "report: the model store "},
        {{"report", "1", "5", "--output", m_page}, " holds no step 5"},
        {{"report", "1", "--output", m_folder.file("no/such.html")},
         "report: cannot write " + m_folder.file("no/such.html")},
        {{"report", "1"}, "--output"},
    };
    for (const auto& error : errors) {
        SCOPED_TRACE(error.fragment);
        zrtest::expectUsageError(tool(error.words), error.fragment);
    }
}

TEST_F(ReportCommand, RefusesAChartBeyondTheBoundsOfThePicturesAndWritesNothing) {
    std::string rows;
    for (int level = 0; level < 51; ++level) {
        rows += "Start Parallel " + std::to_string(100 + level) + ", Series, Operation " +
                std::to_string(level + 1) + ", Series, ";
    }
    m_model.setRows(3, rows + "Operation 99");
    zrtest::expectUsageError(tool({"report", "1", "3", "--layout", "graphviz", "--output", m_page}),
                             "report: cannot draw step 3: its chart nests blocks 51 deep; "
                             "pictures are drawn up to 50 deep");
    EXPECT_NE(access(m_page.c_str(), F_OK), 0) << "no page";
}

// A step above 2,000 rows: blocks nested 30 deep after an operation each,
// the innermost holding 2,000 operations.
std::vector<zrdataio::StoredRow> bigStepRows() {
    std::vector<zrdataio::StoredRow> rows;
    for (int level = 0; level < 30; ++level) {
        rows.push_back({"Operation", 9000 + level, false});
        rows.push_back({"Start Parallel", 100 + level, false});
        rows.push_back({"Series", -1, false});
    }
    for (int item = 1; item <= 2000; ++item) {
        rows.push_back({"Operation", item, false});
    }
    return rows;
}

// The page draws the big step 29 deep, the innermost block one box, with a
// note that links the whole chart, written beside the page; the small step
// as before, without a note.
TEST_F(ReportCommand, DrawsABigStepCollapsedAndItsWholeChartBesideThePage) {
    m_model.setRows(3, bigStepRows());
    const std::string whole = m_folder.file("report-step-3.svg");
    const ToolRun run = tool({"report", "1", "3", "--output", m_page});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "wrote the whole chart of a step too big for the page to " + whole +
                           "\nwrote the report of 2 steps to " + m_page + "\n");
    const std::string page = zrtest::readFile(m_page);
    EXPECT_EQ(countOf(page, "<p class=\"note\">"), 1u);
    EXPECT_NE(page.find("<p class=\"note\">Step 3 has 2090 rows, more than 2000: the chart draws "
                        "each block nested deeper than 29 as one box with a double border that "
                        "counts what it holds (1 box). The whole chart: <a "
                        "href=\"report-step-3.svg\">report-step-3.svg</a>.</p>"),
              std::string::npos);
    EXPECT_EQ(countOf(page, "<g class=\"collapsed\""), 1u);
    // The box's tooltip: the block, lint's finding at its row, what it holds.
    EXPECT_TRUE(std::regex_search(
        page, std::regex("<title>Parallel 129 \\(row 89\\): unclosed-block: [^<]* \u2014 2000 "
                         "items, 0 blocks</title>")));
    // Of the steps' charts (the parts that fixes change are drawn too).
    EXPECT_EQ(countOf(page, "<g class=\"fork\" id=\"step_3_chart_"), 29u);
    EXPECT_EQ(countOf(page, "<g class=\"fork\" id=\"step_1_chart_"), 2u) << "step 1 has two blocks";
    const std::string svg = zrtest::readFile(whole);
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_EQ(countOf(svg, "<g class=\"fork\""), 30u);
    EXPECT_EQ(countOf(svg, "<g class=\"box\""), 2030u);
    EXPECT_EQ(countOf(svg, "<g class=\"collapsed\""), 0u);
}

// On standard output nothing is written beside the page: the note says how
// diagram draws the whole chart. Graphviz's layout draws the collapsed
// picture within its bounds.
TEST_F(ReportCommand, OnStandardOutputABigStepsNoteNamesTheDiagramCommand) {
    m_model.setRows(3, bigStepRows());
    for (const char* layout : {"grid", "graphviz"}) {
        SCOPED_TRACE(layout);
        const ToolRun run = tool({"report", "3", "--layout", layout, "--output", "-"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("(1 box). The whole chart: <code>zrshared diagram 3 --format svg "
                               "-o step-3.svg</code>.</p>"),
                  std::string::npos);
        EXPECT_EQ(run.err, "");
    }
    EXPECT_NE(access(m_folder.file("report-step-3.svg").c_str(), F_OK), 0);
}

TEST_F(ReportCommand, OpensInAHeadlessBrowserWithPictureTablesAndNoConsoleError) {
    if (std::string(ZR_CHROMIUM_EXECUTABLE).empty()) {
        GTEST_SKIP() << "no chromium to open the page in";
    }
    ASSERT_EQ(tool({"report", "1", "2", "--output", m_page}).status, 0);
    const ToolRun browser = openInBrowser(m_page);
    ASSERT_EQ(browser.status, 0) << browser.err;
    const std::string& dom = browser.out;
    const std::string page = zrtest::readFile(m_page);
    EXPECT_EQ(countOf(dom, "<svg"), countOf(page, "<svg")) << dom.substr(0, 400);
    EXPECT_EQ(countOf(dom, "Operation 4</text>"), countOf(page, "Operation 4</text>"));
    for (const char* table : {"rows", "findings", "blocks", "operations"}) {
        EXPECT_EQ(countOf(dom, std::string("<table class=\"") + table + "\""), 2u) << table;
    }
    EXPECT_EQ(countOf(browser.err, ":CONSOLE"), 0u) << browser.err;

    // The browser's log does show a page's console errors.
    const std::string noisy = m_folder.file("noisy.html");
    zrtest::writeFile(noisy, "<!DOCTYPE html><p>x</p><script>console.error('seen')</script>");
    EXPECT_EQ(countOf(openInBrowser(noisy).err, ":CONSOLE"), 1u);

    // A screenshot of the built-in sample's report, kept in the build tree
    // for people to look at.
    const std::string sample = m_folder.file("sample.html");
    ASSERT_EQ(runTool({"report", "--all", "--output", sample}).status, 0);
    std::filesystem::create_directories(ZR_TEST_ARTIFACTS_DIR);
    const std::string shot = std::string(ZR_TEST_ARTIFACTS_DIR) + "/sample-report.png";
    std::remove(shot.c_str());
    const ToolRun taken = screenshot(sample, shot);
    EXPECT_EQ(taken.status, 0) << taken.err;
    EXPECT_EQ(zrtest::readFile(shot).rfind("\x89PNG", 0), 0u) << taken.err;
    std::cout << "the screenshot of the sample report: " << shot << std::endl;
}

}  // namespace
