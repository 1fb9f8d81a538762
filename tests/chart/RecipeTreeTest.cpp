// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>
#include <pthread.h>

#include <string>
#include <vector>

#include "chart/RecipeTree.h"
#include "chart/RowDepths.h"
#include "chart/RowTypes.h"
#include "chart/TreeNotation.h"
#include "support/ModelFixture.h"
#include "support/ScriptedBackend.h"

namespace {

using zrchart::NodeKind;
using zrchart::RecipeTree;
using zrdataio::StoredRow;

// An empty notation stands for a step without rows and is answered here, so rowsFromNotation() is
// only called with text that names at least one row.
std::vector<StoredRow> rowsOf(const std::string& notation) {
    return notation.empty() ? std::vector<StoredRow>() : zrtest::rowsFromNotation(notation);
}

// The departures as "ROW:code", or "ROW-END:code" when the span is longer.
std::string departuresText(const RecipeTree& tree) {
    std::string text;
    // The text follows the order in which the tree lists its departures, so the expected strings
    // pin that order too. An outer block closed late still comes before the inner one, as in
    // "3-9:...; 7-9:...".
    for (const CRowFinding& departure : tree.departures()) {
        text += (text.empty() ? "" : "; ") + std::to_string(departure.row);
        if (departure.endRow != departure.row) {
            text += "-" + std::to_string(departure.endRow);
        }
        text += ":" + departure.code.str();
    }
    return text;
}

std::string rowsText(const std::vector<StoredRow>& rows) {
    std::string text;
    for (const StoredRow& row : rows) {
        text += (text.empty() ? "" : ", ") + row.type;
        // An ID of -1 means the row has none, so it prints as its bare type: "Series" rather than
        // "Series -1". Only type and ID reach the text; a difference in another field of the row
        // would not show.
        if (row.id != -1) {
            text += " " + std::to_string(row.id);
        }
    }
    return text;
}

// One notation with the tree it reads into and the departures found on the way. Two tests run over
// the same table: the first checks both expectations, the second writes the tree out and reads it
// again. A new entry therefore has to survive the round trip as well.
struct ReadCase {
    const char* rows;
    const char* tree;
    const char* departures;
};

// Row numbers in the departures count from 1 and include hidden rows: with "Start Parallel 5
// (hidden)" as row 2, the "Series" after it is reported as row 3. An Or block has its first branch
// from the start, so an empty one reads as "Or 5 {[]}", while a parallel block gets a branch only
// from a "Series" row or an implicit opening and may read as "Parallel 1 {}".
const ReadCase kReadCases[] = {
    {"", "[]", ""},
    // Well formed.
    {"Operation 1, Start Parallel 100, Series, Operation 2, Operation 3, Series, Operation 4, "
     "End Parallel, Operation 5",
     "[Operation 1, Parallel 100 {[Operation 2, Operation 3], [Operation 4]}, Operation 5]", ""},
    {"Unit Procedure 7, Start Parallel 1, Series, Unit Procedure 8, Operation 2, Series, "
     "Unit Procedure 9, End Parallel",
     "[Unit Procedure 7, Parallel 1 {[Unit Procedure 8, Operation 2], [Unit Procedure 9]}]", ""},
    // An operation after a nested block stays in its branch.
    {"Start Parallel 100, Series, Operation 1, Start Parallel 200, Series, Operation 2, Series, "
     "Operation 3, End Parallel, Operation 4, Series, Operation 5, End Parallel",
     "[Parallel 100 {[Operation 1, Parallel 200 {[Operation 2], [Operation 3]}, Operation 4], "
     "[Operation 5]}]",
     ""},
    // Or inside parallel inside Or.
    {"Start Or 10, Operation 1, Series, Start Parallel 20, Series, Start Or 30, Operation 2, "
     "Series, Operation 3, End Or, Series, Operation 4, End Parallel, End Or",
     "[Or 10 {[Operation 1], [Parallel 20 {[Or 30 {[Operation 2], [Operation 3]}], "
     "[Operation 4]}]}]",
     ""},
    // Types without regard to case; hidden rows absent, whatever their type.
    {"start parallel 1, SERIES, operation 2, Operation 9 (hidden), Series (hidden), series, "
     "Unit Procedure 3, end PARALLEL",
     "[Parallel 1 {[Operation 2], [Unit Procedure 3]}]", ""},
    {"Operation 1, Start Parallel 5 (hidden), Series, Operation 2, End Parallel",
     "[Operation 1, Operation 2]", "3:chart-ignored-series; 5:chart-ignored-end-parallel"},
    // Empty blocks and branches; a branch keeps its row's ID.
    {"Start Parallel 1, End Parallel, Start Parallel 2, Series 7, End Parallel, Start Or 5, "
     "End Or",
     "[Parallel 1 {}, Parallel 2 {[]}, Or 5 {[]}]", ""},
    // Implicit first branches, for an item, a block and a plain row.
    {"Start Parallel 1, Operation 2, Series, Operation 3, End Parallel",
     "[Parallel 1 {[Operation 2], [Operation 3]}]", "2:chart-implicit-branch"},
    {"Start Parallel 1, Start Parallel 2, Series, Operation 3, End Parallel, End Parallel",
     "[Parallel 1 {[Parallel 2 {[Operation 3]}]}]", "2:chart-implicit-branch"},
    {"Operation 1, Start Paralel 2, Start Parallel 3, Comment, Series, Operation 4, End Parallel",
     "[Operation 1, \"Start Paralel\" 2, Parallel 3 {[\"Comment\"], [Operation 4]}]",
     "4:chart-implicit-branch"},
    // "End Or" closes only an Or block that is innermost.
    {"Start Parallel 1, Series, Operation 2, End Or, End Parallel",
     "[Parallel 1 {[Operation 2]}]", "4:chart-ignored-end-or"},
    {"End Or, Start Or 1, Start Parallel 2, Series, Operation 3, End Or, End Parallel, End Or",
     "[Or 1 {[Parallel 2 {[Operation 3]}]}]", "1:chart-ignored-end-or; 6:chart-ignored-end-or"},
    // "End Parallel" closes the Or blocks open inside its block.
    {"Start Parallel 1, Series, Start Or 2, Operation 3, Series, Operation 4, Start Or 6, "
     "Operation 7, End Parallel, Operation 5",
     "[Parallel 1 {[Or 2 {[Operation 3], [Operation 4, Or 6 {[Operation 7]}]}]}, Operation 5]",
     "3-9:chart-or-closed-by-end-parallel; 7-9:chart-or-closed-by-end-parallel"},
    // Blocks open after the last row close there, the hidden last row counted.
    {"Start Parallel 1, Series, Operation 2, Start Or 3, Operation 4, Operation 5 (hidden)",
     "[Parallel 1 {[Operation 2, Or 3 {[Operation 4]}]}]",
     "1-6:chart-closed-at-end; 4-6:chart-closed-at-end"},
    {"Series, End Parallel, End Or", "[]",
     "1:chart-ignored-series; 2:chart-ignored-end-parallel; 3:chart-ignored-end-or"},
};

TEST(RecipeTreeTest, ReadsRowsIntoTheTreeAndNamesEachDeparture) {
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(c.rows);
        const RecipeTree tree = RecipeTree::fromRows(rowsOf(c.rows));
        EXPECT_EQ(zrchart::treeNotation(tree), c.tree);
        EXPECT_EQ(departuresText(tree), c.departures);
    }
}

// Writing has to repair what reading tolerated. For "Start Parallel 1, Operation 2, Series,
// Operation 3, End Parallel" the first reading notes an implicit branch at row 2; toRows() must
// put a "Series" before Operation 2, so that the second reading finds the same tree and no
// departure. In the same way ignored rows must be dropped and missing end rows supplied.
TEST(RecipeTreeTest, WritesRowsThatReadBackAsTheSameTree) {
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(c.rows);
        const RecipeTree tree = RecipeTree::fromRows(rowsOf(c.rows));
        const RecipeTree again = RecipeTree::fromRows(tree.toRows());
        EXPECT_EQ(zrchart::treeNotation(again), c.tree);
        EXPECT_EQ(departuresText(again), "");
    }
}

TEST(RecipeTreeTest, WritesWellFormedRowsBackAsRead) {
    // The comparison is by exact text, so the input has to be in the form toRows() writes: usual
    // capitals, no hidden rows, a "Series" straight after "Start Parallel" but none straight after
    // "Start Or". The IDs on "Series 6" and "End Parallel 101" and the unknown type "Comment" show
    // that these are carried through too.
    const char* rows =
        "Operation 1, Start Parallel 100, Series, Operation 2, Start Or 5, Operation 3, Series 6, "
        "Comment 9, End Or, Series, Unit Procedure 4, End Parallel 101";
    EXPECT_EQ(rowsText(RecipeTree::fromRows(rowsOf(rows)).toRows()), rows);
}

TEST(RecipeTreeTest, KeepsRowPositionsTypesAndIDs) {
    const RecipeTree tree = RecipeTree::fromRows(
        rowsOf("Operation 1 (hidden), start parallel 100, Series 3, operation 2, End Parallel 4"));
    // The four nodes are the step itself at index 0, the block, its branch and operation 2. The
    // hidden operation gets no node and the end row is folded into the block, so node indexes and
    // row numbers drift apart.
    ASSERT_EQ(tree.size(), 4);
    const zrchart::ChartNode& block = tree.node(1);
    EXPECT_EQ(block.kind, NodeKind::ParallelBlock);
    // The type keeps the spelling of the row, while the kind is found without regard to case. Code
    // that needs to know what a node is should therefore compare the kind, not this text.
    EXPECT_EQ(block.type, "start parallel");
    EXPECT_EQ(block.id, 100);
    // Row 2, not 1: the hidden operation before the block still takes up a row number, which keeps
    // positions in line with the stored rows.
    EXPECT_EQ(block.row, 2);
    EXPECT_EQ(block.endRow, 5);
    // The closing row has no node of its own; its number and its ID are kept on the block as
    // endRow and endID, which lets the row be written back with its ID.
    EXPECT_EQ(block.endID, 4);
    const zrchart::ChartNode& branch = tree.node(2);
    EXPECT_EQ(branch.parent, 1);
    EXPECT_EQ(branch.row, 3);
    EXPECT_EQ(branch.id, 3);
    const zrchart::ChartNode& item = tree.node(3);
    EXPECT_EQ(item.kind, NodeKind::Operation);
    EXPECT_EQ(item.type, "operation");
    EXPECT_EQ(item.row, 4);
    // Depth counts the blocks around a node and not the branches: operation 3 levels down the
    // parent chain (branch, block, step) still has depth 1.
    EXPECT_EQ(tree.blockDepth(3), 1);
    EXPECT_EQ(tree.children(RecipeTree::kStep), std::vector<int>{1});
}

TEST(RecipeTreeTest, DepartureCarriesTheRowAndWordsForAnEngineer) {
    const RecipeTree tree = RecipeTree::fromRows(rowsOf("Start Parallel 1, Operation 2 (hidden), "
                                                        "Operation 3"));
    // The hidden Operation 2 opens no branch, so the implicit branch is reported for Operation 3
    // at row 3. The unclosed block is settled only after the last row, yet it comes first in the
    // list because it starts at row 1.
    ASSERT_EQ(tree.departures().size(), 2u);
    const CRowFinding& implicit = tree.departures()[1];
    EXPECT_EQ(implicit.type.str(), "Operation");
    EXPECT_EQ(implicit.severity, CRowFinding::Severity::Note);
    EXPECT_EQ(implicit.level, CRowFinding::Level::Both);
    EXPECT_EQ(implicit.id, 3);
    EXPECT_EQ(implicit.row, 3);
    EXPECT_EQ(implicit.message.str(),
              "this row stands in a parallel block before its first \"Series\"; the chart "
              "opens the block's first branch for it");
    EXPECT_EQ(implicit.hint.str(), "write \"Series\" right after \"Start Parallel\"");
    const CRowFinding& unclosed = tree.departures()[0];
    EXPECT_EQ(unclosed.type.str(), "Start Parallel");
    EXPECT_EQ(unclosed.severity, CRowFinding::Severity::Warning);
    EXPECT_EQ(unclosed.code.str(), "chart-closed-at-end");
    EXPECT_EQ(unclosed.message.str(),
              "this block is never closed; the chart closes it after the last row");
    EXPECT_EQ(unclosed.hint.str(),
              "write \"End Parallel\" (or \"End Or\" for an Or block) where the block ends");
}

// Each input is cut down to cause exactly one departure, so a wording can be tied to its cause.
// Ignored rows and blocks never closed are warnings; an implicit first branch and an Or block
// closed by an outer "End Parallel" are notes.
TEST(RecipeTreeTest, WordsEveryDepartureWithItsSeverity) {
    const struct {
        const char* rows;
        const char* severity;
        const char* message;
        const char* hint;
    } cases[] = {
        {"Series", "warning",
         "a \"Series\" row outside every block opens no branch; the chart ignores it",
         "remove the row, or move it between \"Start Parallel\" and \"End Parallel\""},
        {"End Parallel", "warning",
         "an \"End Parallel\" row with no parallel block open closes nothing; the chart ignores "
         "it",
         "remove the row, or open its block with \"Start Parallel\" before it"},
        {"End Or", "warning",
         "an \"End Or\" row closes only an Or block that is the innermost open block; the chart "
         "ignores it",
         "remove the row, or close the blocks opened inside the Or block before it"},
        {"Start Parallel, Operation 1, End Parallel", "note",
         "this row stands in a parallel block before its first \"Series\"; the chart opens the "
         "block's first branch for it",
         "write \"Series\" right after \"Start Parallel\""},
        {"Start Parallel, Series, Start Or, End Parallel", "note",
         "this Or block has no \"End Or\"; the \"End Parallel\" of the block around it closes it",
         "write \"End Or\" before that \"End Parallel\""},
        {"Start Or", "warning", "this block is never closed; the chart closes it after the last row",
         "write \"End Parallel\" (or \"End Or\" for an Or block) where the block ends"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        const RecipeTree tree = RecipeTree::fromRows(rowsOf(c.rows));
        // This has to be an ASSERT, since the next line reads element 0 and an empty list must end
        // the test before that.
        ASSERT_EQ(tree.departures().size(), 1u);
        const CRowFinding& departure = tree.departures()[0];
        EXPECT_STREQ(CRowFinding::severityName(departure.severity), c.severity);
        EXPECT_EQ(departure.message.str(), c.message);
        EXPECT_EQ(departure.hint.str(), c.hint);
    }
}

// A block's start and end rows stand at the block's depth, its "Series" rows one deeper and its
// contents two deeper: 0, 1, 2, 0. The first branch of an Or block has no row but still counts, so
// in the second case the depth jumps from 2 at "Start Or 2" to 4 at Operation 3, with the next
// "Series" at 3.
TEST(RecipeTreeTest, GivesEachRowTheDepthItStandsAtInTheChart) {
    const struct {
        const char* rows;
        const char* depths;
    } cases[] = {
        {"Operation 1, Start Parallel 1, Series, Operation 2, Series, Operation 3, End Parallel",
         "0 0 1 2 1 2 0"},
        // An Or block inside a branch, a nested block after an operation.
        {"Start Parallel 1, Series, Start Or 2, Operation 3, Series, Operation 4, End Or, "
         "Operation 5, Start Parallel 6, Series, Operation 7, End Parallel, End Parallel",
         "0 1 2 4 3 4 2 2 2 3 4 2 0"},
        // Hidden and ignored rows stand where an item would stand.
        {"Series, Start Parallel 1, Operation 9 (hidden), Operation 2, End Or, End Parallel, "
         "End Parallel, Operation 3 (hidden)",
         "0 0 2 2 2 0 0 0"},
        // An Or block closed by an outer "End Parallel", a block never closed.
        {"Start Parallel 1, Series, Start Or 2, Operation 3, End Parallel, Start Parallel 4, "
         "Series, Operation 5",
         "0 1 2 4 0 0 1 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        const std::vector<StoredRow> rows = rowsOf(c.rows);
        // The row count is passed along because the tree has no nodes for hidden rows. The third
        // case ends in a hidden row, and its depth must still be in the result, eight numbers for
        // eight rows.
        const std::vector<int> depths =
            zrchart::rowDepths(RecipeTree::fromRows(rows), static_cast<int>(rows.size()));
        std::string text;
        for (int depth : depths) {
            text += (text.empty() ? "" : " ") + std::to_string(depth);
        }
        EXPECT_EQ(text, c.depths);
    }
}

// A known type comes back in its standard spelling and an unknown one as an empty string. Only
// case is forgiven: "Operation " with a trailing blank is not a known type.
TEST(RecipeTreeTest, NamesRowTypesAsTheBuildersCompareThem) {
    const struct {
        const char* type;
        const char* named;
    } cases[] = {
        {"start PARALLEL", "Start Parallel"}, {"Unit Procedure", "Unit Procedure"},
        {"end or", "End Or"},                 {"Start Paralel", ""},
        {"Operation ", ""},                   {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(zrchart::rowTypeNamed(c.type), c.named);
    }
    EXPECT_EQ(zrchart::rowTypeNames(),
              (std::vector<std::string>{"Unit Procedure", "Operation", "Start Parallel", "Series",
                                        "End Parallel", "Start Or", "End Or"}));
}

TEST(RecipeTreeTest, BuildsFromCodeAndWritesRows) {
    RecipeTree tree;
    EXPECT_EQ(tree.addItem(RecipeTree::kStep, NodeKind::UnitProcedure, 1), 1);
    // A block added from code starts without branches, for Or blocks as well, so both branches are
    // added by hand here. That differs from reading rows, where "Start Or" brings its first branch
    // along. When written, the first Or branch gets no "Series" row, but the first parallel branch
    // does.
    const int choice = tree.addBlock(RecipeTree::kStep, NodeKind::OrBlock, 10);
    const int first = tree.addBranch(choice);
    const int second = tree.addBranch(choice);
    tree.addItem(first, NodeKind::Operation, 2);
    const int side = tree.addBlock(second, NodeKind::ParallelBlock, 20);
    tree.addItem(tree.addBranch(side), NodeKind::Operation, 3);
    tree.addItem(tree.addBranch(side), NodeKind::Operation, 4);
    tree.addPlainRow(second, "Comment", 5);
    EXPECT_EQ(zrchart::treeNotation(tree),
              "[Unit Procedure 1, Or 10 {[Operation 2], [Parallel 20 {[Operation 3], "
              "[Operation 4]}, \"Comment\" 5]}]");
    EXPECT_EQ(rowsText(tree.toRows()),
              "Unit Procedure 1, Start Or 10, Operation 2, Series, Start Parallel 20, Series, "
              "Operation 3, Series, Operation 4, End Parallel, Comment 5, End Or");
}

TEST(RecipeTreeTest, RefusesNodesWhereTheyCannotStand) {
    RecipeTree tree;
    const int item = tree.addItem(RecipeTree::kStep, NodeKind::Operation, 1);
    const int block = tree.addBlock(RecipeTree::kStep, NodeKind::ParallelBlock, 2);
    // The attempts run while this array is being filled, one after another on the same tree, and
    // the loop only looks at the returned indexes. The step behaves like a branch: it takes items
    // and blocks but refuses a branch, which is why kStep serves as the parent in "branch into a
    // branch".
    const struct {
        const char* what;
        int index;
    } refused[] = {
        {"item into a block", tree.addItem(block, NodeKind::Operation, 3)},
        {"block into an item", tree.addBlock(item, NodeKind::OrBlock, 3)},
        {"branch into a branch", tree.addBranch(RecipeTree::kStep)},
        {"branch into an item", tree.addBranch(item)},
        {"plain row into a block", tree.addPlainRow(block, "Comment", 3)},
        {"block as an item", tree.addItem(RecipeTree::kStep, NodeKind::ParallelBlock, 3)},
        {"item as a block", tree.addBlock(RecipeTree::kStep, NodeKind::Operation, 3)},
        {"branch as an item", tree.addItem(RecipeTree::kStep, NodeKind::Branch, 3)},
        {"outside the tree", tree.addItem(99, NodeKind::Operation, 3)},
        {"before the tree", tree.addBranch(-1)},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(r.index, -1);
    }
    // The step, the operation and the block make three nodes, so a refused call must leave nothing
    // behind besides returning -1.
    EXPECT_EQ(tree.size(), 3);
    EXPECT_EQ(zrchart::treeNotation(tree), "[Operation 1, Parallel 2 {}]");
}

// Blocks nested `depth` deep, each in the only branch of the one around it,
// with an operation beside each inner block.
std::vector<StoredRow> nestedRows(int depth) {
    std::vector<StoredRow> rows;
    for (int level = 0; level < depth; ++level) {
        rows.push_back({"Start Parallel", level, false});
        rows.push_back({"Series", -1, false});
    }
    rows.push_back({"Operation", 1, false});
    // This loop closes the blocks from the innermost outwards, giving each a second branch with
    // one operation before its end row. Depth 1 gives Start Parallel 0, Series, Operation 1,
    // Series, Operation 2, End Parallel; in general there are 5 * depth + 1 rows.
    for (int level = 0; level < depth; ++level) {
        rows.push_back({"Series", -1, false});
        rows.push_back({"Operation", 2 + level, false});
        rows.push_back({"End Parallel", -1, false});
    }
    return rows;
}

// Carries the depth into the thread and the measurements out of it, as a pthread start routine
// takes and returns a single pointer. The test owns the object and reads the results only after
// the join.
struct DeepResult {
    int depth = 0;
    size_t rowCount = 0;
    size_t notationLength = 0;
    int innermostDepth = 0;
};

void* readDeepTree(void* argument) {
    auto* result = static_cast<DeepResult*>(argument);
    const std::vector<StoredRow> rows = nestedRows(result->depth);
    const RecipeTree tree = RecipeTree::fromRows(rows);
    result->rowCount = tree.toRows().size();
    result->notationLength = zrchart::treeNotation(tree).size();
    // Nodes are numbered in row order after the step at 0, so the blocks on the way down get 1, 3,
    // 5 and their first branches 2, 4, 6. Index 2 * depth is thus the first branch of the
    // innermost block, with `depth` blocks around it.
    result->innermostDepth = tree.blockDepth(2 * result->depth);
    return nullptr;
}

TEST(RecipeTreeTest, ReadsWalksAndWritesAnyDepthOnASmallStack) {
    DeepResult result;
    result.depth = 20000;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // 256 KiB shared by 20000 levels is about 13 bytes a level, too little for a call frame.
    // Reading, writing, notation and the tree's destruction on this thread must therefore use
    // loops; recursion by level would overflow the stack and crash the test.
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, readDeepTree, &result), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    EXPECT_EQ(result.rowCount, nestedRows(20000).size());
    EXPECT_EQ(result.innermostDepth, 20000);
    // A lower bound is enough here: even the shortest block opening, "Parallel 0 {", is 12
    // characters long, so 20000 levels must exceed 240000 characters.
    EXPECT_GT(result.notationLength, 20000u * 12);
}

TEST(RecipeTreeTest, ReadsAStoredStepAndSaysWhenTheReadFails) {
    zrtest::ModelFixture model;
    model.setRows(4, "Start Parallel 1, Series, Operation 2, Series, Operation 3, End Parallel");
    model.exec(
        "INSERT INTO text_recipe_row_details (step_id, row_type, row_id, description) "
        "VALUES (4, 'operation', 3, 'Charge the solvent')");
    RecipeTree tree;
    ASSERT_TRUE(RecipeTree::readWithDescriptions(4, tree));
    EXPECT_EQ(zrchart::treeNotation(tree), "[Parallel 1 {[Operation 2], [Operation 3]}]");
    EXPECT_EQ(tree.node(3).description, "");
    // The stored detail says 'operation' in lower case and still finds "Operation 3", so type and
    // ID are matched without regard to case. Node 3 is Operation 2, which has no detail row and
    // keeps an empty description.
    EXPECT_EQ(tree.node(5).description, "Charge the solvent");
    RecipeTree fast;
    ASSERT_TRUE(RecipeTree::read(4, fast));
    EXPECT_EQ(zrchart::treeNotation(fast), "[Parallel 1 {[Operation 2], [Operation 3]}]");
    EXPECT_EQ(fast.node(5).row, 5);
    // The plain read() builds the same tree but leaves descriptions empty, even where one is
    // stored; callers that show them need readWithDescriptions().
    EXPECT_EQ(fast.node(5).description, "");
    // Step 5 was given no rows. That counts as a successful read and replaces the tree from step 4
    // with an empty one, unlike the failed read below.
    ASSERT_TRUE(RecipeTree::read(5, tree));
    EXPECT_EQ(zrchart::treeNotation(tree), "[]");

    // The tree is filled beforehand so that a failed read can be seen to leave its target alone.
    // Clearing it first would give "[]", which a caller could not tell from an empty step except
    // by the returned false.
    RecipeTree kept = RecipeTree::fromRows(rowsOf("Operation 8"));
    zrtest::ScriptedBackend failing;
    failing.onGetAllRecipeData = [](long, long, const CString&, Array<CDataExchangeTextRecipe>&) {
        return false;
    };
    EXPECT_FALSE(RecipeTree::read(4, kept));
    EXPECT_FALSE(RecipeTree::readWithDescriptions(4, kept));
    EXPECT_EQ(zrchart::treeNotation(kept), "[Operation 8]");
}

}  // namespace
