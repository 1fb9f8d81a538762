// SPDX-License-Identifier: Apache-2.0
// The fixes offered for each finding code, on rows small enough to read by
// hand: which edits clear the finding without a new error or warning, and
// whether each keeps the chart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "advice/StepAdvice.h"
#include "support/ModelFixture.h"

namespace {

using Level = CRowFinding::Level;

// The fixes of a finding, "; " between them, each as its summary and kind,
// with the first change it names when it changes the chart:
// "delete the Series at row 2 (changes-chart: the Or block at row 1 may no
// longer be skipped)".
std::string fixesText(const CRowFinding& finding) {
    std::string text;
    for (const CRowFix& fix : finding.fixes) {
        text += (text.empty() ? "" : "; ") + fix.summary.str() + " (" +
                CRowFix::kindName(fix.kind);
        if (fix.chartChanges.getSize() > 0) {
            text += ": " + fix.chartChanges[0].str();
        }
        text += ")";
    }
    return text;
}

struct FixCase {
    const char* rows;
    Level level;
    int row;
    const char* code;
    // The fixes offered, as fixesText gives them; "" for none, and null when
    // the rows give no finding of the code at the row.
    const char* fixes;
};

const FixCase kFixCases[] = {
    // unclosed-block: the End Parallel at the end closes it; the chart
    // already read the block as closed there.
    {"Start Parallel, Series, Operation 1, Series, Operation 2", Level::Both, 1, "unclosed-block",
     "insert End Parallel after row 5 (keeps-chart)"},
    // The same edit clears the item left in the open series.
    {"Start Parallel, Series, Operation 1, Series, Operation 2", Level::Both, 5,
     "item-lost-with-series", "insert End Parallel after row 5 (keeps-chart)"},
    // Closed, the lists put the two operations without ID in parallel with
    // operation 1; the chart runs the first of them, the one it names by that
    // ID, before operation 1.
    {"Operation, Start Parallel, Series, Operation 1, Series, Operation", Level::Both, 2,
     "unclosed-block",
     "insert End Parallel after row 6 (changes-chart: operation without ID | operation 1: the "
     "rules now read in parallel, the chart before)"},
    // A block of one branch left open: closing it gives a block of one
    // branch, a new warning, and deleting its Start Parallel leaves a Series
    // that the chart ignores, so nothing is offered.
    {"Start Parallel, Series, Operation 1", Level::Both, 1, "unclosed-block", ""},
    {"Start Parallel, Series, Operation 1", Level::Both, 3, "item-lost-with-series", ""},

    // surplus-end-parallel: the chart ignores the row already.
    {"Start Parallel, Series, Operation 1, Series, Operation 2, End Parallel, End Parallel",
     Level::Both, 7, "surplus-end-parallel", "delete the End Parallel at row 7 (keeps-chart)"},
    {"End Parallel, Start Parallel, Series, Operation 1, Series, Operation 2, End Parallel",
     Level::Both, 1, "surplus-end-parallel", "delete the End Parallel at row 1 (keeps-chart)"},

    // item-outside-series after a nested block in the same branch: the chart
    // runs operation 4 after the nested block in the first branch, so a
    // Series before it or moving it ahead of the block changes the chart.
    {"Start Parallel, Series, Operation 1, Start Parallel, Series, Operation 2, Series, "
     "Operation 3, End Parallel, Operation 4, Series, Operation 5, End Parallel",
     Level::Both, 10, "item-outside-series",
     "insert Series before row 10 (changes-chart: operation 1 | operation 4: before -> in "
     "parallel); move Operation 4 from row 10 to before row 4 (changes-chart: operation 2 | "
     "operation 4: before -> after)"},
    // ...after Start Parallel before any Series: the chart opened a branch
    // for it, which a Series row only writes out.
    {"Start Parallel, Operation 1, Series, Operation 2, Series, Operation 3, End Parallel",
     Level::Both, 2, "item-outside-series", "insert Series before row 2 (keeps-chart)"},
    // ...after an End Or: the chart runs it after the Or block in the same
    // branch.
    {"Start Parallel, Start Or, Operation 1, End Or, Operation 2, End Parallel", Level::Both, 5,
     "item-outside-series",
     "insert Series before row 5 (changes-chart: operation 1 | operation 2: before -> in "
     "parallel)"},

    // item-lost-with-series: a Start Or does not end the series before it;
    // an End Or would, but the chart ignores an End Or in a parallel block.
    {"Start Parallel, Series, Operation 1, Start Or, Operation 2, End Or, Start Or, Operation 3, "
     "End Or, End Parallel",
     Level::Both, 3, "item-lost-with-series",
     "insert Series before row 4 (changes-chart: operation 1 | operation 2: before -> in "
     "parallel)"},
    // A unit procedure's visible operation does not end its series.
    {"Start Parallel, Series, Unit Procedure 1, Operation 11, Series, Unit Procedure 2, "
     "Operation 21, End Parallel",
     Level::Both, 3, "item-lost-with-series",
     "insert Series before row 4 (changes-chart: unit procedure 1 | operation 11: before -> in "
     "parallel)"},
    // At unit-procedure level a Start Parallel does not end it either, and
    // every edit at hand replaces the block or adds a warning.
    {"Start Parallel, Series, Unit Procedure 1, Start Parallel, Series, Unit Procedure 2, "
     "End Parallel, End Parallel",
     Level::UnitProcedure, 3, "item-lost-with-series", ""},

    // block-replaced, block-added-twice: only an operation between the rows
    // clears them, and no fix adds an item.
    {"Start Parallel, Series, Operation 1, Series, Start Parallel, Series, Operation 2, Series, "
     "Operation 3, End Parallel, End Parallel",
     Level::Both, 1, "block-replaced", ""},
    {"Start Parallel, Series, Start Parallel, Series, Operation 1, Series, Operation 2, "
     "End Parallel, Series, Operation 3, End Parallel",
     Level::Both, 11, "block-added-twice", ""},

    // empty-block: the block's own rows go, its Series with them.
    {"Start Parallel, Series, End Parallel, Operation 1", Level::Both, 1, "empty-block",
     "delete the Start Parallel at row 1, the Series at row 2 and the End Parallel at row 3 "
     "(keeps-chart)"},
    {"Start Parallel, End Parallel", Level::Both, 1, "empty-block",
     "delete the Start Parallel at row 1 and the End Parallel at row 2 (keeps-chart)"},

    // single-branch-block: without the block the operations still run one
    // after the other, and the lists lose them.
    {"Start Parallel, Series, Operation 1, Operation 2, End Parallel", Level::Both, 1,
     "single-branch-block",
     "delete the Start Parallel at row 1, the Series at row 2 and the End Parallel at row 5 "
     "(keeps-chart)"},

    // or-outside-parallel: an Or block of one branch is no block to the
    // chart either; wrapping it would give a block of one branch.
    {"Start Or, Operation 1, End Or, Start Or, Operation 2, End Or", Level::Both, 1,
     "or-outside-parallel", "delete the Start Or at row 1 and the End Or at row 3 (keeps-chart)"},
    {"Start Or, Operation 1, End Or, Start Or, Operation 2, End Or", Level::Both, 4,
     "or-outside-parallel", "delete the Start Or at row 4 and the End Or at row 6 (keeps-chart)"},
    // The End Or stands for the same block as its Start Or: deleting the
    // two rows clears it as well.
    {"Start Or, Operation 1, End Or, Start Or, Operation 2, End Or", Level::Both, 3,
     "or-outside-parallel", "delete the Start Or at row 1 and the End Or at row 3 (keeps-chart)"},
    // Two branches: inside a parallel block the rules would count them as
    // parallel series, while the chart still reads alternatives.
    {"Start Or, Series, Operation 106, Series, Operation 107, End Or", Level::Both, 1,
     "or-outside-parallel",
     "insert Start Parallel before row 1 and End Parallel after row 6 (changes-chart: operation "
     "106 | operation 107: the rules now read in parallel, the chart alternatives)"},

    // empty-branch: without the Series the Or block has no branch left
    // that holds nothing, so it may no longer be skipped.
    {"Start Or, Series, Operation 106, Series, Operation 107, End Or", Level::Both, 1,
     "empty-branch",
     "delete the Series at row 2 (changes-chart: the Or block at row 1 may no longer be "
     "skipped)"},
    {"Start Parallel, Series, Operation 1, Series, Start Or, Series, Operation 2, Series, "
     "Operation 3, End Or, End Parallel",
     Level::Both, 5, "empty-branch",
     "delete the Series at row 6 (changes-chart: the Or block at row 5 may no longer be "
     "skipped)"},
    // An empty branch of a parallel block runs nothing: its Series goes.
    {"Start Parallel, Series, Operation 1, Series, Series, Operation 2, End Parallel",
     Level::Both, 4, "empty-branch", "delete the Series at row 4 (keeps-chart)"},

    // or-read-as-parallel: every edit at hand changes what the chart reads
    // or adds a warning.
    {"Start Parallel, Series, Operation 1, Series, Start Or, Operation 2, Series, Operation 3, "
     "End Or, End Parallel",
     Level::Both, 5, "or-read-as-parallel", ""},
    // Only the Or block whose branches hold the two operations is read as
    // parallel; the one around it has a single branch.
    {"Start Parallel, Series, Operation 1, Series, Start Or, Start Or, Operation 2, Series, "
     "Operation 3, End Or, End Or, End Parallel",
     Level::Both, 6, "or-read-as-parallel", ""},
    {"Start Parallel, Series, Operation 1, Series, Start Or, Start Or, Operation 2, Series, "
     "Operation 3, End Or, End Or, End Parallel",
     Level::Both, 5, "or-read-as-parallel", nullptr},

    // unknown-row-type: retyped to the nearest type, when there is one.
    {"Start Parallel, Series, Operation 1, Seires, Operation 2, End Parallel", Level::Both, 4,
     "unknown-row-type",
     "retype row 4 from \"Seires\" to Series (changes-chart: operation 1 | operation 2: before -> "
     "in parallel)"},
    {"Start Parallel, Series, Operation 1, Series, Operation 2, End Paralel", Level::Both, 6,
     "unknown-row-type", "retype row 6 from \"End Paralel\" to End Parallel (keeps-chart)"},
    {"Operation 1, Comment", Level::Both, 2, "unknown-row-type", ""},

    // duplicate-id: only a new ID clears it.
    {"Start Parallel, Series, Operation 1, Series, Operation 1, End Parallel", Level::Both, 5,
     "duplicate-id", ""},

    // hidden-structure-row: a hidden row counts as absent to both readers,
    // so deleting it changes nothing; showing it changes the chart.
    {"Start Parallel, Series, Operation 1, Series (hidden), Operation 2, End Parallel",
     Level::Both, 4, "hidden-structure-row",
     "delete the hidden Series at row 4 (keeps-chart); show the hidden Series at row 4 "
     "(changes-chart: operation 1 | operation 2: before -> in parallel)"},
    {"Start Parallel (hidden), Series, Operation 1, Series, Operation 2, End Parallel",
     Level::Both, 1, "hidden-structure-row",
     "delete the hidden Start Parallel at row 1 (keeps-chart); show the hidden Start Parallel at "
     "row 1 (changes-chart: operation 1 | operation 2: before -> in parallel)"},
};

TEST(FixCasesTest, EachCodeIsOfferedTheFixesThatClearItAndSaysWhichKeepTheChart) {
    for (const FixCase& one : kFixCases) {
        SCOPED_TRACE(std::string(one.rows) + ": " + one.code + " at row " +
                     std::to_string(one.row));
        const std::vector<CRowFinding> findings =
            zradvice::adviseRows(zrtest::rowsFromNotation(one.rows), one.level);
        const CRowFinding* found = nullptr;
        for (const CRowFinding& finding : findings) {
            if (finding.row == one.row && finding.code == one.code) {
                EXPECT_EQ(found, nullptr) << "two findings of the code at the row";
                found = &finding;
            }
        }
        if (one.fixes == nullptr) {
            EXPECT_EQ(found, nullptr) << "a finding where none was expected";
            continue;
        }
        ASSERT_NE(found, nullptr) << "no such finding";
        EXPECT_EQ(fixesText(*found), one.fixes);
        // The hint names the first fix, and a finding without a fix that
        // keeps the chart says so last.
        EXPECT_EQ(found->hint.str(),
                  found->fixes.getSize() > 0 ? found->fixes[0].summary.str() : "");
        const bool keeps = found->fixes.getSize() > 0 &&
                           found->fixes[0].kind == CRowFix::Kind::KeepsChart;
        const std::string message = found->message.str();
        const bool saysNone =
            message.find(". Every edit near it that clears it changes the chart") !=
                std::string::npos ||
            message.find(". No edit of one or two rows near it clears it") != std::string::npos;
        EXPECT_EQ(saysNone, !keeps) << message;
    }
}

// The fixes of an Or block outside every parallel block, in full: what each
// changes, what the block lists gain, its diff and the rows after it.
TEST(FixCasesTest, FixesThatChangeTheChartSayHowAndApplyAsTheirDiffShows) {
    const std::vector<zrdataio::StoredRow> rows =
        zrtest::rowsFromNotation("Start Or, Series, Operation 106, Series, Operation 107, End Or");
    const std::vector<CRowFinding> findings = zradvice::adviseRows(rows, Level::Both);
    ASSERT_GE(findings.size(), 2u);

    ASSERT_EQ(findings[0].code, "empty-branch");
    ASSERT_EQ(findings[0].fixes.getSize(), 1);
    const CRowFix& unskip = findings[0].fixes[0];
    EXPECT_EQ(unskip.chartChangeCount, 1);
    EXPECT_EQ(unskip.consequence.str(),
              "changes the chart: the Or block at row 1 may no longer be skipped; the block lists "
              "stay as they are");
    EXPECT_EQ(unskip.diff.str(), "@@ -1,3 +1,2 @@\n 1 Start Or\n-2 Series\n 2 Operation 106\n");
    std::vector<zrdataio::StoredRow> after = zradvice::applyFix(rows, unskip);
    EXPECT_EQ(after.size(), 5u);
    EXPECT_EQ(after[1].type, "Operation");

    ASSERT_EQ(findings[1].code, "or-outside-parallel");
    ASSERT_EQ(findings[1].fixes.getSize(), 1);
    const CRowFix& wrap = findings[1].fixes[0];
    EXPECT_EQ(wrap.chartChangeCount, 1);
    EXPECT_EQ(wrap.consequence.str(),
              "changes the chart: operation 106 | operation 107: the rules now read in parallel, "
              "the chart alternatives; the block lists gain operation 106 and operation 107");
    after = zradvice::applyFix(rows, wrap);
    ASSERT_EQ(after.size(), 8u);
    EXPECT_EQ(after.front().type, "Start Parallel");
    EXPECT_EQ(after.back().type, "End Parallel");
}

}  // namespace
