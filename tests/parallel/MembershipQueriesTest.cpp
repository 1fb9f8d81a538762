// SPDX-License-Identifier: Apache-2.0
#include "BlockListText.h"
#include "ParallelFixture.h"

namespace {

using zrtest::blockListText;
using zrtest::blockOf;
using zrtest::blockText;
using zrtest::seriesOf;
using zrtest::seriesText;

// Builds one step of nested and separate parallel blocks and checks what the membership queries
// answer about it. SetUp fills an operation-level and a unit-procedure-level block list from the
// same rows, and the tests then ask by item ID, by block ID or with a block passed in. Expected
// values are texts of lists and series. Output arguments often start with a marker value, so a
// test can tell whether a query replaces, extends or leaves alone what it was given.
constexpr long kStep = 1;

// Googletest makes a new fixture object for each test, so the lists are rebuilt each time and no
// test sees another's changes.
class MembershipQueriesTest : public zrtest::ParallelFixture {
  protected:
    void SetUp() override {
        // Block 200 holds block 300, nested right after its operation 7;
        // operation 10 stands right below the nested block's row.
        m_model.setRows(kStep,
                        "Start Parallel 100, Series, Operation 4, Operation 5, Series, "
                        "Operation 6, End Parallel, "
                        "Start Parallel 200, Series, Operation 7, Start Parallel 300, Series, "
                        "Operation 8, Series, Operation 9, End Parallel, Series, Operation 10, "
                        "End Parallel, "
                        "Start Parallel 500, Series, Unit Procedure 1, Series, Unit Procedure 2, "
                        "Unit Procedure 3, End Parallel");
        // Both lists get an entry for each of the four blocks, even where a block has no item of
        // that level: block 500 is {} among the operations, and the other three are {} among the
        // unit procedures.
        m_structure.buildParallelBlockList(kStep);
        m_structure.buildUpParallelBlockList(kStep);
        // Nested block 300 comes before block 200, which encloses it, so list order is not row
        // order. A fatal failure here keeps the test body from running on wrong lists.
        ASSERT_EQ(blockListText(m_structure.m_parallelBlockList),
                  "{[4, 5], [6]}, {[8], [9]}, {[7], [10]}, {}");
        ASSERT_EQ(blockListText(m_structure.m_upParallelBlockList), "{}, {}, {}, {[1], [2, 3]}");
    }

    CSharedParallelBlockStructure m_structure;
};

TEST_F(MembershipQueriesTest, FindsTheFirstBlockThatHoldsAnItem) {
    struct Case {
        long id;
        const char* block;    // at operation level; "" for none
        const char* upBlock;  // at unit-procedure level
    };
    // Items 5, 9 and 3 are not all first in their series, so a hit depends on the whole series
    // being searched. Item 11 is in neither list.
    const Case cases[] = {
        {5, "{[4, 5], [6]}", ""}, {9, "{[8], [9]}", ""}, {10, "{[7], [10]}", ""},
        {3, "", "{[1], [2, 3]}"}, {11, "", ""},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.id);
        // The marker 42 must be gone afterwards in both outcomes: a hit replaces it with the block
        // found, and a miss leaves an empty block, "{}".
        Array<Array<long>> block = blockOf({seriesOf({42})});
        const bool found = *one.block != '\0';
        EXPECT_EQ(m_structure.isOperationInParallelBlock(one.id), found);
        EXPECT_EQ(m_structure.getParallelBlock(one.id, block), found);
        EXPECT_EQ(blockText(block), found ? one.block : "{}");

        Array<Array<long>> upBlock = blockOf({seriesOf({42})});
        const bool upFound = *one.upBlock != '\0';
        EXPECT_EQ(m_structure.isUpInParallelBlock(one.id), upFound);
        EXPECT_EQ(m_structure.getUpParallelBlock(one.id, upBlock), upFound);
        EXPECT_EQ(blockText(upBlock), upFound ? one.upBlock : "{}");
    }
}

TEST_F(MembershipQueriesTest, SetsOfAGivenBlock) {
    struct Case {
        Array<Array<long>> block;
        bool anyItem;
        const char* allSet;
        bool anySeries;
        const char* parallelSet;
        bool holds9;
    };
    // The two results differ for a block of two empty series: there is no item, so the full set
    // reports false, but there are series, so the sets of first items report true while adding
    // nothing. For {[], [8, 9]} the full set gains 8 and 9, the other only 8.
    const Case cases[] = {
        {blockOf({seriesOf({4, 5}), seriesOf({6})}), true, "[1, 4, 5, 6]", true, "[1, 4, 6]",
         false},
        {blockOf({}), false, "[1]", false, "[1]", false},
        {blockOf({seriesOf({}), seriesOf({})}), false, "[1]", true, "[1]", false},
        {blockOf({seriesOf({}), seriesOf({8, 9})}), true, "[1, 8, 9]", true, "[1, 8]", true},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(blockText(one.block));
        // The leading 1 must survive, since these queries append to the array they are given.
        Array<long> all = seriesOf({1});
        EXPECT_EQ(m_structure.getAllParallelSet(one.block, all), one.anyItem);
        EXPECT_EQ(seriesText(all), one.allSet);
        Array<long> operations = seriesOf({1});
        Array<long> unitProcedures = seriesOf({1});
        EXPECT_EQ(m_structure.getParallelOperationSet(one.block, operations), one.anySeries);
        EXPECT_EQ(m_structure.getParallelUpSet(one.block, unitProcedures), one.anySeries);
        EXPECT_EQ(seriesText(operations), one.parallelSet);
        EXPECT_EQ(seriesText(unitProcedures), one.parallelSet);
        // Item 9 is second in its series and still counts: this overload looks at every item of
        // the block passed in.
        EXPECT_EQ(m_structure.isInParallelBlock(9, one.block), one.holds9);
    }
}

TEST_F(MembershipQueriesTest, SetsOfABlockID) {
    struct Case {
        long blockID;
        bool found;
        const char* set;
    };
    // Block 200 is found through its first operation, 7; block 300 is the
    // nested one.
    const Case operationCases[] = {
        {100, true, "[4, 6]"}, {200, true, "[7, 10]"}, {300, true, "[8, 9]"},
        {999, false, ""},      {500, false, ""},
    };
    for (const Case& one : operationCases) {
        SCOPED_TRACE(one.blockID);
        Array<long> set;
        EXPECT_EQ(m_structure.getParallelOperationSet(kStep, one.blockID, set), one.found);
        EXPECT_EQ(seriesText(set), one.found ? one.set : "[]");
    }
    // The first 1 in the expected text is this starting value; the following 1 and 2 are the unit
    // procedures that open the two series of block 500.
    Array<long> upSet = seriesOf({1});
    EXPECT_TRUE(m_structure.getParallelUpSet(kStep, 500, upSet));
    EXPECT_EQ(seriesText(upSet), "[1, 1, 2]");
    // Block 100 holds no unit procedure: the first one below its first
    // series stands in block 500.
    EXPECT_TRUE(m_structure.getParallelUpSet(kStep, 100, upSet));
    EXPECT_EQ(seriesText(upSet), "[1, 1, 2, 1, 2]");
    // An unknown block ID adds nothing and keeps what earlier calls collected.
    EXPECT_FALSE(m_structure.getParallelUpSet(kStep, 999, upSet));
    EXPECT_EQ(seriesText(upSet), "[1, 1, 2, 1, 2]");
}

TEST_F(MembershipQueriesTest, BlockIDOfAnItemComesFromTheRowsAboveTheRightItem) {
    struct Case {
        long id;
        bool found;
        long blockID;
    };
    // Operation 10 stands below the nested block's row, but its block is
    // known by its first operation, 7.
    const Case operationCases[] = {
        {5, true, 100}, {9, true, 300}, {10, true, 200}, {11, false, -7}};
    for (const Case& one : operationCases) {
        SCOPED_TRACE(one.id);
        // No row has the ID -7, so finding it afterwards shows that a miss did not write to the
        // output.
        long blockID = -7;
        EXPECT_EQ(m_structure.getParallelBlockID(kStep, one.id, blockID), one.found);
        EXPECT_EQ(blockID, one.blockID);
    }
    long upBlockID = -7;
    EXPECT_TRUE(m_structure.getUpParallelBlockID(kStep, 3, upBlockID));
    EXPECT_EQ(upBlockID, 500);
    // Set back to the marker, or the 500 from the previous call would hide whether the miss wrote
    // anything.
    upBlockID = -7;
    EXPECT_FALSE(m_structure.getUpParallelBlockID(kStep, 7, upBlockID));
    EXPECT_EQ(upBlockID, -7);
}

TEST_F(MembershipQueriesTest, SetOfTheBlockThatHoldsAnItemAppends) {
    Array<long> set;
    // Each hit appends the first item of every series in the block, not the item asked about: 10
    // gives 7 and 10, while 5 gives 4 and 6. Asking for 5 twice adds 4 and 6 twice, as duplicates
    // are not filtered.
    EXPECT_TRUE(m_structure.getParallelOperationSet(set, kStep, 10));
    EXPECT_TRUE(m_structure.getParallelOperationSet(set, kStep, 5));
    EXPECT_TRUE(m_structure.getParallelOperationSet(set, kStep, 5));
    EXPECT_FALSE(m_structure.getParallelOperationSet(set, kStep, 11));
    EXPECT_EQ(seriesText(set), "[7, 10, 4, 6, 4, 6]");

    Array<long> upSet;
    EXPECT_TRUE(m_structure.getParallelUpSet(upSet, kStep, 3));
    EXPECT_FALSE(m_structure.getParallelUpSet(upSet, kStep, 4));
    EXPECT_EQ(seriesText(upSet), "[1, 2]");
}

TEST_F(MembershipQueriesTest, OnlyAnOperationThatOpensASeriesIsInTheBlockOfAnID) {
    struct Case {
        long operationID;
        long blockID;
        bool inBlock;
    };
    // Operation 5 is second in [4, 5], so it does not count for block 100. Operation 8 belongs to
    // block 300 only, although block 200 encloses that block.
    const Case cases[] = {{4, 100, true},  {6, 100, true},  {5, 100, false}, {8, 300, true},
                          {8, 200, false}, {10, 200, true}, {4, 999, false}, {1, 500, false}};
    for (const Case& one : cases) {
        SCOPED_TRACE(std::to_string(one.operationID) + " in " + std::to_string(one.blockID));
        EXPECT_EQ(m_structure.isInParallelBlock(kStep, one.operationID, one.blockID), one.inBlock);
    }
    // Asked without a block ID, the same operation 5 does count, because that query accepts any
    // position in a series.
    EXPECT_TRUE(m_structure.isOperationInParallelBlock(5));
}

TEST_F(MembershipQueriesTest, TwoOperationsAreInParallelWhenTheFirstStandsInAnEarlierSeries) {
    struct Case {
        long first;
        long second;
        const char* series;  // handed back on true
    };
    // Order matters: 4 with 6 holds, 6 with 4 does not. Items of one series, such as 4 and 5, are
    // not parallel, nor are 8 and 10, which stand in different blocks of the list.
    const Case cases[] = {
        {4, 6, "[4, 5]"}, {5, 6, "[4, 5]"}, {6, 4, ""},     {4, 5, ""},
        {8, 9, "[8]"},    {8, 10, ""},      {7, 10, "[7]"}, {7, 11, ""},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(std::to_string(one.first) + " beside " + std::to_string(one.second));
        // Unlike getParallelBlock, a negative answer leaves the marker in place; a positive one
        // replaces it with the whole series of the first operation.
        Array<long> series = seriesOf({42});
        const bool inParallel = *one.series != '\0';
        EXPECT_EQ(m_structure.areTwoOperationsInParallel(one.first, one.second, series),
                  inParallel);
        EXPECT_EQ(seriesText(series), inParallel ? one.series : "[42]");
    }
}

TEST_F(MembershipQueriesTest, ParallelBlockInStepLooksForAVisibleStartParallelRow) {
    struct Case {
        const char* rows;
        bool found;
    };
    // The last case has no "End Parallel" and odd letter case, yet counts: one visible start row
    // is enough, closed or not.
    const Case cases[] = {
        {"Operation 1", false},
        {"", false},
        {"Start Parallel (hidden), Series, Operation 1, End Parallel", false},
        {"Start Or, Operation 1, Series, Operation 2, End Or", false},
        {"Operation 1, start PARALLEL", true},
    };
    // Starting at 10 gives each case its own step and leaves the rows of kStep intact for the
    // final check.
    long stepID = 10;
    for (const Case& one : cases) {
        SCOPED_TRACE(one.rows);
        m_model.setRows(stepID, one.rows);
        EXPECT_EQ(m_structure.isParallelBlockInStep(stepID), one.found);
        ++stepID;
    }
    EXPECT_TRUE(m_structure.isParallelBlockInStep(kStep));
}

}  // namespace
