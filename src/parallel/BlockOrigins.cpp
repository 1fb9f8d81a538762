// SPDX-License-Identifier: Apache-2.0
// The origins of a step's blocks, from the rule applications of the build
// itself: a block tracker watches the library's own builders.
#include "parallel/BlockOrigins.h"

#include <memory>

#include "parallel/BlockTracker.h"
#include "parallel/LevelBuilds.h"

namespace {

using zrparallel::RecipeRows;

// Builds the block list of one level and takes the origins of its blocks from that same build.
// Both entry points refuse any other level, obtain the rows, run the level's builder with a fresh
// tracker and hand the results to keepBuild. They differ in the source of the rows: one reads the
// step by its ID, which can fail, and the other uses a read the caller already has.
bool isOneLevel(CRowFinding::Level level) {
    return level == CRowFinding::Level::Operation || level == CRowFinding::Level::UnitProcedure;
}

// The list built and watched, and the origins the tracker saw, in list order.
void keepBuild(const RecipeRows& rows, zrparallel::BlockList& built,
               const zrparallel::BlockTracker& tracker, Array<Array<Array<long>>>& list,
               Array<CBlockOrigin>& origins) {
    // The built list replaces the caller's, while the origins are added after those the array
    // already holds.
    list = std::move(built);
    for (const zrparallel::BlockTracker::BlockOrigin& origin : tracker.origins()) {
        CBlockOrigin found;
        // The tracker counts rows from 0 and the result counts from 1, so row 4 is reported as 5;
        // idAt takes the row as the tracker counts it.
        found.startRow = origin.startRow + 1;
        found.blockID = rows.idAt(origin.startRow);
        found.endRow = origin.endRow + 1;
        origins.add(found);
    }
}

}  // namespace

bool CBlockOrigins::buildWithOrigins(long stepID, CRowFinding::Level level,
                                     Array<Array<Array<long>>>& list,
                                     Array<CBlockOrigin>& origins) {
    if (!isOneLevel(level)) {
        return false;
    }
    bool readOK = false;
    const std::shared_ptr<const RecipeRows> rows = RecipeRows::readWithTypes(stepID, readOK);
    // Returning here leaves the caller's list and origins as they were, since only keepBuild
    // writes to them.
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
    keepBuild(*rows, built, tracker, list, origins);
    return true;
}

bool CBlockOrigins::buildFromRead(const zrdataio::StepSnapshot& read, CRowFinding::Level level,
                                  Array<Array<Array<long>>>& list, Array<CBlockOrigin>& origins) {
    if (!isOneLevel(level)) {
        return false;
    }
    // The rows come from a read already made, so an unsupported level is the one case that returns
    // false.
    const std::shared_ptr<const RecipeRows> rows = RecipeRows::ofRead(read, false);
    zrparallel::BlockList built;
    zrparallel::BlockTracker tracker;
    if (level == CRowFinding::Level::Operation) {
        zrparallel::buildOperationBlocksOfRows(rows, built, &tracker);
    } else {
        zrparallel::buildUnitProcedureBlocks(rows, built, &tracker);
    }
    keepBuild(*rows, built, tracker, list, origins);
    return true;
}
