// SPDX-License-Identifier: Apache-2.0
// End-to-end tests of diagram --reading rules: the picture of the block lists
// read back from its SVG and held against what `blocks` prints, its other
// formats, and its usage errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "ToolRunner.h"
#include "ToolTestSupport.h"
#include "support/ModelFixture.h"
#include "support/TempDir.h"
#include "support/WellFormedXml.h"

namespace {

using zrtest::runTool;
using zrtest::ToolRun;

// Checks the picture of the rules' block lists by its geometry: partsOf reads the SVG's top-level
// groups into Part records, ofKind picks them by class, and Rect decides which box lies in which
// column or panel. What should be there comes from the blocks command run on the same model, and
// the items left out from kCases. Each test first stores rows as step 1 through m_model, then runs
// the tool on that model. The later tests reuse the rows of the first case to check the output
// formats and the refused options.
struct Rect {
    long x = 0;
    long y = 0;
    long width = 0;
    long height = 0;

    // Shared edges count as inside, so a box flush with its column's border is still held by it.
    bool holds(const Rect& other) const {
        return other.x >= x && other.y >= y && other.x + other.width <= x + width &&
               other.y + other.height <= y + height;
    }
    // The comparisons are strict, so parts that merely touch do not overlap: with x 0 and width 10
    // against x 10, the test 10 < 10 fails.
    bool overlaps(const Rect& other) const {
        return x < other.x + other.width && other.x < x + width && y < other.y + other.height &&
               other.y < y + height;
    }
};

// A drawn part of the picture: its group's class, tooltip, first rectangle
// and first line of text.
struct Part {
    // The whole class attribute, so "box left" is a different kind from "box".
    std::string kind;
    std::string tooltip;
    Rect rect;
    std::string text;
};

// Only groups directly under the root are read. A picture that does not parse fails the
// expectation and gives an empty list, and a missing attribute or title reads as 0 or empty text.
std::vector<Part> partsOf(const std::string& svg) {
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(svg.c_str()));
    std::vector<Part> parts;
    for (const pugi::xml_node group : document.child("svg").children("g")) {
        const pugi::xml_node rect = group.child("rect");
        parts.push_back(
            Part{group.attribute("class").value(), group.child_value("title"),
                 Rect{rect.attribute("x").as_int(), rect.attribute("y").as_int(),
                      rect.attribute("width").as_int(), rect.attribute("height").as_int()},
                 group.child("text").text().get()});
    }
    return parts;
}

// The pointers lead into `parts`, which must outlive the result and not grow meanwhile. Document
// order is kept, and the test relies on it to match frames and columns with the printed lists.
std::vector<const Part*> ofKind(const std::vector<Part>& parts, const std::string& kind) {
    std::vector<const Part*> found;
    for (const Part& part : parts) {
        if (part.kind == kind) {
            found.push_back(&part);
        }
    }
    return found;
}

// The ID of an item's box: the number that ends its first line.
long idOf(const Part& box) {
    // "Unit Procedure 7" gives 7. Text that does not end in a number makes stol throw.
    return std::stol(box.text.substr(box.text.rfind(' ') + 1));
}

// The IDs of the boxes inside `holder`, top to bottom, then left to right.
std::vector<long> idsInside(const std::vector<const Part*>& boxes, const Rect& holder) {
    std::vector<const Part*> inside;
    for (const Part* box : boxes) {
        if (holder.holds(box->rect)) {
            inside.push_back(box);
        }
    }
    // Position, not document order, decides the sequence, so the result is what a reader of the
    // picture sees. Boxes at the same position keep their document order.
    std::stable_sort(inside.begin(), inside.end(), [](const Part* a, const Part* b) {
        return a->rect.y != b->rect.y ? a->rect.y < b->rect.y : a->rect.x < b->rect.x;
    });
    std::vector<long> ids;
    for (const Part* box : inside) {
        ids.push_back(idOf(*box));
    }
    return ids;
}

// Each pair is compared once, and a failure names both parts by their tooltips.
void expectApart(const std::vector<const Part*>& parts, const char* what) {
    for (size_t i = 0; i < parts.size(); ++i) {
        for (size_t j = i + 1; j < parts.size(); ++j) {
            EXPECT_FALSE(parts[i]->rect.overlaps(parts[j]->rect))
                << what << ": " << parts[i]->tooltip << " | " << parts[j]->tooltip;
        }
    }
}

class RulesDiagram : public testing::Test {
  protected:
    // --model goes before the command's own words, so callers pass just the command and its
    // options.
    ToolRun tool(const std::vector<std::string>& words) {
        std::vector<std::string> args = {"--model", m_model.path()};
        args.insert(args.end(), words.begin(), words.end());
        return runTool(args);
    }

    // Reads step 1 at the operation level, or at the unit-procedure level when `up` is set. If the
    // command fails and prints no JSON, parse throws and ends the test.
    nlohmann::json blocksJson(bool up, bool origins) {
        std::vector<std::string> words = {"blocks", "1", "--json"};
        if (up) {
            words.push_back("--up");
        }
        if (origins) {
            words.push_back("--origins");
        }
        const ToolRun run = tool(words);
        EXPECT_EQ(run.status, 0) << run.err;
        return nlohmann::json::parse(run.out);
    }

    zrtest::ModelFixture m_model;
    zrtest::TempDir m_folder;
};

// The rows of a step and what the picture must leave out of them; the expected blocks are not
// written here, as the test asks the tool for them.
const struct RulesCase {
    const char* what;
    const char* rows;
    // Selects the unit-procedure level for both the picture and the lists it is compared with.
    bool up;
    // IDs in row order. Hidden items do not count as left out: Unit Procedure 9 is absent from the
    // second case's list, and the last case's list is empty.
    std::vector<long> leftOut;
} kCases[] = {
    {"a nested block, and the operation after it that the rules drop",
     "Start Parallel 100, Series, Operation 1, Start Parallel 200, Series, Operation 2, Series, "
     "Operation 3, End Parallel, Operation 4, Series, Operation 5, End Parallel",
     false,
     {4}},
    {"unit procedures at their level: a hidden one, one lost before a Start Or, one outside",
     "Start Parallel 10, Series, Unit Procedure 7, Series, Unit Procedure 8, Unit Procedure 9 "
     "(hidden), End Parallel, Start Parallel 11, Series, Unit Procedure 5, Start Or 20, "
     "Operation 1, End Or, End Parallel, Unit Procedure 6",
     true,
     {5, 6}},
    {"operations beside a block without series",
     "Operation 1, Start Parallel 5, Series, End Parallel, Operation 2",
     false,
     {1, 2}},
    {"a block that the rules add twice, its items drawn at each",
     "Start Parallel 1, Series, Start Parallel 2, Series, Operation 1, Series, Operation 2, "
     "End Parallel, Series, Operation 3, End Parallel",
     false,
     {}},
    {"a step whose one row is hidden", "Operation 1 (hidden)", false, {}},
};

TEST_F(RulesDiagram, DrawsEveryBlockSeriesAndItemOfTheBlockListsOnceAndApart) {
    for (const RulesCase& test : kCases) {
        SCOPED_TRACE(test.what);
        m_model.setRows(1, test.rows);
        std::vector<std::string> words = {"diagram", "1", "--reading", "rules", "--format", "svg"};
        // Without --level the picture shows the operation level, which is also what blocks prints
        // without --up.
        if (test.up) {
            words.insert(words.end(), {"--level", "unit-procedure"});
        }
        const ToolRun run = tool(words);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(zrtest::xmlFaults(run.out), "");
        const std::vector<Part> parts = partsOf(run.out);
        const std::vector<const Part*> frames = ofKind(parts, "block");
        const std::vector<const Part*> columns = ofKind(parts, "series");
        const std::vector<const Part*> boxes = ofKind(parts, "box");
        const std::vector<const Part*> panels = ofKind(parts, "left-out");

        // The blocks as `blocks` prints them, in its order, named by the IDs
        // of --origins; each series a column of its block, holding its items
        // in order, and no box drawn elsewhere.
        const nlohmann::json list = blocksJson(test.up, false)["blocks"];
        const nlohmann::json origins = blocksJson(test.up, true)["origins"];
        // Must stop the test on a mismatch, because the loop indexes frames and origins by the
        // position in `list`.
        ASSERT_EQ(frames.size(), list.size());
        // Runs on across blocks instead of restarting, since `columns` holds the series of all
        // blocks in drawing order. In the first case the lists are {[2], [3]} and {[1], [5]}, so
        // columns 0 and 1 belong to block 200, 2 and 3 to block 100.
        size_t series = 0;
        size_t items = 0;
        for (size_t b = 0; b < list.size(); ++b) {
            EXPECT_EQ(frames[b]->text,
                      "Parallel " + std::to_string(origins[b]["blockID"].get<long>()));
            for (const nlohmann::json& expected : list[b]) {
                ASSERT_LT(series, columns.size());
                EXPECT_TRUE(frames[b]->rect.holds(columns[series]->rect));
                EXPECT_EQ(idsInside(boxes, columns[series]->rect),
                          expected.get<std::vector<long>>());
                items += expected.size();
                ++series;
            }
        }
        // The loop looks only for what is expected; these totals catch an extra column, or a box
        // outside every column. The first case gives 4 and 4. A block added twice counts its items
        // twice.
        EXPECT_EQ(columns.size(), series);
        EXPECT_EQ(boxes.size(), items);

        // The items the rules leave out, in row order, in their panel alone.
        ASSERT_EQ(panels.size(), 1u);
        // The panel is required even when nothing is left out, as in the last two cases.
        EXPECT_EQ(panels[0]->text, "Left out of every block");
        const std::vector<const Part*> left = ofKind(parts, "box left");
        EXPECT_EQ(idsInside(left, panels[0]->rect), test.leftOut);
        // Together with the line above, this shows that no left-out box is drawn outside the
        // panel.
        EXPECT_EQ(left.size(), test.leftOut.size());

        // Both kinds go into one list, so that a left-out box covering a block's box is noticed
        // too.
        std::vector<const Part*> allBoxes = boxes;
        allBoxes.insert(allBoxes.end(), left.begin(), left.end());
        expectApart(allBoxes, "boxes");
        // Columns are checked separately below, because they lie within their frames and would
        // count as overlapping them.
        std::vector<const Part*> holders = frames;
        holders.push_back(panels[0]);
        expectApart(holders, "blocks and the panel");
        expectApart(columns, "columns");
    }
}

TEST_F(RulesDiagram, TheChartStaysTheDefaultAndTheRulesDrawInEveryFormat) {
    m_model.setRows(1, kCases[0].rows);
    for (const char* format : {"dot", "svg"}) {
        SCOPED_TRACE(format);
        const ToolRun plain = tool({"diagram", "1", "--format", format});
        const ToolRun chart = tool({"diagram", "1", "--format", format, "--reading", "chart"});
        ASSERT_EQ(plain.status, 0) << plain.err;
        EXPECT_EQ(chart.out, plain.out);
    }
    // With neither --format nor -o the command prints DOT text.
    const ToolRun dot = tool({"diagram", "1", "--reading", "rules"});
    ASSERT_EQ(dot.status, 0) << dot.err;
    for (const char* part :
         {"subgraph cluster_b0 {", "graph [label=\"Parallel 200\"", "graph [label=\"Parallel 100\"",
          "subgraph cluster_left {", "left_0 [label=\"Operation 4\""}) {
        EXPECT_NE(dot.out.find(part), std::string::npos) << part << "\n" << dot.out;
    }
    // No --format is given here, so the file name's extension has to select PNG.
    const std::string png = m_folder.file("rules.png");
    // An empty name stands for leaving --layout out, which tests the default layout. Both rounds
    // write the same file.
    for (const std::string layout : {"", "graphviz"}) {
        std::vector<std::string> words = {"diagram", "1", "--reading", "rules", "-o", png};
        if (!layout.empty()) {
            words.insert(words.end(), {"--layout", layout});
        }
        ASSERT_EQ(tool(words).status, 0);
        // These are the eight bytes of the PNG signature.
        EXPECT_EQ(zrtest::readFile(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
    }
    const ToolRun graphviz =
        tool({"diagram", "1", "--reading", "rules", "--format", "svg", "--layout", "graphviz"});
    ASSERT_EQ(graphviz.status, 0) << graphviz.err;
    // Only the panel's title is looked for here; the geometry checks above run on the default
    // layout.
    EXPECT_NE(graphviz.out.find("Left out of every block"), std::string::npos);
}

TEST_F(RulesDiagram, RefusesReadingsAndLevelsItDoesNotDraw) {
    m_model.setRows(1, kCases[0].rows);
    // Two kinds of refusal: values that an option does not know, such as "rulez", and known
    // options that do not go together. Naming the level "operation" is refused without --reading
    // rules, although that is the level drawn by default.
    const struct {
        std::vector<std::string> words;
        const char* fragment;
    } errors[] = {
        {{"--reading", "rulez"}, "diagram: --reading: rulez not in {chart,rules}"},
        {{"--reading", "rules", "--level", "both"},
         "diagram: --level: both not in {operation,unit-procedure}"},
        {{"--level", "operation"},
         "diagram: --level chooses the level of the rules' blocks; give it with --reading rules"},
        {{"--reading", "chart", "--level", "unit-procedure"}, "give it with --reading rules"},
        {{"--reading", "rules", "--findings"},
         "diagram: --findings marks the chart's picture; the rules' picture (--reading rules) "
         "lists what the rules leave out instead"},
        {{"--reading", "rules", "--format", "dot", "--layout", "grid"},
         "diagram: --layout grid draws SVG and PNG only"},
        {{"--reading", "rules", "--depth", "1"},
         "diagram: --depth and --rows draw a part of the chart; the rules' reading is drawn whole"},
    };
    for (const auto& error : errors) {
        SCOPED_TRACE(error.fragment);
        std::vector<std::string> words = {"diagram", "1"};
        words.insert(words.end(), error.words.begin(), error.words.end());
        zrtest::expectUsageError(tool(words), error.fragment);
    }
}

}  // namespace
