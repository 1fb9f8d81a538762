// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "dataio/StepRows.h"
#include "foundation/Array.h"
#include "foundation/ZRExport.h"
#include "parallel/RowFinding.h"

// Where a block of a step's block list came from: the "Start Parallel" row
// that opened it and the "End Parallel" row that added it. A plain value.
struct CBlockOrigin {
    // Position of the "Start Parallel" row in text order, hidden rows
    // included, from 1 (as lint's findings and `rows --numbers` count).
    int startRow = 0;
    // The ID of that row: the block's parallel block ID.
    long blockID = -1;
    // Position of the "End Parallel" row that added the block, from 1.
    int endRow = 0;
};

// Builds a step's block list together with the origin of each of its blocks,
// so that a caller can name the blocks by their IDs.
class ZRSHARED_API CBlockOrigins {
  public:
    // Reads the step's rows once and builds the block list of one level
    // (`Operation` or `UnitProcedure`) by the very rules of
    // `CSharedParallelBlockStructure`, watched as lint watches them. `list`
    // becomes that list, exactly as the structure holds it, and `origins`
    // gets one origin per block, in the order of the list; a block that the
    // rules add twice stands twice in both. Origins already in the array
    // stay. A step that the model does not hold reads as a recipe without
    // rows: an empty list. False, with both arrays untouched, for the level
    // `Both` or when the rows cannot be read.
    static bool buildWithOrigins(long stepID, CRowFinding::Level level,
                                 Array<Array<Array<long>>>& list, Array<CBlockOrigin>& origins);

    // The same from a read already taken, asking the data library nothing:
    // every nested pass walks these rows, as
    // `CSharedParallelBlockStructure::buildFromRead` builds its lists, so
    // `list` is the list of that level that it gives. False, with both arrays
    // untouched, for the level `Both`.
    static bool buildFromRead(const zrdataio::StepSnapshot& read, CRowFinding::Level level,
                              Array<Array<Array<long>>>& list, Array<CBlockOrigin>& origins);
};
