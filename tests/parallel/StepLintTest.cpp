// SPDX-License-Identifier: Apache-2.0
#include <fstream>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ForwardingBackends.h"
#include "LintAgreement.h"
#include "ParallelFixture.h"
#include "advice/StepAdvice.h"
#include "parallel/StepLint.h"
#include "support/WorkedExamples.h"
#include "textrecipe/SharedTextRecipeFunctions.h"

namespace {

// Checks the findings that lint gives for the rows of a step, by exact text for chosen rows and by
// agreement with the built block lists for random ones. Each case is written to the model under
// its own step ID, linted, and its findings compared as one string or picked out by row and code.
// RecipeWriter and slip produce nearly well-formed steps for the random test. The last test reads
// the table of codes in the documentation, runs its example rows through the advice and compares
// severity and fixes with what the table says.
class StepLintTest : public zrtest::ParallelFixture {};

// The findings of the step, one a line: "ROW severity code level", with
// "ROW-END" for a finding that spans rows.
std::string findingsText(long stepID, CRowFinding::Level level) {
    Array<CRowFinding> findings;
    // A failed read gives a word of its own, since an empty string already means a step without
    // findings.
    if (!CStepLint::lintStep(stepID, level, findings)) {
        return "unreadable";
    }
    std::string text;
    for (int i = 0; i < findings.getSize(); ++i) {
        const CRowFinding& finding = findings[i];
        // Findings are joined with "; " in the order lint gave them, so an expected text fixes
        // their order as well. A finding on one row has endRow equal to row and prints "5", while
        // one over rows 1 to 5 prints "1-5".
        text += (text.empty() ? "" : "; ") + std::to_string(finding.row) +
                (finding.endRow != finding.row ? "-" + std::to_string(finding.endRow) : "") + " " +
                CRowFinding::severityName(finding.severity) + " " + finding.code.str() + " " +
                CRowFinding::levelName(finding.level);
    }
    return text;
}

// The worked examples of both levels: their rows give exactly the findings
// that their block lists imply.
TEST_F(StepLintTest, WorkedExamplesGiveTheFindingsTheirListsImply) {
    long stepID = 1;
    for (const zrtest::WorkedExample& one : zrtest::kWorkedExamples) {
        SCOPED_TRACE(one.rows);
        m_model.setRows(stepID, one.rows);
        // Asking for both levels in one call merges a finding that holds at either level into one
        // entry named "both", as the expected texts show.
        EXPECT_EQ(findingsText(stepID, CRowFinding::Level::Both), one.findings);
        ++stepID;
    }
}

// A row sequence in the notation that setRows takes and the complete text expected from
// findingsText. An empty text means that lint must stay silent, so a case also fails on a finding
// too many.
struct LintCase {
    const char* rows;
    const char* findings;
};

// One or more row sequences for each code, with the exact findings.
const LintCase kCodeCases[] = {
    // unclosed-block: never closed; the item closed into it is spanned by
    // the block's finding, the one left in an open series is not.
    {"Start Parallel, Series, Operation 1, Series, Operation 2",
     "1-5 error unclosed-block both; 5 error item-lost-with-series operation"},
    // ...or replaced before any series of it closed, while it holds items.
    {"Start Parallel, Series, Start Parallel, Operation 1, Series, Operation 2, End Parallel, "
     "End Parallel",
     "1-8 error unclosed-block operation; 8 error block-added-twice operation"},
    // surplus-end-parallel
    {"Start Parallel, Series, Operation 1, Series, Operation 2, End Parallel, End Parallel",
     "7 error surplus-end-parallel both"},
    // item-outside-series: after "Start Parallel" before the first series.
    {"Start Parallel, Operation 1, Series, Operation 2, Series, Operation 3, End Parallel",
     "2 error item-outside-series operation"},
    // item-lost-with-series: only hidden rows follow it.
    {"Start Parallel, Series, Operation 1, End Parallel (hidden)",
     "1-4 error unclosed-block both; 3 error item-lost-with-series operation; "
     "4 note hidden-structure-row both"},
    // ...a row that does not end the series comes first, so the block is
    // added without it; at unit-procedure level the same rows are a block
    // of one branch.
    {"Start Parallel, Series, Operation 1, Unit Procedure 5, End Parallel",
     "1-5 warning single-branch-block unit-procedure; 3 error item-lost-with-series operation"},
    // ...its series joins a block already added, which is never added again.
    {"Start Parallel, Start Parallel, Series, Unit Procedure 1, Series, Unit Procedure 2, "
     "End Parallel, Series, Unit Procedure 3, End Or",
     "1-10 error unclosed-block unit-procedure; 9 error item-lost-with-series unit-procedure"},
    // block-replaced, at either level.
    {"Start Parallel, Series, Operation 1, Series, Start Parallel, Series, Operation 2, Series, "
     "Operation 3, End Parallel",
     "1-5 error block-replaced operation"},
    {"Start Parallel, Series, Unit Procedure 1, Series, Unit Procedure 2, Start Parallel, "
     "Series, Unit Procedure 3, Series, Unit Procedure 4, End Parallel",
     "1-6 error block-replaced unit-procedure; 5 error item-lost-with-series unit-procedure"},
    // empty-block, and a block of the other level's items, which is none.
    {"Start Parallel, Series, End Parallel", "1-3 warning empty-block both"},
    {"Start Parallel, End Parallel", "1-2 warning empty-block both"},
    {"Start Parallel, Series, Unit Procedure 5, Series, End Parallel", ""},
    // single-branch-block, and a second branch of the other level's items.
    {"Start Parallel, Series, Operation 1, Operation 2, End Parallel",
     "1-5 warning single-branch-block operation"},
    {"Start Parallel, Series, Operation 1, Series, Unit Procedure 2, End Parallel", ""},
    // or-outside-parallel
    {"Start Or, Operation 1, End Or",
     "1 warning or-outside-parallel both; 3 warning or-outside-parallel both"},
    // unknown-row-type
    {"Start Paralel, Series, Operation 1", "1 warning unknown-row-type both"},
    // duplicate-id: visible items of one level, inside blocks or not.
    {"Start Parallel, Series, Operation 7, Series, Operation 7, End Parallel",
     "5 warning duplicate-id operation"},
    {"Operation 3, Unit Procedure 3, Operation 3, Unit Procedure 3, Operation 3 (hidden)",
     "3 warning duplicate-id operation; 4 warning duplicate-id unit-procedure"},
    {"Operation 3, Operation 3, Operation 3",
     "2 warning duplicate-id operation; 3 warning duplicate-id operation"},
    // hidden-structure-row; a hidden item is no structure row.
    {"Start Parallel (hidden), Series (hidden), Start Or (hidden), End Or (hidden), "
     "Operation 1 (hidden), End Parallel (hidden)",
     "1 note hidden-structure-row both; 2 note hidden-structure-row both; "
     "3 note hidden-structure-row both; 4 note hidden-structure-row both; "
     "6 note hidden-structure-row both"},
    // Nothing to explain.
    {"", ""},
    {"Start Parallel, Start Or, Operation 1, Series, Operation 2, End Or, Series, Operation 3, "
     "End Parallel",
     ""},
};

TEST_F(StepLintTest, EachCodeNamesTheRowsItIsAbout) {
    long stepID = 1;
    for (const LintCase& one : kCodeCases) {
        // Puts the rows in the failure message, because the step ID alone would not tell which
        // case failed.
        SCOPED_TRACE(one.rows);
        m_model.setRows(stepID, one.rows);
        EXPECT_EQ(findingsText(stepID, CRowFinding::Level::Both), one.findings);
        ++stepID;
    }
}

TEST_F(StepLintTest, OneLevelGivesItsOwnFindingsUnderItsName) {
    m_model.setRows(1,
                    "Start Paralel, Start Parallel, Series, Unit Procedure 1, Operation 2, "
                    "Operation 2, End Parallel");
    // The two visible rows of Operation 2 stand in one series, which makes a block of one branch
    // and a repeated ID at row 6. Row 1 is reported under the level asked for, not as "both".
    EXPECT_EQ(findingsText(1, CRowFinding::Level::Operation),
              "1 warning unknown-row-type operation; 2-7 warning single-branch-block operation; "
              "6 warning duplicate-id operation");
    // At this level the same block gives another fault: the Operation at row 5 follows Unit
    // Procedure 1 without ending its series, so the item at row 4 is lost.
    EXPECT_EQ(findingsText(1, CRowFinding::Level::UnitProcedure),
              "1 warning unknown-row-type unit-procedure; "
              "4 error item-lost-with-series unit-procedure");
}

TEST_F(StepLintTest, NestedPassesShareTheFirstReadUnlessTheStepChangedUnderThem) {
    // Two blocks nested right after operations: lint asks once, when the
    // passes are over, whether the step changed.
    m_model.setRows(1,
                    "Start Parallel, Series, Operation 1, Start Parallel, Series, Operation 2, "
                    "Start Parallel, Series, Operation 3, End Parallel, Series, Operation 4, "
                    "End Parallel, Series, Operation 5, End Parallel");
    {
        // The inner scope ends the life of this backend before the second half of the test writes
        // its step and sets up another one.
        zrtest::AskCountingBackend unchanged;
        // Just the innermost block, rows 7 to 10, has a single branch. The two around it have two
        // branches each, [2] and [4], and [1] and [5].
        EXPECT_EQ(findingsText(1, CRowFinding::Level::Both),
                  "7-10 warning single-branch-block operation");
        // Two nested blocks still cost one question and one visit, so the count must not grow with
        // the nesting.
        EXPECT_EQ(unchanged.asks(), 1);
        EXPECT_EQ(unchanged.visits(), 1);
    }
    // Another connection hides the nested block's End Parallel when lint
    // asks: the nested pass is watched again over the rows as they are now.
    m_model.setRows(2,
                    "Start Parallel, Series, Operation 1, Start Parallel, Series, Operation 2, "
                    "End Parallel, Series, Operation 3, End Parallel");
    // The findings before the change, taken from the same step, so that the different text below
    // can come only from the hidden row.
    EXPECT_EQ(findingsText(2, CRowFinding::Level::Both),
              "4-7 warning single-branch-block operation");
    zrtest::StoreReadsBackend changing([this] {
        // Position 7 is the nested block's End Parallel, counted from 1 like the rows of the
        // findings. The update runs from inside the lint call, not before it.
        m_model.exec("UPDATE text_recipe_rows SET hidden = 1 WHERE step_id = 2 AND position = 7");
    });
    // With row 7 hidden, the End Parallel at row 10 closes the block opened at row 4, which now
    // has the branches [2] and [3] and is no longer single. Nothing is left to close the block of
    // row 1, hence the error over rows 1 to 10.
    EXPECT_EQ(findingsText(2, CRowFinding::Level::Both),
              "1-10 error unclosed-block operation; 7 note hidden-structure-row operation");
    // The second visit is the repeated pass over the changed rows; the unchanged step above needed
    // one.
    EXPECT_EQ(changing.visits(), 2);
}

TEST_F(StepLintTest, AppendsToTheCallersFindingsAndFailsOnRowsThatCannotBeRead) {
    m_model.setRows(1, "Start Parallel, Series, End Parallel");
    Array<CRowFinding> findings;
    // A finding that is there beforehand shows whether lint appends or starts afresh: the new one
    // must land at index 1.
    findings.add(CRowFinding());
    ASSERT_TRUE(CStepLint::lintStep(1, CRowFinding::Level::Both, findings));
    ASSERT_EQ(findings.getSize(), 2);
    EXPECT_EQ(findings[1].code, "empty-block");
    EXPECT_EQ(findings[1].type, "Start Parallel");
    // The Start Parallel row was written without an ID, and the finding carries -1 for it.
    EXPECT_EQ(findings[1].id, -1);

    // A level value of 0 names neither level and makes the call fail before it adds a finding.
    EXPECT_FALSE(CStepLint::lintStep(1, static_cast<CRowFinding::Level>(0), findings));
    // Having no rows is not a failure: the call succeeds and adds nothing, unlike the missing
    // model file below.
    EXPECT_TRUE(CStepLint::lintStep(99, CRowFinding::Level::Both, findings))
        << "a step the model does not hold has no rows";
    zrdataio::setModelPath(m_model.folder().file("missing.zrmodel"));
    EXPECT_FALSE(CStepLint::lintStep(1, CRowFinding::Level::Both, findings));
    // The size covers the three calls above at once: neither the two failures nor the step without
    // rows may add to the caller's array.
    EXPECT_EQ(findings.getSize(), 2);
    // The path was changed through a free function and not on m_model, so it is put back here
    // before the fixture is torn down.
    zrdataio::setModelPath(m_model.path());
}

// One finding to look for in a step: row and code pick it out, and message is its whole wording.
// The level matters because the same rows are explained in other words at each level, as for a
// Start Parallel directly inside a branch.
struct MessageCase {
    const char* rows;
    CRowFinding::Level level;
    int row;
    const char* code;
    const char* message;
};

// The words of every finding, one case for each way a code is worded: what
// the rules did, and where the rules explain it, why, as a second sentence.
const MessageCase kMessageCases[] = {
    {"Start Parallel, Series, Operation 1, Series, Operation 2", CRowFinding::Level::Both, 1,
     "unclosed-block",
     "no End Parallel closes the block of this Start Parallel: the block is never added"},
    {"Start Parallel, Series, Start Parallel, Operation 1, Series, Operation 2, End Parallel, "
     "End Parallel",
     CRowFinding::Level::Operation, 1, "unclosed-block",
     "the block of this Start Parallel is never added: the Start Parallel at row 3 replaces it "
     "before any of its series is closed. A nested block counts only right after an operation "
     "of its branch"},
    {"Start Parallel, Series, Start Parallel, Unit Procedure 1, Series, Unit Procedure 2, "
     "End Parallel, End Parallel",
     CRowFinding::Level::UnitProcedure, 1, "unclosed-block",
     "the block of this Start Parallel is never added: the Start Parallel at row 3 replaces it "
     "before any of its series is closed. Blocks do not nest at unit-procedure level: a Start "
     "Parallel inside a block replaces the block around it"},
    {"Start Parallel, Series, Start Parallel, Operation 1, Series, Operation 2, End Parallel, "
     "End Parallel",
     CRowFinding::Level::Operation, 8, "block-added-twice",
     "this End Parallel adds the block of the Start Parallel at row 3 once more; the End "
     "Parallel at row 7 added it already, so its items count twice. A nested block counts only "
     "right after an operation of its branch"},
    {"Start Parallel, Series, Operation 1, Series, Start Parallel, Series, Operation 2, Series, "
     "Operation 3, End Parallel",
     CRowFinding::Level::Operation, 1, "block-replaced",
     "the block of this Start Parallel is never added: the Start Parallel at row 5 replaces it, "
     "and its 1 series is lost. A nested block counts only right after an operation of its "
     "branch"},
    {"Start Parallel, Series, Operation 1, Series, Operation 2, Series, Start Parallel, Series, "
     "Operation 3, End Parallel",
     CRowFinding::Level::Operation, 1, "block-replaced",
     "the block of this Start Parallel is never added: the Start Parallel at row 7 replaces it, "
     "and its 2 series are lost. A nested block counts only right after an operation of its "
     "branch"},
    {"End Parallel", CRowFinding::Level::Both, 1, "surplus-end-parallel",
     "this End Parallel closes no block: no Start Parallel is open here"},
    {"Start Parallel, Series, Operation 1, Start Parallel, Start Parallel, Series, Operation 2, "
     "End Parallel, End Parallel, End Parallel",
     CRowFinding::Level::Operation, 10, "surplus-end-parallel",
     "this End Parallel closes no block: the End Parallel at row 9 already closed the last "
     "block open here. The block rows above it are counted other than written"},
    {"Start Parallel, Operation 1, Series, Operation 2, End Parallel",
     CRowFinding::Level::Operation, 2, "item-outside-series",
     "operation 1 is not recorded: no Series or Start Or after the Start Parallel at row 1 "
     "opens a branch for it"},
    {"Start Parallel, Series, Operation 1, Start Parallel, Series, Operation 2, End Parallel, "
     "Operation 3, End Parallel",
     CRowFinding::Level::Operation, 8, "item-outside-series",
     "operation 3 is not recorded: it follows the nested block that starts at row 4 in the "
     "same branch, and that branch ended before the nested block"},
    {"Start Parallel, Start Or, Operation 1, End Or, Operation 2, End Parallel",
     CRowFinding::Level::Operation, 5, "item-outside-series",
     "operation 2 is not recorded: its branch ended at the End Or at row 4 and no Series or "
     "Start Or opens another"},
    {"Start Parallel, Series, Operation 1, Start Parallel, Start Parallel, Series, Operation 2, "
     "End Parallel, End Parallel, Series, Operation 3, End Parallel",
     CRowFinding::Level::Operation, 11, "item-outside-series",
     "operation 3 is not recorded: no block is open here as the rows are counted: the End "
     "Parallel at row 9 closed the last one. The block rows above it are counted other than "
     "written"},
    {"Start Parallel, Series, Operation 1, Start Or, Operation 2, End Parallel",
     CRowFinding::Level::Operation, 3, "item-lost-with-series",
     "operation 1 is not recorded: the Start Or at row 4 does not end its series, and opens a "
     "new series in its place. A Start Or never ends the series of the operation before it"},
    {"Start Parallel, Series, Unit Procedure 1, Operation 11, Series, Unit Procedure 2, "
     "End Parallel",
     CRowFinding::Level::UnitProcedure, 3, "item-lost-with-series",
     "unit procedure 1 is not recorded: the Operation at row 4 does not end its series, and the "
     "Series at row 5 opens a new series in its place. A series ends only when the next "
     "visible row after its unit procedure is Series, End Or or End Parallel"},
    // A Start Parallel ends an operation's series, not a unit procedure's.
    {"Start Parallel, Series, Unit Procedure 1, Start Parallel, Series, Unit Procedure 2, "
     "End Parallel, End Parallel",
     CRowFinding::Level::UnitProcedure, 3, "item-lost-with-series",
     "unit procedure 1 is not recorded: the Start Parallel at row 4 does not end its series, and "
     "the Series at row 5 opens a new series in its place. A series ends only when the next "
     "visible row after its unit procedure is Series, End Or or End Parallel"},
    {"Start Parallel, Series, Operation 1, Unit Procedure 5, End Parallel",
     CRowFinding::Level::Operation, 3, "item-lost-with-series",
     "operation 1 is not recorded: the Unit Procedure at row 4 does not end its series, so the "
     "series is never added. A series ends only when the next visible row after its operation "
     "is Series, End Or, End Parallel or Start Parallel"},
    {"Start Parallel, Series, Unit Procedure, Operation 1, Series, Unit Procedure 2, "
     "End Parallel",
     CRowFinding::Level::UnitProcedure, 3, "item-lost-with-series",
     "unit procedure without ID is not recorded: the Operation at row 4 does not end its "
     "series, and the Series at row 5 opens a new series in its place. A series ends only when "
     "the next visible row after its unit procedure is Series, End Or or End Parallel"},
    {"Start Parallel, Series, Operation 1", CRowFinding::Level::Operation, 3,
     "item-lost-with-series",
     "operation 1 is not recorded: no row follows its series, so the series is never added. A "
     "series is added only when a visible row after its last operation ends it"},
    {"Start Parallel, Series, Operation 1, End Parallel (hidden)", CRowFinding::Level::Operation, 3,
     "item-lost-with-series",
     "operation 1 is not recorded: only hidden rows follow its series, so the series is never "
     "added. A series is added only when a visible row after its last operation ends it"},
    {"Start Parallel, Start Parallel, Series, Unit Procedure 1, Series, Unit Procedure 2, "
     "End Parallel, Series, Unit Procedure 3, End Or",
     CRowFinding::Level::UnitProcedure, 9, "item-lost-with-series",
     "unit procedure 3 is not recorded: its series joins the block that the End Parallel at row "
     "7 already added, and no End Parallel adds that block again"},
    {"Start Parallel, Series, Unit Procedure 1, Start Parallel, Unit Procedure 2, Series, "
     "Unit Procedure 3",
     CRowFinding::Level::UnitProcedure, 3, "item-lost-with-series",
     "unit procedure 1 is not recorded: its series joins the block of the Start Parallel at row "
     "4, which is never added"},
    {"Start Parallel, Series, End Parallel", CRowFinding::Level::Both, 1, "empty-block",
     "this block holds no items: it is added without any series"},
    {"Start Parallel, Series, Operation 1, End Parallel", CRowFinding::Level::Operation, 1,
     "single-branch-block", "this block has a single branch: nothing in it runs in parallel"},
    {"Start Or", CRowFinding::Level::Both, 1, "or-outside-parallel",
     "this Start Or stands outside every parallel block and has no effect. The block lists "
     "record nothing of an Or block outside a parallel block; inside one, its branches would "
     "count as parallel series, not as alternatives"},
    {"End Or", CRowFinding::Level::Both, 1, "or-outside-parallel",
     "this End Or stands outside every parallel block and has no effect. The block lists "
     "record nothing of an Or block outside a parallel block; inside one, its branches would "
     "count as parallel series, not as alternatives"},
    // A near miss of a row type and a far one are worded alike.
    {"Start Paralel", CRowFinding::Level::Both, 1, "unknown-row-type",
     "the row type \"Start Paralel\" is none of the seven row types: the row plays no part. The "
     "row types are Unit Procedure, Operation, Start Parallel, Series, End Parallel, Start Or, "
     "End Or"},
    {"SERIES S", CRowFinding::Level::Both, 1, "unknown-row-type",
     "the row type \"SERIES S\" is none of the seven row types: the row plays no part. The row "
     "types are Unit Procedure, Operation, Start Parallel, Series, End Parallel, Start Or, End "
     "Or"},
    {"Comment", CRowFinding::Level::Both, 1, "unknown-row-type",
     "the row type \"Comment\" is none of the seven row types: the row plays no part. The row "
     "types are Unit Procedure, Operation, Start Parallel, Series, End Parallel, Start Or, End "
     "Or"},
    {"Unit Procedure 4, Unit Procedure 4", CRowFinding::Level::UnitProcedure, 2, "duplicate-id",
     "unit procedure ID 4 is already used by the unit procedure at row 1. The block queries "
     "cannot tell the two apart"},
    {"Operation 4, Operation 4, Operation 4", CRowFinding::Level::Operation, 3, "duplicate-id",
     "operation ID 4 is already used by the operation at row 1. The block queries cannot tell "
     "the two apart"},
    {"Start Parallel (hidden)", CRowFinding::Level::Both, 1, "hidden-structure-row",
     "this hidden Start Parallel row counts as absent: it opens no block"},
    {"End Parallel (hidden)", CRowFinding::Level::Both, 1, "hidden-structure-row",
     "this hidden End Parallel row counts as absent: it closes no block"},
    {"Series (hidden)", CRowFinding::Level::Both, 1, "hidden-structure-row",
     "this hidden Series row counts as absent: it neither opens nor ends a series"},
    {"Start Or (hidden)", CRowFinding::Level::Both, 1, "hidden-structure-row",
     "this hidden Start Or row counts as absent: it opens no series"},
    {"End Or (hidden)", CRowFinding::Level::Both, 1, "hidden-structure-row",
     "this hidden End Or row counts as absent: it ends no series"},
};

// Lint names no edit: a hint and fixes come only with verified fixes.
TEST_F(StepLintTest, FindingsSayWhatTheRulesDidAndWhyButNameNoEdit) {
    long stepID = 1;
    for (const MessageCase& one : kMessageCases) {
        SCOPED_TRACE(one.rows);
        m_model.setRows(stepID, one.rows);
        Array<CRowFinding> findings;
        ASSERT_TRUE(CStepLint::lintStep(stepID, one.level, findings));
        // Without this flag a case whose finding never appears would pass, since the comparisons
        // below would simply not run.
        bool found = false;
        for (int i = 0; i < findings.getSize(); ++i) {
            const CRowFinding& finding = findings[i];
            // Other findings of the step are passed over, because a case is about one wording; the
            // complete sets of findings are compared in the code cases.
            if (finding.row == one.row && finding.code == one.code) {
                EXPECT_EQ(finding.message.str(), one.message);
                // Lint alone leaves hint and fixes empty. Fixes are looked for further down, in
                // the findings that CStepAdvice gives.
                EXPECT_EQ(finding.hint.str(), "");
                EXPECT_EQ(finding.fixes.getSize(), 0);
                found = true;
            }
        }
        EXPECT_TRUE(found) << "no " << one.code << " at row " << one.row;
        ++stepID;
    }
}

// Random rows, with a unique ID per row, kept to the types and hidden marks
// that make the rules interesting.
std::vector<zrdataio::StoredRow> randomRows(std::mt19937& random) {
    // Operation stands twice, so it is drawn two times in nine, and Comment is a type the rules do
    // not know. The range 0 to 8 below must follow the length of this array.
    static const char* const kTypes[] = {"Start Parallel", "End Parallel",   "Series",
                                         "Start Or",       "End Or",         "Operation",
                                         "Operation",      "Unit Procedure", "Comment"};
    std::uniform_int_distribution<int> length(0, 30);
    std::uniform_int_distribution<int> type(0, 8);
    std::uniform_int_distribution<int> percent(0, 99);
    // A length of 0 can be drawn, so the step without rows is covered too.
    std::vector<zrdataio::StoredRow> rows(static_cast<size_t>(length(random)));
    long id = 1;
    for (zrdataio::StoredRow& row : rows) {
        row.type = kTypes[type(random)];
        row.id = id++;
        // Hides about one row in ten, structure rows and items alike.
        row.hidden = percent(random) < 10;
    }
    return rows;
}

// Rows of well-formed nested blocks, so that one slip gives one fault:
// operations, unit procedures with their operations hidden, and blocks of
// one to three branches, each opening with an operation when it nests a
// block.
class RecipeWriter {
  public:
    // Keeps a reference to the generator, which must outlive the writer. Writer and test draw from
    // the same stream, so an extra draw in one changes what the other produces afterwards.
    explicit RecipeWriter(std::mt19937& random) : m_random(random) {}

    // Moves the rows out to spare a copy, which leaves m_rows in an unspecified state; the clear
    // at the start makes the writer usable again for the next recipe.
    std::vector<zrdataio::StoredRow> write() {
        m_rows.clear();
        sequence(0);
        return std::move(m_rows);
    }

  private:
    // Gives a number from 0 to below - 1, so pick(3) is 0, 1 or 2. The argument must be at least
    // 1.
    int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(m_random); }

    // The ID is the row's place counted from 1, worked out before the row is added: the first row
    // gets 1, the second 2. IDs are therefore unique within a recipe until slip changes it.
    void add(const char* type, bool hidden = false) {
        m_rows.push_back(zrdataio::StoredRow{type, static_cast<long>(m_rows.size()) + 1, hidden});
    }

    // Writes one to three entries, so neither a recipe nor a branch is ever empty. sequence and
    // block call each other, and the depth they pass on bounds the recursion.
    void sequence(int depth) {
        const int length = 1 + pick(3);
        for (int i = 0; i < length; ++i) {
            // Depth counts the blocks around this sequence. At depth 2 a block may still be
            // opened, at depth 3 no more, so at most three blocks stand inside one another. The
            // depth is tested first, so at depth 3 nothing is drawn for this choice.
            if (depth < 3 && pick(3) == 0) {
                // The visible operation must come directly before the block: at operation level a
                // nested block counts only right after an operation of its branch.
                add("Operation");
                block(depth + 1);
            } else if (pick(2) == 0) {
                add("Unit Procedure");
                // Hidden, because a visible Operation after the unit procedure would not end its
                // series, and the unit procedure would be lost.
                add("Operation", true);
            } else {
                add("Operation");
            }
        }
    }

    // Writes a whole block, with its Start Parallel and End Parallel in balance. One to three
    // branches are drawn, so blocks with a single branch occur as well.
    void block(int depth) {
        add("Start Parallel");
        const int branches = 1 + pick(3);
        for (int b = 0; b < branches; ++b) {
            // One branch in four opens with Start Or instead of Series. No End Or is written for
            // it: the next branch or the End Parallel follows directly.
            add(pick(4) == 0 ? "Start Or" : "Series");
            // The depth was already raised by the caller, so the entries of this branch get the
            // count that includes this block.
            sequence(depth);
        }
        add("End Parallel");
    }

    std::mt19937& m_random;
    std::vector<zrdataio::StoredRow> m_rows;
};

// One or two slips of the kind engineers make: a row left out, written
// twice, hidden, or of another type.
void slip(std::vector<zrdataio::StoredRow>& rows, std::mt19937& random) {
    // The types a slip can write over a row. The draw from 0 to 5 in the default case must match
    // these six entries.
    static const char* const kTypes[] = {"Start Parallel", "End Parallel", "Series",
                                         "Start Or",       "End Or",       "Operation"};
    // Zero can be drawn too, so about a third of the recipes stay exactly as the writer made them.
    const int slips = std::uniform_int_distribution<int>(0, 2)(random);
    // The test for empty rows is needed in each turn: removing the one row of a short recipe
    // leaves none, and rows.size() - 1 would then wrap round to a huge index.
    for (int i = 0; i < slips && !rows.empty(); ++i) {
        const size_t at = std::uniform_int_distribution<size_t>(0, rows.size() - 1)(random);
        switch (std::uniform_int_distribution<int>(0, 3)(random)) {
            case 0:
                rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(at));
                break;
            case 1:
                // The copy goes in before the original, so afterwards rows[at] is the copy.
                rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), rows[at]);
                // Gives the copy an ID of its own instead of the original's: doubling the row at
                // index 4 makes it 1004.
                rows[at].id = 1000 + static_cast<long>(at);
                break;
            case 2:
                // Works both ways: a visible row disappears from the rules, and the hidden
                // operation behind a unit procedure comes into view, which costs that unit
                // procedure its series.
                rows[at].hidden = !rows[at].hidden;
                break;
            default:
                // The draw can hit the type the row already has, and then this slip changes
                // nothing.
                rows[at].type = kTypes[std::uniform_int_distribution<int>(0, 5)(random)];
                break;
        }
    }
}

TEST_F(StepLintTest, RandomRowsKeepThePromiseAgainstTheBuiltLists) {
    // The fixed seed makes the generator give the same numbers in each run, so a failing round
    // comes back when the test is repeated with the same standard library.
    std::mt19937 random(20261222);
    RecipeWriter writer(random);
    for (int round = 0; round < 600; ++round) {
        const long stepID = round + 1;
        // Drawn in even rounds as well, where the result is replaced. The draws still move the
        // generator on, so skipping them there would change the rows of the rounds that follow.
        std::vector<zrdataio::StoredRow> written = randomRows(random);
        if (round % 2 == 0) {
            // Even rounds take a well-formed recipe with up to two slips, odd rounds keep the
            // loose random rows. The first kind reaches deep nesting with few faults, the second
            // many faults at once.
            written = writer.write();
            slip(written, random);
        }
        m_model.setRows(stepID, written);
        Array<CDataExchangeTextRecipe> rows;
        // Reads the rows back from the model, so the findings are judged against the stored step
        // and not against the vector it was written from.
        ASSERT_TRUE(CSharedTextRecipeFunctions::readTextRecipeData(stepID, -1, "all", rows));
        SCOPED_TRACE(zrtest::notationOf(rows));
        CSharedParallelBlockStructure structure(stepID);
        // The constructor above built the operation-level list alone; the other list needs this
        // call, or the second comparison would have nothing to compare with.
        structure.buildUpParallelBlockList(stepID);
        Array<CRowFinding> findings;
        ASSERT_TRUE(CStepLint::lintStep(stepID, CRowFinding::Level::Both, findings));
        // The flag chooses the level, false for operations and true for unit procedures, and must
        // go with the list passed beside it. The result describes a disagreement between rows,
        // list and findings, and is empty when there is none.
        EXPECT_EQ(zrtest::lintDisagreement(rows, false, structure.m_parallelBlockList, findings),
                  "");
        EXPECT_EQ(zrtest::lintDisagreement(rows, true, structure.m_upParallelBlockList, findings),
                  "");
    }
}

// The cells of a table row of the documentation, backquotes taken off.
std::vector<std::string> tableCells(const std::string& line) {
    std::vector<std::string> cells;
    // Dropping the leading bar keeps an empty cell from appearing in front. After the closing bar
    // nothing is left to read, so a row of four columns gives exactly four cells.
    std::stringstream stream(line.substr(1));
    std::string cell;
    while (std::getline(stream, cell, '|')) {
        std::string text;
        for (const char ch : cell) {
            if (ch != '`') {
                text += ch;
            }
        }
        // Cuts the blanks at both ends: in " error " the first other character is at 1 and the
        // last at 5, which gives 5 characters from 1. A cell must hold something besides blanks
        // and backquotes, since substr throws when the search finds no start.
        cells.push_back(text.substr(text.find_first_not_of(' '),
                                    text.find_last_not_of(' ') - text.find_first_not_of(' ') + 1));
    }
    return cells;
}

// The fixes that a cell of the codes' table names: each "`SUMMARY` (KIND".
std::vector<std::string> documentedFixes(const std::string& cell) {
    // The first group takes the summary between backquotes, the second the kind after the opening
    // bracket. The closing bracket is not part of the pattern, so a remark may follow the kind
    // inside the brackets.
    static const std::regex kFix("`([^`]+)` \\((keeps-chart|changes-chart)");
    std::vector<std::string> fixes;
    for (auto match = std::sregex_iterator(cell.begin(), cell.end(), kFix);
         match != std::sregex_iterator(); ++match) {
        // Put together in the same form as in offeredFixes, so that the two lists can be compared
        // as plain strings.
        fixes.push_back((*match)[1].str() + " (" + (*match)[2].str() + ")");
    }
    return fixes;
}

// Every fix of the findings of that code, as "SUMMARY (KIND)"; `severity`
// is the severity of the first such finding, empty when there is none.
std::vector<std::string> offeredFixes(long stepID, const std::string& code, std::string& severity) {
    Array<CRowFinding> findings;
    // Asks the advice rather than lint, because findings from lint alone carry no fixes.
    EXPECT_TRUE(CStepAdvice::adviseStep(stepID, CRowFinding::Level::Both, findings));
    std::vector<std::string> fixes;
    for (const CRowFinding& finding : findings) {
        // Only an empty severity is filled, so the first finding of the code decides and later
        // ones do not overwrite it. The caller must pass in an empty string.
        if (severity.empty() && finding.code == code.c_str()) {
            severity = CRowFinding::severityName(finding.severity);
        }
        // The code is tested in the loop condition, so a finding of another code adds none of its
        // fixes.
        for (int i = 0; finding.code == code.c_str() && i < finding.fixes.getSize(); ++i) {
            fixes.push_back(finding.fixes[i].summary.str() + " (" +
                            CRowFix::kindName(finding.fixes[i].kind) + ")");
        }
    }
    return fixes;
}

TEST_F(StepLintTest, TheDocumentedRowsGiveTheirCodeAndTheFixesDocumented) {
    // Opens the page in the source tree by the ZR_SOURCE_DIR macro, so the test does not depend on
    // the directory it is started from.
    std::ifstream page(std::string(ZR_SOURCE_DIR) + "/docs/lint.md");
    ASSERT_TRUE(page.good());
    std::string line;
    long stepID = 1;
    int documented = 0;
    std::set<std::string> codesDocumented;
    while (std::getline(page, line)) {
        // The rows of the codes' table: code, severity, rows, fixes offered.
        const std::vector<std::string> cells =
            line.rfind("| `", 0) == 0 ? tableCells(line) : std::vector<std::string>();
        // Lines that do not begin with a bar and a backquote come here without cells and are
        // skipped. The severity in the second column sets this table apart from others on the page
        // that may also have four columns.
        if (cells.size() != 4 ||
            (cells[1] != "error" && cells[1] != "warning" && cells[1] != "note")) {
            continue;
        }
        SCOPED_TRACE(cells[0] + ": " + cells[2]);
        // Cuts off a remark that begins with " (a row", which is not part of the notation. Without
        // such a remark find gives npos, and the whole cell is taken.
        const std::string rows = cells[2].substr(0, cells[2].find(" (a row"));
        m_model.setRows(stepID, rows);
        std::string severity;
        const std::vector<std::string> offered = offeredFixes(stepID, cells[0], severity);
        EXPECT_EQ(severity, cells[1]);
        // The fixes are matched by their backquotes, which tableCells has removed, so the last
        // cell is taken again from the raw line. Searching back from the next to last character
        // skips the closing bar, so the line must end with that bar.
        const std::string rawCell = line.substr(line.rfind('|', line.size() - 2));
        const std::vector<std::string> named = documentedFixes(rawCell);
        for (const std::string& fix : named) {
            // The check goes one way: each documented fix must be offered, while a fix that is
            // offered but not documented passes here.
            EXPECT_NE(std::find(offered.begin(), offered.end(), fix), offered.end()) << fix;
        }
        if (cells[3].rfind("none", 0) == 0) {
            // The message is built only when the check fails, and then there is a first fix to
            // show; on an empty list front() is not reached.
            EXPECT_TRUE(offered.empty()) << offered.front();
        }
        codesDocumented.insert(cells[0]);
        ++stepID;
        ++documented;
    }
    // The exact count guards the parsing: if the table changed its form and its rows were skipped,
    // the loop would check nothing and still pass. It has to change along with the number of table
    // rows.
    EXPECT_EQ(documented, 15);
    // Compared as sets, so a code may have several rows in the table, but a code without a row, or
    // a row with an unknown code, fails.
    EXPECT_EQ(codesDocumented, std::set<std::string>(zradvice::findingCodes().begin(),
                                                     zradvice::findingCodes().end()))
        << "every code is documented, and nothing else";
}

}  // namespace
