// SPDX-License-Identifier: Apache-2.0
// The rules' picture: the reading it draws is the rules' own block lists,
// its text is escaped as the chart's is; and the part of a tree that a fix's
// rows fall in, which the report draws before and after the fix.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DotChecks.h"
#include "ZRSharedClasses.h"
#include "support/ModelFixture.h"
#include "support/WellFormedXml.h"
#include "support/WorkedExamples.h"

namespace {

using zrchart::RowSpan;
using zrchart::RulesReading;

// The list as the answers write it: "{[1, 2], [3]}", "empty" without blocks.
std::string listText(const RulesReading& reading) {
    std::string text;
    for (const zrchart::RulesBlock& block : reading.blocks) {
        // The text built so far decides the separator, so the first block opens with "{" and each
        // later one with ", {".
        text += text.empty() ? "{" : ", {";
        for (size_t s = 0; s < block.series.size(); ++s) {
            text += s == 0 ? "[" : ", [";
            for (size_t i = 0; i < block.series[s].size(); ++i) {
                // Items are named by ID alone, without row or description: two series holding 1, 2
                // and 3 come out as "{[1, 2], [3]}".
                text += (i == 0 ? "" : ", ") + std::to_string(block.series[s][i].id);
            }
            text += "]";
        }
        text += "}";
    }
    return text.empty() ? "empty" : text;
}

// Each worked example is read twice, once for each level, and compared with the list text stored
// beside it. The second half then checks that no item row of the level is lost: it must be named
// in the block list or be an entry of leftOut.
TEST(RulesPictureTest, ReadsTheRulesOwnListsAtBothLevelsAndWhatTheyLeaveOut) {
    for (const zrtest::WorkedExample& example : zrtest::kWorkedExamples) {
        SCOPED_TRACE(example.rows);
        const auto read =
            zrdataio::StepRows::fromStoredRows(zrtest::rowsFromNotation(example.rows));
        const RulesReading operations = zrchart::readRules(read, CRowFinding::Level::Operation);
        const RulesReading up = zrchart::readRules(read, CRowFinding::Level::UnitProcedure);
        EXPECT_EQ(listText(operations), example.operationBlocks);
        EXPECT_EQ(listText(up), example.unitProcedureBlocks);
        // Every visible item row of the level stands in a block or apart.
        for (const RulesReading* reading : {&operations, &up}) {
            // The reading tells which level it belongs to through itemKind. The row kind to look
            // for follows from that, so one loop serves both readings.
            const zrrows::RowKind kind = reading->itemKind == zrchart::NodeKind::Operation
                                             ? zrrows::RowKind::Operation
                                             : zrrows::RowKind::UnitProcedure;
            // A single cursor walks leftOut while the loop walks the rows, so the entries must be
            // in ascending row order. An entry out of order would hold the cursor in place and the
            // count after the loop would fall short.
            size_t apart = 0;
            for (int at = 0; at < read->size(); ++at) {
                // Rows in a reading count from 1 and indices into the stored rows from 0, hence at
                // + 1: index 4 matches an entry for row 5.
                const bool left =
                    apart < reading->leftOut.size() && reading->leftOut[apart].row == at + 1;
                apart += left ? 1 : 0;
                if (read->kindAt(at) == kind && !left) {
                    EXPECT_NE(listText(*reading).find(std::to_string(read->idAt(at))),
                              std::string::npos)
                        << "row " << at + 1;
                }
            }
            // Equality means that every left-out entry was matched with a row of the step,
            // including entries whose row is of another kind than the level's items.
            EXPECT_EQ(apart, reading->leftOut.size());
        }
    }
}

TEST(RulesPictureTest, HostileTextDrawsEscapedAndWholeInTheTooltip) {
    // One string combines markup characters, both quotes, a control character, a byte that is not
    // valid UTF-8 and more text than a box shows. The space after \xff also ends the hex escape,
    // which would otherwise take in a following letter a to f.
    const std::string hostile = "<b>&\"'\x1b[31m\xff a description far too long for its box";
    RulesReading reading;
    // An item is written as ID, row and description, so {1, 3, hostile} is the "Operation 1 (row
    // 3)" expected in the tooltip below. The second series has an empty description to cover that
    // case in the same drawing.
    reading.blocks.push_back({7, 1, 9, {{{1, 3, hostile}}, {{2, 5, ""}}}});
    reading.leftOut.push_back({3, 8, hostile});
    zrchart::DiagramOptions options;
    options.title = hostile;
    options.id = "p<&";
    const std::string svg = zrchart::rulesSvg(reading, options);
    EXPECT_EQ(zrtest::xmlFaults(svg), "") << svg;
    EXPECT_EQ(svg.find("<b>"), std::string::npos);
    // The label shows the replacements in order: the control character becomes a space, the
    // invalid byte a question mark, and the text is cut to end in an ellipsis. Cutting must not
    // split an entity such as &quot;, or the XML check above would fail.
    EXPECT_NE(svg.find("&lt;b&gt;&amp;&quot;&apos; [31m? a descrip\u2026</text>"), std::string::npos)
        << svg;
    // The tooltip has the same replacements but no cut, so the full description stays available to
    // the reader.
    EXPECT_NE(svg.find("<title>Operation 1 (row 3) \u2014 &lt;b&gt;&amp;&quot;&apos; [31m? a "
                       "description far too long for its box</title>"),
              std::string::npos)
        << svg;
    // The caller's id becomes a prefix of the node ids and stands in an attribute, so it needs
    // escaping as well.
    EXPECT_NE(svg.find("id=\"p&lt;&amp;_node1\""), std::string::npos);
    std::string bad;
    const std::string dot = zrchart::rulesDot(reading, options);
    EXPECT_TRUE(zrfuzz::wellFormedDot(dot, bad)) << bad;
}

TEST(TreePartsTest, TheRowsOfAFixAndTheSmallestPartOfTheTreeThatHoldsThem) {
    const char* const nested =
        "Start Parallel 100, Series, Operation 1, Start Parallel 200, Series, Operation 2, "
        "Series, Operation 3, End Parallel, Operation 4, Series, Operation 5, End Parallel";
    const struct {
        const char* what;
        const char* rows;
        // Spans count rows from 1 and include both ends. In the nested example the inner block
        // runs from row 4 to row 9, so a fix at row 6 gives {4, 9}; a fix at rows 9 and 10 reaches
        // beyond it and needs the outer block, {1, 13}.
        RowSpan fixRows;
        RowSpan part;
    } cases[] = {
        {"a block that the end of the rows closes",
         "Start Parallel 1, Series, Operation 1, "
         "Series, Operation 2",
         {5, 5},
         {1, 5}},
        {"the innermost block that holds the rows", nested, {6, 6}, {4, 9}},
        {"a block that holds a nested block and a row after it", nested, {9, 10}, {1, 13}},
        {"an Or block outside every parallel block",
         "Start Or, Operation 1, End Or, Start Or, Operation 2, End Or",
         {1, 3},
         {1, 3}},
        {"a row outside every block, with the parts beside it",
         "Operation 1, Start Parallel 3, Series, Operation 4, Series, Operation 5, End Parallel, "
         "End Parallel, Operation 6, Operation 7",
         {8, 8},
         {2, 9}},
        {"the first row of the step", "Operation 1, Operation 2, Operation 3", {1, 1}, {1, 2}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const std::vector<zrdataio::StoredRow> rows = zrtest::rowsFromNotation(test.rows);
        const zrchart::RecipeTree tree = zrchart::RecipeTree::fromRows(rows);
        const zrchart::TreeParts parts(tree, static_cast<int>(rows.size()));
        const RowSpan part = parts.spanning(test.fixRows);
        EXPECT_EQ(part.first, test.part.first);
        EXPECT_EQ(part.last, test.part.last);
    }

    const auto change = [](CRowChange::Op op, int row) {
        CRowChange made;
        made.op = op;
        made.row = row;
        return made;
    };
    // The expected spans refer to a step of 5 rows. An added row is represented by the rows on
    // both sides of its place, kept within 1 to 5: adding at 6 gives {5, 5}, adding at 1 gives {1,
    // 1}. A move joins its removal at 5 with the rows around 2, giving {1, 5}.
    const struct {
        const char* what;
        std::vector<CRowChange> changes;
        RowSpan rows;
    } fixes[] = {
        {"a row added after the last", {change(CRowChange::Op::Add, 6)}, {5, 5}},
        {"a row added first", {change(CRowChange::Op::Add, 1)}, {1, 1}},
        {"a row removed", {change(CRowChange::Op::Remove, 3)}, {3, 3}},
        {"a row moved up",
         {change(CRowChange::Op::Remove, 5), change(CRowChange::Op::Add, 2)},
         {1, 5}},
        {"no change", {}, {0, 0}},
    };
    for (const auto& test : fixes) {
        SCOPED_TRACE(test.what);
        CRowFix fix;
        for (const CRowChange& made : test.changes) {
            fix.changes.add(made);
        }
        const RowSpan rows = zrchart::rowsOfFix(fix, 5);
        EXPECT_EQ(rows.first, test.rows.first);
        EXPECT_EQ(rows.last, test.rows.last);
    }
}

TEST(TreePartsTest, APartReadAloneKeepsItsRowsPositionsInTheStep) {
    const std::vector<zrdataio::StoredRow> rows =
        zrtest::rowsFromNotation("Start Parallel 4, Series, Operation 1, Series, Operation 2");
    // The five rows are read as if the first stood at row 11 of the step, so they cover rows 11 to
    // 15. The block has no End Parallel, which gives the single departure, running from the
    // block's start to the last row.
    const zrchart::RecipeTree part = zrchart::RecipeTree::fromRowsAt(rows, 11);
    const zrchart::ChartNode& block = part.node(part.node(zrchart::RecipeTree::kStep).firstChild);
    EXPECT_EQ(block.row, 11);
    ASSERT_EQ(part.departures().size(), 1u);
    EXPECT_EQ(part.departures()[0].row, 11);
    EXPECT_EQ(part.departures()[0].endRow, 15);
}

}  // namespace
