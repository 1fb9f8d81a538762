// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <memory>

#include "dataio/StepRows.h"
#include "foundation/Array.h"
#include "foundation/ZRExport.h"

namespace zrparallel {
class BlockListIndex;
}

// The parallel blocks of one step's text recipe, in two lists: one whose
// series hold operation IDs and one whose series hold unit procedure IDs.
//
// Terms: an item is one ID; a series (Array<long>) is one branch of a
// parallel block, its items in row order, item 0 first; a block
// (Array<Array<long>>) is a parallel block, its series in the order they were
// closed, series 0 first; a block list holds blocks in the order their
// closing "End Parallel" rows were counted, so a nested block comes before
// the block around it, and the same ID may stand in more than one block. A
// built list never holds an empty series, but it may hold an empty block.
// Blocks carry no ID: the ID of a block is that of its "Start Parallel" row,
// which only the text recipe knows.
//
// The object owns both lists by value; copies share nothing. It reflects the
// text recipe at the time of the build and is never refreshed by itself. One
// thread at a time.
//
// The queries that look an item up scan the lists, unless `indexBlockLists`
// was called: then they look it up in an index of each list.
class ZRSHARED_API CSharedParallelBlockStructure {
  public:
    // Both lists empty.
    CSharedParallelBlockStructure();
    // Deep copies of both lists.
    CSharedParallelBlockStructure(const CSharedParallelBlockStructure& other);
    // Assigns deep copies of both lists, the operation-level list first;
    // self-assignment changes nothing.
    CSharedParallelBlockStructure& operator=(const CSharedParallelBlockStructure& other);
    // Removes the operation-level list, then releases both lists.
    ~CSharedParallelBlockStructure();

    // From now on, the queries that look an item up in a list (position,
    // membership, holding block and series, parallel pairs) give the answers
    // of the scan from an index of that list, without scanning it. Each
    // list's index is made at the first such query after the list was last
    // changed through this object (a build, a removal, an emptying, an
    // assignment). The lists are public: a caller that changes one directly
    // after this call must call it again before the next query, which drops
    // both indexes. Copies scan until asked to index.
    void indexBlockLists();

    // Number of blocks of the operation-level list.
    int getParallelBlockListSize();
    // Number of blocks of the unit-procedure-level list.
    int getUpParallelBlockListSize();
    // Empties every block of the operation-level list in place: the number
    // of blocks stays, none of them has a series afterwards.
    void initializeParallelBlockList();
    // The same for the unit-procedure-level list.
    void initializeUpParallelBlockList();
    // Removes every block of the operation-level list; its size becomes 0
    // and its storage stays for the next build.
    void removeParallelBlockList();
    // The same for the unit-procedure-level list.
    void removeUpParallelBlockList();

    // Both lists empty, then the operation-level list built from the step's
    // rows; the unit-procedure-level list stays empty until it is built.
    explicit CSharedParallelBlockStructure(long stepID);
    // Removes every block of the operation-level list and builds it anew
    // from the step's rows, in one forward walk. A block that starts right
    // after an operation is built by a nested pass that reads the rows again,
    // as `buildParallelBlock` does; the nesting runs on a stack of pass
    // states of its own, so any depth is safe. A step whose rows cannot be
    // read gives an empty list. The unit-procedure-level list is untouched.
    void buildParallelBlockList(long stepID);
    // Reads the step's rows and adds to the operation-level list the block
    // that starts at `rowIndex` (a "Start Parallel" row, or rows before one
    // that it passes over) and the blocks nested in it, in their closing
    // order. The pass is bounded by `rowCount`, which should be the number of
    // rows of the step; positions beyond the rows read are reported by the
    // array's out-of-range message and play no part. It ends after the
    // "End Parallel" row that it counts first, leaving `rowIndex` just after
    // it, or with `rowIndex` at `rowCount`. `finished` is only ever set to
    // true: when that "End Parallel" brings the pass's own count of open
    // blocks back to 0, or when an operation is the last row. Nothing happens
    // when `rowIndex` is not below `rowCount`, beyond the read.
    void buildParallelBlock(long stepID, int rowCount, int& rowIndex, bool& finished);

    // Removes every block of the unit-procedure-level list and builds it
    // anew from the step's rows in one pass, with unit procedures as items
    // and no nested passes. The operation-level list is untouched.
    void buildUpParallelBlockList(long stepID);

    // Removes every block of both lists and builds both from this one read
    // of a step, asking the data library nothing: every nested pass walks
    // the same rows, so the lists are those that buildParallelBlockList and
    // buildUpParallelBlockList give while the step stays as read. For
    // callers that show several readings of one read side by side.
    void buildFromRead(const zrdataio::StepSnapshot& rows);

    // Position queries: answered from the lists alone, in block, series and
    // item order; they never change the lists.

    // Whether the operation is item 0 of series 0 of a block; a block
    // without series met on the way ends the search with false.
    bool isFirstOperationInFirstSeries(long operationID);
    // The same over the unit-procedure-level list.
    bool isFirstUpInFirstSeries(long unitProcedureID);
    // Whether the operation is item 0 of series 1 or later of a block.
    bool isFirstOpInNonFirstSeries(long operationID);
    // The same answer as `isFirstOpInNonFirstSeries`.
    bool isFirstItemInNonFirstSeries(long itemID);
    // Whether the unit procedure is item 0 of series 1 or later of a block.
    bool isFirstUpInNonFirstSeries(long unitProcedureID);
    // Whether the operation is item 1 or later of any series.
    bool isNonFirstOpInSeries(long operationID);
    // The item just before the operation in its series; within a series the
    // last occurrence at item 1 or later decides, across series the first
    // such series. 0 when the operation is first in its series or in none.
    long getPrevOpIDInSeries(long operationID);
    // True with a copy of the first series that holds the operation in
    // `series` and the index of its first occurrence there in `position`. On
    // false both show the end of the scan: the last series examined and its
    // number of items; both keep the caller's values when the list holds no
    // series at all.
    bool getSeries(long operationID, Array<long>& series, int& position);

    // Membership and parallel-set queries. Members that take a step ID read
    // that step's rows, which must be the rows the lists were built from.
    // Sets are appended to, never cleared; a failure anywhere in a chain
    // answers false and appends nothing.

    // Whether the operation is an item of any block.
    bool isOperationInParallelBlock(long operationID);
    // Whether the unit procedure is an item of any unit-procedure-level block.
    bool isUpInParallelBlock(long unitProcedureID);
    // Empties `block`; then true with a copy of the first block that holds
    // the operation.
    bool getParallelBlock(long operationID, Array<Array<long>>& block);
    // The same over the unit-procedure-level list.
    bool getUpParallelBlock(long unitProcedureID, Array<Array<long>>& block);
    // Whether the ID is an item of any series of the given block.
    bool isInParallelBlock(long itemID, Array<Array<long>> block);
    // Appends every item of every series of the block, in order; true when
    // at least one item was appended.
    bool getAllParallelSet(Array<Array<long>> block, Array<long>& set);
    // Appends the first item of each series of the block (the block's
    // parallel set); true when the block has at least one series.
    bool getParallelOperationSet(Array<Array<long>> block, Array<long>& set);
    // The same operation as the by-block `getParallelOperationSet`.
    bool getParallelUpSet(Array<Array<long>> block, Array<long>& set);
    // Appends the parallel set of the operation-level block whose "Start
    // Parallel" row has that ID, found through its first operation.
    bool getParallelOperationSet(long stepID, long parallelBlockID, Array<long>& set);
    // Appends the parallel set of the unit-procedure-level block whose
    // "Start Parallel" row has that ID, found through its first unit
    // procedure.
    bool getParallelUpSet(long stepID, long parallelBlockID, Array<long>& set);
    // True with the ID of the block that holds the operation in
    // `parallelBlockID`: the nearest "Start Parallel" row above the first
    // operation of that block's first series. Untouched on false.
    bool getParallelBlockID(long stepID, long operationID, long& parallelBlockID);
    // True with the ID of the block that holds the unit procedure in
    // `parallelBlockID`: the nearest "Start Parallel" row above the unit
    // procedure's own row. Untouched on false.
    bool getUpParallelBlockID(long stepID, long unitProcedureID, long& parallelBlockID);
    // Whether the operation opens one of the series of the block with that
    // ID; an operation further down a series does not count.
    bool isInParallelBlock(long stepID, long operationID, long parallelBlockID);
    // Appends the parallel set of the block that holds the operation.
    bool getParallelOperationSet(Array<long>& set, long stepID, long operationID);
    // Appends the parallel set of the block that holds the unit procedure.
    bool getParallelUpSet(Array<long>& set, long stepID, long unitProcedureID);
    // Whether the first operation stands in an earlier series of the block
    // that first holds the second; on true a copy of the series that holds
    // the first operation goes to `series`, which is untouched otherwise.
    // Not symmetric: swapping two parallel operations gives false.
    bool areTwoOperationsInParallel(long firstOperationID, long secondOperationID,
                                    Array<long>& series);
    // Whether the step's rows hold a visible "Start Parallel" row; the lists
    // are not consulted.
    bool isParallelBlockInStep(long stepID);

    // Operation-level blocks: items are operation IDs.
    Array<Array<Array<long>>> m_parallelBlockList;
    // Unit-procedure-level blocks: items are unit procedure IDs.
    Array<Array<Array<long>>> m_upParallelBlockList;

  private:
    // The list's index while the queries use one (made at first need), else
    // nullptr.
    const zrparallel::BlockListIndex* operationIndex();
    const zrparallel::BlockListIndex* upIndex();

    bool m_indexing = false;
    std::unique_ptr<zrparallel::BlockListIndex> m_operationIndex;
    std::unique_ptr<zrparallel::BlockListIndex> m_upIndex;
};
