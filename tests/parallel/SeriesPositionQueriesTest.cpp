// SPDX-License-Identifier: Apache-2.0
#include "BlockListText.h"
#include "ParallelFixture.h"

namespace {

using zrtest::blockListText;
using zrtest::seriesText;

// Checks the queries that tell where an ID stands in a step's parallel blocks: at the start of a
// block's first series, at the start of a later one or further in, and which ID precedes it. SetUp
// writes one step to the model and builds the operation-level and the unit-procedure-level list
// from it, and the case tables are answered from these lists. Other tests make structures of their
// own to reach blocks without series, removed lists and empty series.
class SeriesPositionQueriesTest : public zrtest::ParallelFixture {
  protected:
    // Both lists have five blocks in the same order. The fifth holds unit procedures alone, so it
    // is {} at operation level, and the first four are {} at the other. A fatal failure here keeps
    // the test body from running on wrong lists.
    void SetUp() override {
        m_model.setRows(1,
                        "Start Parallel, Series, Operation 7, Operation 9, Operation 11, Series, "
                        "Operation 5, Operation 7, Operation 6, End Parallel, "
                        "Start Parallel, Series, Operation 3, Series, Operation 12, "
                        "Operation 13, Operation 12, End Parallel, "
                        "Start Parallel, Series, Operation 14, End Parallel, "
                        "Start Parallel, Series, Operation 15, Series, Operation 16, Series, "
                        "Operation 6, End Parallel, "
                        "Start Parallel, Series, Unit Procedure 30, Series, Unit Procedure 31, "
                        "End Parallel");
        m_structure.buildParallelBlockList(1);
        m_structure.buildUpParallelBlockList(1);
        ASSERT_EQ(blockListText(m_structure.m_parallelBlockList),
                  "{[7, 9, 11], [5, 7, 6]}, {[3], [12, 13, 12]}, {[14]}, {[15], [16], [6]}, {}");
        ASSERT_EQ(blockListText(m_structure.m_upParallelBlockList), "{}, {}, {}, {}, {[30], [31]}");
    }

    CSharedParallelBlockStructure m_structure;
};

// The answers expected for one ID over the whole operation-level list. Several flags can hold at
// once when the ID occurs more than once, and previous is 0 when nothing precedes it.
struct PositionCase {
    long id;
    bool firstInFirstSeries;
    bool firstInLaterSeries;
    bool laterInSeries;
    long previous;
};

const PositionCase kOperationCases[] = {
    // 7 opens the first series of one block and follows 5 in another series.
    {7, true, false, true, 5},
    {9, false, false, true, 7},
    {11, false, false, true, 9},
    {5, false, true, false, 0},
    // Item 0 of series 2 of one block, item 2 of a series of another.
    {6, false, true, true, 7},
    {3, true, false, false, 0},
    // Within one series the later occurrence decides.
    {12, false, true, true, 13},
    {13, false, false, true, 12},
    // A block with a single series.
    {14, true, false, false, 0},
    {15, true, false, false, 0},
    {16, false, true, false, 0},
    // Unit procedures are not found at operation level, nor unknown IDs.
    {31, false, false, false, 0},
    {99, false, false, false, 0},
};

TEST_F(SeriesPositionQueriesTest, AnswerWhereAnOperationStands) {
    for (const PositionCase& one : kOperationCases) {
        SCOPED_TRACE(one.id);
        EXPECT_EQ(m_structure.isFirstOperationInFirstSeries(one.id), one.firstInFirstSeries);
        EXPECT_EQ(m_structure.isFirstOpInNonFirstSeries(one.id), one.firstInLaterSeries);
        // Shares the expected column of the query above, so the two must agree, also in answering
        // false for 31, which opens a later series at unit-procedure level only.
        EXPECT_EQ(m_structure.isFirstItemInNonFirstSeries(one.id), one.firstInLaterSeries);
        EXPECT_EQ(m_structure.isNonFirstOpInSeries(one.id), one.laterInSeries);
        // An occurrence at the start of a series does not settle the answer: 7 opens [7, 9, 11],
        // yet the result is 5, from [5, 7, 6].
        EXPECT_EQ(m_structure.getPrevOpIDInSeries(one.id), one.previous);
    }
}

TEST_F(SeriesPositionQueriesTest, UnitProcedureQueriesLookAtTheirOwnList) {
    // The first unit-procedure-level blocks have no series: the first-series
    // search stops there.
    EXPECT_FALSE(m_structure.isFirstUpInFirstSeries(30));
    // The match lies in the fifth block, so this search must pass the four blocks without series
    // before it.
    EXPECT_TRUE(m_structure.isFirstUpInNonFirstSeries(31));
    EXPECT_FALSE(m_structure.isFirstUpInNonFirstSeries(30));
    // Operations are not found at unit-procedure level.
    for (long operationID : {7L, 3L, 5L, 16L}) {
        // 7 and 3 open first series and 5 and 16 later ones at operation level, so a lookup in the
        // wrong list would turn one of the two answers true.
        EXPECT_FALSE(m_structure.isFirstUpInFirstSeries(operationID));
        EXPECT_FALSE(m_structure.isFirstUpInNonFirstSeries(operationID));
    }
}

TEST_F(SeriesPositionQueriesTest, FirstSeriesSearchStopsAtABlockWithoutSeries) {
    m_model.setRows(2,
                    "Start Parallel, Series, End Parallel, Start Parallel, Operation 1, Series, "
                    "Operation 2, End Parallel");
    // Constructing with a step ID already builds the operation-level list.
    CSharedParallelBlockStructure structure(2);
    ASSERT_EQ(blockListText(structure.m_parallelBlockList), "{}, {[1], [2]}");
    EXPECT_FALSE(structure.isFirstOperationInFirstSeries(2));
    EXPECT_TRUE(structure.isFirstOpInNonFirstSeries(2));
}

struct SeriesCase {
    long id;
    bool found;
    const char* series;
    int position;
};

TEST_F(SeriesPositionQueriesTest, GetSeriesGivesTheFirstSeriesAndPositionOrTheEndOfTheScan) {
    const SeriesCase cases[] = {
        {7, true, "[7, 9, 11]", 0},
        {11, true, "[7, 9, 11]", 2},
        {6, true, "[5, 7, 6]", 2},
        {12, true, "[12, 13, 12]", 0},
        // The last series examined, with the position at its end.
        {99, false, "[6]", 1},
    };
    for (const SeriesCase& one : cases) {
        SCOPED_TRACE(one.id);
        // The odd starting values 42 and -5 show that both outputs are overwritten, even for 99,
        // which is not found. Callers must therefore go by the return value.
        Array<long> series = zrtest::seriesOf({42});
        int position = -5;
        EXPECT_EQ(m_structure.getSeries(one.id, series, position), one.found);
        EXPECT_EQ(seriesText(series), one.series);
        EXPECT_EQ(position, one.position);
    }
}

TEST_F(SeriesPositionQueriesTest, ListsWithoutSeriesAnswerNothing) {
    CSharedParallelBlockStructure removed(m_structure);
    removed.removeParallelBlockList();
    removed.removeUpParallelBlockList();
    CSharedParallelBlockStructure emptied(m_structure);
    emptied.initializeParallelBlockList();
    emptied.initializeUpParallelBlockList();
    // One structure has no blocks left, the other still has five blocks without series.
    for (CSharedParallelBlockStructure* structure : {&removed, &emptied}) {
        for (long id : {7L, 6L, 12L, 30L, 31L}) {
            SCOPED_TRACE(id);
            EXPECT_FALSE(structure->isFirstOperationInFirstSeries(id));
            EXPECT_FALSE(structure->isFirstUpInFirstSeries(id));
            EXPECT_FALSE(structure->isFirstOpInNonFirstSeries(id));
            EXPECT_FALSE(structure->isFirstItemInNonFirstSeries(id));
            EXPECT_FALSE(structure->isFirstUpInNonFirstSeries(id));
            EXPECT_FALSE(structure->isNonFirstOpInSeries(id));
            EXPECT_EQ(structure->getPrevOpIDInSeries(id), 0);
            Array<long> series = zrtest::seriesOf({42});
            int position = -5;
            EXPECT_FALSE(structure->getSeries(id, series, position));
            // With no series to examine, the outputs keep what the caller put in.
            EXPECT_EQ(seriesText(series), "[42]");
            EXPECT_EQ(position, -5);
        }
    }
}

TEST_F(SeriesPositionQueriesTest, AnEmptySeriesMatchesNothing) {
    CSharedParallelBlockStructure structure;
    structure.m_parallelBlockList.add(
        zrtest::blockOf({zrtest::seriesOf({}), zrtest::seriesOf({})}));
    structure.m_parallelBlockList.add(zrtest::blockOf({zrtest::seriesOf({4, 5})}));
    // The first block does have series, though empty ones, so the search goes on to the second
    // block.
    EXPECT_TRUE(structure.isFirstOperationInFirstSeries(4));
    EXPECT_FALSE(structure.isFirstOpInNonFirstSeries(4));
    EXPECT_EQ(structure.getPrevOpIDInSeries(5), 4);
    Array<long> series = zrtest::seriesOf({42});
    int position = -5;
    EXPECT_TRUE(structure.getSeries(5, series, position));
    EXPECT_EQ(seriesText(series), "[4, 5]");
    EXPECT_EQ(position, 1);
}

}  // namespace
