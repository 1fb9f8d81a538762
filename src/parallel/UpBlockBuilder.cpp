// SPDX-License-Identifier: Apache-2.0
// The unit-procedure-level block list: one pass over one read of the rows,
// with unit procedures as items and no nested passes.
#include <utility>

#include "parallel/BlockPass.h"
#include "parallel/LevelBuilds.h"
#include "parallel/SharedParallelBlockStructure.h"

void zrparallel::buildUnitProcedureBlocks(std::shared_ptr<const RecipeRows> rows,
                                          BlockList& list, PassObserver* observer) {
    BlockPass pass(std::move(rows), false, observer);
    makeRoomForBlocks(list, *pass.rows(), 0);
    int rowIndex = 0;
    bool unused = false;  // this level keeps no finished flag
    const WalkPosition walk{pass.rows()->size(), rowIndex, unused};
    if (observer != nullptr) {
        observer->passBegan(*pass.rows(), walk.rowCount);
    }
    // This level never nests, and its pass goes on to the last row.
    pass.walkRows(kUnitProcedureLevel, walk, list);
    if (observer != nullptr) {
        observer->passEnded();
    }
}

void CSharedParallelBlockStructure::buildUpParallelBlockList(long stepID) {
    removeUpParallelBlockList();
    zrparallel::buildUnitProcedureBlocks(zrparallel::RecipeRows::read(stepID),
                                         m_upParallelBlockList, nullptr);
}
