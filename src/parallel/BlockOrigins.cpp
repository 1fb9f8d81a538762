// SPDX-License-Identifier: Apache-2.0
// The origins of a step's blocks, from the rule applications of the build
// itself: a block tracker watches the library's own builders.
#include "parallel/BlockOrigins.h"

#include <memory>

#include "parallel/BlockTracker.h"
#include "parallel/LevelBuilds.h"

bool CBlockOrigins::buildWithOrigins(long stepID, CRowFinding::Level level,
                                     Array<Array<Array<long>>>& list,
                                     Array<CBlockOrigin>& origins) {
    if (level != CRowFinding::Level::Operation && level != CRowFinding::Level::UnitProcedure) {
        return false;
    }
    bool readOK = false;
    const std::shared_ptr<const zrparallel::RecipeRows> rows =
        zrparallel::RecipeRows::readWithTypes(stepID, readOK);
    if (!readOK) {
        return false;
    }
    zrparallel::BlockList built;
    zrparallel::BlockTracker tracker;
    if (level == CRowFinding::Level::Operation) {
        zrparallel::buildOperationBlocks(stepID, rows, built, &tracker);
    } else {
        zrparallel::buildUnitProcedureBlocks(rows, built, &tracker);
    }
    list = std::move(built);
    for (const zrparallel::BlockTracker::BlockOrigin& origin : tracker.origins()) {
        CBlockOrigin found;
        found.startRow = origin.startRow + 1;
        found.blockID = rows->idAt(origin.startRow);
        found.endRow = origin.endRow + 1;
        origins.add(found);
    }
    return true;
}
