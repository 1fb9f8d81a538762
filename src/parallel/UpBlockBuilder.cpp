// The unit-procedure-level block list: one pass over one read of the rows,
// with unit procedures as items and no nested passes.
#include "parallel/BlockPass.h"
#include "parallel/SharedParallelBlockStructure.h"

void CSharedParallelBlockStructure::buildUpParallelBlockList(long stepID) {
    removeUpParallelBlockList();
    zrparallel::BlockPass pass(zrparallel::RecipeRows::read(stepID), false);
    zrparallel::makeRoomForBlocks(m_upParallelBlockList, *pass.rows(), 0);
    int rowIndex = 0;
    bool unused = false;  // this level keeps no finished flag
    const zrparallel::WalkPosition walk{pass.rows()->size(), rowIndex, unused};
    // This level never nests, and its pass goes on to the last row.
    pass.walkRows(zrparallel::kUnitProcedureLevel, walk, m_upParallelBlockList);
}
