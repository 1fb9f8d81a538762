// SPDX-License-Identifier: Apache-2.0
#include "BlockListText.h"
#include "ParallelFixture.h"

namespace {

using zrtest::blockListText;

// Checks the life of the two block lists in a structure: built from a step, emptied, removed,
// copied and assigned. buildBoth fills both lists from one step, and the tests then change one
// list or one copy and compare the rest with kBlocks and kUpBlocks. Initializing keeps the number
// of blocks, while removing brings it to zero.
class ParallelBlockLifecycleTest : public zrtest::ParallelFixture {
  protected:
    // Both lists built from one step: three operation-level blocks, one of
    // them nested right after an operation, and three unit-procedure-level
    // blocks.
    void buildBoth(CSharedParallelBlockStructure& structure) {
        m_model.setRows(1,
                        "Start Parallel, Series, Operation 1, Start Parallel, Series, "
                        "Operation 2, End Parallel, Series, Operation 3, End Parallel, "
                        "Start Parallel, Series, Unit Procedure 8, Series, Unit Procedure 9, "
                        "Operation 4, End Parallel");
        // Each list has its own build call, and the tests need both filled to see that a change to
        // one spares the other.
        structure.buildParallelBlockList(1);
        structure.buildUpParallelBlockList(1);
        ASSERT_EQ(blockListText(structure.m_parallelBlockList), kBlocks);
        ASSERT_EQ(blockListText(structure.m_upParallelBlockList), kUpBlocks);
    }

    // Blocks are listed in the order of their End Parallel rows, so the nested {[2]} comes before
    // the block around it.
    static constexpr const char* kBlocks = "{[2]}, {[1], [3]}, {[4]}";
    // 9 is missing because a visible Operation row follows it, which does not end its series.
    static constexpr const char* kUpBlocks = "{}, {}, {[8]}";
};

TEST_F(ParallelBlockLifecycleTest, StartsEmpty) {
    CSharedParallelBlockStructure structure;
    EXPECT_EQ(structure.getParallelBlockListSize(), 0);
    EXPECT_EQ(structure.getUpParallelBlockListSize(), 0);
    // Emptying or removing a list that has no blocks must do no harm.
    structure.initializeParallelBlockList();
    structure.removeUpParallelBlockList();
    EXPECT_EQ(structure.getParallelBlockListSize(), 0);
    EXPECT_EQ(structure.getUpParallelBlockListSize(), 0);
}

TEST_F(ParallelBlockLifecycleTest, InitializingEmptiesEveryBlockInPlace) {
    CSharedParallelBlockStructure structure;
    buildBoth(structure);
    structure.initializeParallelBlockList();
    EXPECT_EQ(blockListText(structure.m_parallelBlockList), "{}, {}, {}");
    EXPECT_EQ(blockListText(structure.m_upParallelBlockList), kUpBlocks);
    structure.initializeUpParallelBlockList();
    EXPECT_EQ(blockListText(structure.m_upParallelBlockList), "{}, {}, {}");
    // A second call finds blocks that are empty already and must still keep all three.
    structure.initializeParallelBlockList();
    EXPECT_EQ(structure.getParallelBlockListSize(), 3);
}

TEST_F(ParallelBlockLifecycleTest, RemovingLeavesTheOtherListAndCopiesAlone) {
    CSharedParallelBlockStructure structure;
    buildBoth(structure);
    const CSharedParallelBlockStructure copy(structure);
    structure.removeParallelBlockList();
    EXPECT_EQ(structure.getParallelBlockListSize(), 0);
    EXPECT_EQ(blockListText(structure.m_upParallelBlockList), kUpBlocks);
    structure.removeUpParallelBlockList();
    // Repeated on purpose: removing a removed list changes nothing.
    structure.removeUpParallelBlockList();
    EXPECT_EQ(structure.getUpParallelBlockListSize(), 0);
    EXPECT_EQ(blockListText(copy.m_parallelBlockList), kBlocks);
    EXPECT_EQ(blockListText(copy.m_upParallelBlockList), kUpBlocks);

    structure.buildParallelBlockList(1);
    EXPECT_EQ(blockListText(structure.m_parallelBlockList), kBlocks)
        << "a build after removal fills the list from its first position";
}

TEST_F(ParallelBlockLifecycleTest, CopiesAndAssignmentsShareNothing) {
    CSharedParallelBlockStructure structure;
    buildBoth(structure);
    CSharedParallelBlockStructure copy(structure);
    CSharedParallelBlockStructure assigned;
    assigned = structure;
    // Writes to the innermost element, the 1 of {[1], [3]}, so a copy that shared even its series
    // would show up in the original.
    copy.m_parallelBlockList[1][0][0] = 99;
    assigned.m_upParallelBlockList[2].add(zrtest::seriesOf({7}));
    EXPECT_EQ(blockListText(structure.m_parallelBlockList), kBlocks);
    EXPECT_EQ(blockListText(structure.m_upParallelBlockList), kUpBlocks);
    EXPECT_EQ(blockListText(copy.m_parallelBlockList), "{[2]}, {[99], [3]}, {[4]}");
    EXPECT_EQ(blockListText(assigned.m_upParallelBlockList), "{}, {}, {[8], [7]}");

    CSharedParallelBlockStructure& self = assigned;
    // Source and target are the same object here, so an assignment that cleared the target first
    // would lose the lists.
    assigned = self;
    EXPECT_EQ(blockListText(assigned.m_parallelBlockList), kBlocks);
    EXPECT_EQ(blockListText(assigned.m_upParallelBlockList), "{}, {}, {[8], [7]}");

    assigned = CSharedParallelBlockStructure();
    EXPECT_EQ(assigned.getParallelBlockListSize(), 0);
    EXPECT_EQ(assigned.getUpParallelBlockListSize(), 0);
}

}  // namespace
