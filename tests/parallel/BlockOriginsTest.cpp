// SPDX-License-Identifier: Apache-2.0
// The origins of a step's blocks: which "Start Parallel" row opened each block
// of the built list and which "End Parallel" row added it.
#include "parallel/BlockOrigins.h"

#include "ParallelFixture.h"

namespace {

// "100@2-7 {[1], [2]}; ..." for each block of the list with its origin;
// "empty" for a list without blocks.
std::string originsText(const Array<Array<Array<long>>>& list, const Array<CBlockOrigin>& origins) {
    if (list.getSize() != origins.getSize()) {
        return "list of " + std::to_string(list.getSize()) + " blocks, " +
               std::to_string(origins.getSize()) + " origins";
    }
    std::string text;
    for (int i = 0; i < list.getSize(); ++i) {
        text += (i > 0 ? "; " : "") + std::to_string(origins[i].blockID) + "@" +
                std::to_string(origins[i].startRow) + "-" + std::to_string(origins[i].endRow) +
                " " + zrtest::blockText(list[i]);
    }
    return text.empty() ? "empty" : text;
}

class BlockOriginsTest : public zrtest::ParallelFixture {
  protected:
    // The list and origins at the level, after checking that the list is the
    // one the structure builds.
    std::string originsOf(const char* rows, CRowFinding::Level level) {
        m_model.setRows(1, rows);
        Array<Array<Array<long>>> list;
        Array<CBlockOrigin> origins;
        EXPECT_TRUE(CBlockOrigins::buildWithOrigins(1, level, list, origins));
        CSharedParallelBlockStructure structure(1);
        if (level == CRowFinding::Level::UnitProcedure) {
            structure.buildUpParallelBlockList(1);
        }
        const auto& built = level == CRowFinding::Level::UnitProcedure
                                ? structure.m_upParallelBlockList
                                : structure.m_parallelBlockList;
        EXPECT_EQ(zrtest::blockListText(list), zrtest::blockListText(built));
        return originsText(list, origins);
    }
};

TEST_F(BlockOriginsTest, NamesEachBlockByTheRowsThatOpenedAndAddedIt) {
    const struct {
        const char* rows;
        CRowFinding::Level level;
        const char* origins;
    } cases[] = {
        {"Start Parallel 100, Series, Operation 1, Series, Operation 2, End Parallel, "
         "Start Parallel 200, Series, Operation 3, Series, Operation 4, End Parallel",
         CRowFinding::Level::Operation, "100@1-6 {[1], [2]}; 200@7-12 {[3], [4]}"},
        // Hidden rows count in the positions, as in the text.
        {"Operation 9 (hidden), Start Parallel 100, Series, Operation 1, Series (hidden), "
         "Series, Operation 2, End Parallel",
         CRowFinding::Level::Operation, "100@2-8 {[1], [2]}"},
        // A block right after an operation comes from a nested pass.
        {"Operation 1, Start Parallel 100, Series, Operation 2, Series, Operation 3, "
         "End Parallel, Operation 4",
         CRowFinding::Level::Operation, "100@2-7 {[2], [3]}"},
        // An inner block is added first, at its own "End Parallel".
        {"Start Parallel 100, Series, Operation 1, Series, Operation 2, Start Parallel 200, "
         "Series, Operation 3, Series, Operation 4, End Parallel, End Parallel",
         CRowFinding::Level::Operation, "200@6-11 {[3], [4]}; 100@1-12 {[1], [2]}"},
        {"Start Parallel 300, Series, Unit Procedure 11, Series, Unit Procedure 12, "
         "Operation 21 (hidden), End Parallel",
         CRowFinding::Level::UnitProcedure, "300@1-7 {[11], [12]}"},
        // Series without operations: a block without series at that level.
        {"Start Parallel 300, Series, Unit Procedure 11, Series, Unit Procedure 12, "
         "End Parallel",
         CRowFinding::Level::Operation, "300@1-6 {}"},
        {"Start Parallel 100, Series, Operation 1", CRowFinding::Level::Operation, "empty"},
        {"", CRowFinding::Level::Operation, "empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        EXPECT_EQ(originsOf(c.rows, c.level), c.origins);
    }
}

TEST_F(BlockOriginsTest, BothLevelsAtOnceAreRefusedAndNothingIsTouched) {
    m_model.setRows(1, "Start Parallel 100, Series, Operation 1, Series, Operation 2, End Parallel");
    Array<Array<Array<long>>> list;
    list.add(Array<Array<long>>());
    Array<CBlockOrigin> origins;
    origins.add(CBlockOrigin{5, 6, 7});
    EXPECT_FALSE(CBlockOrigins::buildWithOrigins(1, CRowFinding::Level::Both, list, origins));
    EXPECT_EQ(list.getSize(), 1);
    ASSERT_EQ(origins.getSize(), 1);
    EXPECT_EQ(origins[0].startRow, 5);

    // Origins already there stay in front.
    EXPECT_TRUE(CBlockOrigins::buildWithOrigins(1, CRowFinding::Level::Operation, list, origins));
    EXPECT_EQ(zrtest::blockListText(list), "{[1], [2]}");
    ASSERT_EQ(origins.getSize(), 2);
    EXPECT_EQ(origins[1].blockID, 100);
}

}  // namespace
