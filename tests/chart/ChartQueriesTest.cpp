// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ask/AnswerNotation.h"
#include "chart/ChartQueries.h"
#include "chart/RecipeTree.h"
#include "support/ModelFixture.h"

namespace {

using zrchart::ChartQueries;
using zrchart::NodeKind;
using zrchart::RecipeTree;

constexpr NodeKind kOp = NodeKind::Operation;
constexpr NodeKind kUp = NodeKind::UnitProcedure;

std::string idsText(const std::vector<long>& ids) {
    return zrask::formatSeries(ids);
}

// One step for every question: an Or block inside a parallel block inside an
// Or block, an operation after a nested block, an operation that stands twice
// and unit procedures beside operations of the same IDs.
const char* const kRows =
    "Operation 1, Start Or 10, Operation 2, Series, Start Parallel 20, Series, Operation 3, "
    "Start Parallel 30, Series, Operation 4, Series, Operation 5, Unit Procedure 5, "
    "End Parallel, Operation 6, Series, Start Or 40, Operation 7, Series, Operation 8, End Or, "
    "Operation 3, Series, Unit Procedure 9, Operation 2 (hidden), End Parallel, End Or, "
    "Unit Procedure 2";

struct PairCase {
    NodeKind kind;
    long first;
    long second;
    bool parallel;
    bool alternatives;
};

const PairCase kPairCases[] = {
    {kOp, 1, 2, false, false},   // one after the other in the step
    {kOp, 2, 3, false, true},    // branches of the outer Or block
    {kOp, 3, 4, false, false},   // 4 runs inside 3's branch, after it
    {kOp, 4, 5, true, false},    // the inner parallel block
    {kOp, 3, 6, false, false},   // one branch, the nested block between them
    {kOp, 6, 7, true, false},    // an operation after a nested block still counts
    {kOp, 4, 8, true, false},
    {kOp, 7, 8, false, true},    // the Or block inside the parallel block
    {kOp, 5, 5, false, false},   // an operation beside itself
    {kOp, 2, 99, false, false},  // no such operation
    {kUp, 5, 9, true, false},
    {kUp, 9, 2, false, false},
    {kUp, 5, 2, false, false},
};

TEST(ChartQueriesTest, AnswersPairsFromTheInnermostBlockHoldingBoth) {
    const RecipeTree tree = RecipeTree::fromRows(zrtest::rowsFromNotation(kRows));
    for (const PairCase& c : kPairCases) {
        SCOPED_TRACE((c.kind == kOp ? "operations " : "unit procedures ") +
                     std::to_string(c.first) + " and " + std::to_string(c.second));
        EXPECT_EQ(ChartQueries::areInParallel(tree, c.kind, c.first, c.second), c.parallel);
        EXPECT_EQ(ChartQueries::areInParallel(tree, c.kind, c.second, c.first), c.parallel);
        EXPECT_EQ(ChartQueries::areAlternatives(tree, c.kind, c.first, c.second), c.alternatives);
    }
}

struct SetCase {
    NodeKind kind;
    long id;
    const char* set;  // nullptr when the ID names no item
};

const SetCase kSetCases[] = {
    {kOp, 1, "[]"},
    {kOp, 2, "[]"},
    // The ID names the first operation 3, beside which the second one runs.
    {kOp, 3, "[7, 8, 3]"},
    {kOp, 4, "[5, 7, 8, 3]"},
    {kOp, 6, "[7, 8, 3]"},
    {kOp, 7, "[3, 4, 5, 6]"},
    {kOp, 99, nullptr},
    {kUp, 5, "[9]"},
    {kUp, 9, "[5]"},
    {kUp, 2, "[]"},
    {kUp, 7, nullptr},
};

TEST(ChartQueriesTest, GivesEachParallelIDOnceInRowOrder) {
    const RecipeTree tree = RecipeTree::fromRows(zrtest::rowsFromNotation(kRows));
    for (const SetCase& c : kSetCases) {
        SCOPED_TRACE(std::to_string(c.id));
        std::vector<long> ids{-5};
        const bool found = ChartQueries::parallelSetOf(tree, c.kind, c.id, ids);
        EXPECT_EQ(found, c.set != nullptr);
        EXPECT_EQ(idsText(ids), found ? c.set : "[-5]");
    }
}

TEST(ChartQueriesTest, OrdersTheSetOfATreeBuiltOutOfOrder) {
    RecipeTree tree;
    const int block = tree.addBlock(RecipeTree::kStep, NodeKind::ParallelBlock, 1);
    const int first = tree.addBranch(block);
    const int second = tree.addBranch(block);
    tree.addItem(second, kOp, 30);
    tree.addItem(first, kOp, 10);
    tree.addItem(second, kOp, 40);
    tree.addItem(first, kOp, 20);
    std::vector<long> ids;
    ASSERT_TRUE(ChartQueries::parallelSetOf(tree, kOp, 20, ids));
    EXPECT_EQ(idsText(ids), "[30, 40]");
    EXPECT_EQ(ChartQueries::findItem(tree, kOp, 20), 7);
    EXPECT_FALSE(ChartQueries::inParallel(tree, 5, 7));
    EXPECT_TRUE(ChartQueries::inParallel(tree, 4, 5));
}

TEST(ChartQueriesTest, IndexesOutsideTheTreeAnswerNo) {
    const RecipeTree tree = RecipeTree::fromRows(zrtest::rowsFromNotation(kRows));
    EXPECT_EQ(ChartQueries::innermostHolder(tree, -1, 1), -1);
    EXPECT_FALSE(ChartQueries::inParallel(tree, 1, tree.size()));
    EXPECT_FALSE(ChartQueries::areAlternatives(tree, -1, -1));
    EXPECT_TRUE(ChartQueries::parallelSet(tree, tree.size()).empty());
}

}  // namespace
