// SPDX-License-Identifier: Apache-2.0
// Which block holds an item, the sets of a block, and the members that go
// back to the text recipe for a block's ID.
#include <algorithm>

#include "parallel/BlockListIndex.h"
#include "parallel/RecipeRows.h"
#include "parallel/SharedParallelBlockStructure.h"
#include "textrecipe/SharedTextRecipeFunctions.h"

namespace {

using Series = Array<long>;
using Block = Array<Series>;
using BlockList = Array<Block>;
using zrparallel::BlockListIndex;
using Place = BlockListIndex::Place;

// A linear scan; an empty series holds nothing.
bool seriesHolds(const Series& series, long id) {
    return std::find(series.begin(), series.end(), id) != series.end();
}

// The index of the first series of the block that holds the ID; -1 when none.
int seriesHolding(const Block& block, long id) {
    for (int s = 0; s < block.getSize(); ++s) {
        if (seriesHolds(block[s], id)) {
            return s;
        }
    }
    return -1;
}

// The first block, in list order, that holds the ID, and the first of its
// series that does; false when no block holds it. Empty blocks and series
// are simply passed. The index, when there is one, answers for the scan.
bool findFirst(const BlockList& list, const BlockListIndex* index, long id, Place& place) {
    // A miss in the index is final: the list is not scanned after it. On a miss by either way
    // `place` stays as the caller set it, so it may be read only after true.
    if (index != nullptr) {
        const Place* first = index->firstPlace(id);
        if (first != nullptr) {
            place = *first;
        }
        return first != nullptr;
    }
    for (int b = 0; b < list.getSize(); ++b) {
        const int s = seriesHolding(list[b], id);
        if (s >= 0) {
            place.block = b;
            place.series = s;
            return true;
        }
    }
    return false;
}

// Hands out the whole block, not only the series with the ID. The block is emptied before the
// search, so a miss leaves the caller with an empty one rather than an earlier answer.
bool getHoldingBlock(const BlockList& list, const BlockListIndex* index, long id, Block& block) {
    block.removeAll();
    Place place;
    if (!findFirst(list, index, id, place)) {
        return false;
    }
    block = list[place.block];
    return true;
}

// The nearest series before the place's own in the place's block that holds
// the ID; -1 when none does.
int seriesBefore(const BlockList& list, const BlockListIndex* index, long id, const Place& place) {
    if (index != nullptr) {
        return index->seriesBefore(id, place.block, place.series);
    }
    const Block& block = list[place.block];
    // Going down from the series before the place gives the nearest one: with the ID in series 0
    // and 2 and the place in series 3, the answer is 2. A place in series 0 skips the loop and
    // gives -1.
    for (int s = place.series - 1; s >= 0; --s) {
        if (seriesHolds(block[s], id)) {
            return s;
        }
    }
    return -1;
}

// Appends the first item of each series; false for a block without series.
bool appendParallelSet(const Block& block, Series& set) {
    // The set is added to, never cleared. An empty series adds nothing but does not make the
    // answer false: {{4,5},{},{7}} adds 4 and 7, and {{}} adds nothing yet gives true.
    if (block.getSize() == 0) {
        return false;
    }
    for (int s = 0; s < block.getSize(); ++s) {
        if (block[s].getSize() > 0) {
            set.add(block[s][0]);
        }
    }
    return true;
}

}  // namespace

bool CSharedParallelBlockStructure::isOperationInParallelBlock(long operationID) {
    Place place;
    return findFirst(m_parallelBlockList, operationIndex(), operationID, place);
}

bool CSharedParallelBlockStructure::isUpInParallelBlock(long unitProcedureID) {
    Place place;
    return findFirst(m_upParallelBlockList, upIndex(), unitProcedureID, place);
}

bool CSharedParallelBlockStructure::getParallelBlock(long operationID, Array<Array<long>>& block) {
    return getHoldingBlock(m_parallelBlockList, operationIndex(), operationID, block);
}

bool CSharedParallelBlockStructure::getUpParallelBlock(long unitProcedureID,
                                                       Array<Array<long>>& block) {
    return getHoldingBlock(m_upParallelBlockList, upIndex(), unitProcedureID, block);
}

// Looks only in the block passed in; the object's own lists and indexes play no part.
bool CSharedParallelBlockStructure::isInParallelBlock(long itemID, Array<Array<long>> block) {
    return seriesHolding(block, itemID) >= 0;
}

// Appends every item, series by series, with duplicates kept. Unlike the sets of first items, the
// answer is true only when something was added, so a block of empty series gives false here.
bool CSharedParallelBlockStructure::getAllParallelSet(Array<Array<long>> block, Array<long>& set) {
    bool appended = false;
    for (int s = 0; s < block.getSize(); ++s) {
        for (int i = 0; i < block[s].getSize(); ++i) {
            set.add(block[s][i]);
            appended = true;
        }
    }
    return appended;
}

bool CSharedParallelBlockStructure::getParallelOperationSet(Array<Array<long>> block,
                                                            Array<long>& set) {
    return appendParallelSet(block, set);
}

bool CSharedParallelBlockStructure::getParallelUpSet(Array<Array<long>> block, Array<long>& set) {
    return appendParallelSet(block, set);
}

// Goes from the block's ID to its first operation through the text recipe, then to the first
// listed block that holds that operation. When several blocks hold it, the earliest in the list
// answers. Either lookup failing leaves the set untouched.
bool CSharedParallelBlockStructure::getParallelOperationSet(long stepID, long parallelBlockID,
                                                            Array<long>& set) {
    long firstOperationID = -1;
    if (!CSharedTextRecipeFunctions::getFirstOperationInParallelBlock(stepID, parallelBlockID,
                                                                      firstOperationID)) {
        return false;
    }
    Block block;
    if (!getParallelBlock(firstOperationID, block)) {
        return false;
    }
    return appendParallelSet(block, set);
}

// The same two steps at unit-procedure level, over that level's own list and index.
bool CSharedParallelBlockStructure::getParallelUpSet(long stepID, long parallelBlockID,
                                                     Array<long>& set) {
    long firstUnitProcedureID = -1;
    if (!CSharedTextRecipeFunctions::getFirstUpInParallelBlock(stepID, parallelBlockID,
                                                               firstUnitProcedureID)) {
        return false;
    }
    Block block;
    if (!getUpParallelBlock(firstUnitProcedureID, block)) {
        return false;
    }
    return appendParallelSet(block, set);
}

bool CSharedParallelBlockStructure::getParallelBlockID(long stepID, long operationID,
                                                       long& parallelBlockID) {
    Place place;
    if (!findFirst(m_parallelBlockList, operationIndex(), operationID, place)) {
        return false;
    }
    // Only the rows know the block's ID: ask for the block above its first
    // operation.
    const Block& block = m_parallelBlockList[place.block];
    // The operation may have been found in a later series while the first one is empty, and
    // block[0][0] needs an item there. block[0] itself exists, since the operation was found in
    // one of the block's series.
    if (block[0].getSize() == 0) {
        return false;
    }
    return CSharedTextRecipeFunctions::getParallelBlockIDFromOperation(stepID, block[0][0],
                                                                       parallelBlockID);
}

// The list only decides whether the unit procedure is in a block at all. The text recipe is then
// asked with the unit procedure's own ID, not with the first item of the block as for operations.
bool CSharedParallelBlockStructure::getUpParallelBlockID(long stepID, long unitProcedureID,
                                                         long& parallelBlockID) {
    Place place;
    if (!findFirst(m_upParallelBlockList, upIndex(), unitProcedureID, place)) {
        return false;
    }
    return CSharedTextRecipeFunctions::getParallelBlockID(stepID, unitProcedureID, parallelBlockID);
}

// Compares against the first items of the series only, so a later operation of a series gives
// false: for {{4,5},{7}}, 4 and 7 are found and 5 is not.
bool CSharedParallelBlockStructure::isInParallelBlock(long stepID, long operationID,
                                                      long parallelBlockID) {
    Series set;
    if (!getParallelOperationSet(stepID, parallelBlockID, set)) {
        return false;
    }
    return seriesHolds(set, operationID);
}

// Having the set as first argument is what sets this overload apart from the one taking a block
// ID. It finds the operation's block ID and passes it to that overload, so the set comes from the
// block looked up by ID.
bool CSharedParallelBlockStructure::getParallelOperationSet(Array<long>& set, long stepID,
                                                            long operationID) {
    long parallelBlockID = -1;
    if (!getParallelBlockID(stepID, operationID, parallelBlockID)) {
        return false;
    }
    return getParallelOperationSet(stepID, parallelBlockID, set);
}

bool CSharedParallelBlockStructure::getParallelUpSet(Array<long>& set, long stepID,
                                                     long unitProcedureID) {
    long parallelBlockID = -1;
    if (!getUpParallelBlockID(stepID, unitProcedureID, parallelBlockID)) {
        return false;
    }
    return getParallelUpSet(stepID, parallelBlockID, set);
}

// The order of the arguments matters: the first operation must stand in an earlier series of the
// block where the second is first found. With {{1,2},{3}}, asking for 2 and 3 gives true and the
// series {1,2}, while 3 and 2, or 1 and 2, give false. `series` is replaced only on success.
bool CSharedParallelBlockStructure::areTwoOperationsInParallel(long firstOperationID,
                                                               long secondOperationID,
                                                               Array<long>& series) {
    const BlockListIndex* index = operationIndex();
    Place place;
    if (!findFirst(m_parallelBlockList, index, secondOperationID, place)) {
        return false;
    }
    const int before = seriesBefore(m_parallelBlockList, index, firstOperationID, place);
    if (before < 0) {
        return false;
    }
    series = m_parallelBlockList[place.block][before];
    return true;
}

// Reads the step's rows instead of the built lists, so a Start Parallel row counts even when no
// listed block came from it.
bool CSharedParallelBlockStructure::isParallelBlockInStep(long stepID) {
    const std::shared_ptr<const zrparallel::RecipeRows> rows = zrparallel::RecipeRows::read(stepID);
    for (int i = 0; i < rows->size(); ++i) {
        if (rows->kindAt(i) == zrparallel::RowKind::StartParallel) {
            return true;
        }
    }
    return false;
}
