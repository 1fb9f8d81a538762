// SPDX-License-Identifier: Apache-2.0
// Where an operation or a unit procedure stands in the series of the blocks,
// answered from the lists alone.
#include <algorithm>

#include "parallel/BlockListIndex.h"
#include "parallel/SharedParallelBlockStructure.h"

namespace {

using BlockList = Array<Array<Array<long>>>;
using zrparallel::BlockListIndex;

// Each query below answers from the index when there is one, else by
// scanning the list.

// Whether the ID is item 0 of series 0 of a block; a block without series
// ends the search.
bool opensFirstSeries(const BlockList& list, const BlockListIndex* index, long id) {
    if (index != nullptr) {
        return index->opensFirstSeries(id);
    }
    for (int b = 0; b < list.getSize(); ++b) {
        const Array<Array<long>>& block = list[b];
        if (block.getSize() == 0) {
            return false;
        }
        if (block[0].getSize() > 0 && block[0][0] == id) {
            return true;
        }
    }
    return false;
}

// Whether the ID is item 0 of series 1 or later of a block.
bool opensLaterSeries(const BlockList& list, const BlockListIndex* index, long id) {
    if (index != nullptr) {
        return index->opensLaterSeries(id);
    }
    for (int b = 0; b < list.getSize(); ++b) {
        const Array<Array<long>>& block = list[b];
        for (int s = 1; s < block.getSize(); ++s) {
            if (block[s].getSize() > 0 && block[s][0] == id) {
                return true;
            }
        }
    }
    return false;
}

// Whether the ID is item 1 or later of a series: in the first such series,
// scanning its items from the last down to item 1, the item just before the
// first match goes to `previous`. Its nesting is that of the list: blocks,
// series, items.
// NOLINTNEXTLINE(readability-function-size)
bool followsInSeries(const BlockList& list, const BlockListIndex* index, long id, long& previous) {
    if (index != nullptr) {
        return index->previousInSeries(id, previous);
    }
    for (const Array<Array<long>>& block : list) {
        for (const Array<long>& series : block) {
            if (series.getSize() < 2) {
                continue;
            }
            for (const long* item = series.end() - 1; item != series.begin(); --item) {
                if (*item == id) {
                    previous = item[-1];
                    return true;
                }
            }
        }
    }
    return false;
}

// The first series that holds the ID and the ID's first place there. A miss
// hands out the last series examined, with the position at its end, as
// though each series examined had been handed out in turn.
bool scanForSeries(const BlockList& list, long id, Array<long>& series, int& position) {
    const Array<long>* examined = nullptr;
    for (const Array<Array<long>>& block : list) {
        for (const Array<long>& candidate : block) {
            examined = &candidate;
            const long* found = std::find(candidate.begin(), candidate.end(), id);
            if (found != candidate.end()) {
                series = candidate;
                position = static_cast<int>(found - candidate.begin());
                return true;
            }
        }
    }
    if (examined != nullptr) {
        series = *examined;
        position = series.getSize();
    }
    return false;
}

}  // namespace

bool CSharedParallelBlockStructure::isFirstOperationInFirstSeries(long operationID) {
    return opensFirstSeries(m_parallelBlockList, operationIndex(), operationID);
}

bool CSharedParallelBlockStructure::isFirstUpInFirstSeries(long unitProcedureID) {
    return opensFirstSeries(m_upParallelBlockList, upIndex(), unitProcedureID);
}

bool CSharedParallelBlockStructure::isFirstOpInNonFirstSeries(long operationID) {
    return opensLaterSeries(m_parallelBlockList, operationIndex(), operationID);
}

bool CSharedParallelBlockStructure::isFirstItemInNonFirstSeries(long itemID) {
    return opensLaterSeries(m_parallelBlockList, operationIndex(), itemID);
}

bool CSharedParallelBlockStructure::isFirstUpInNonFirstSeries(long unitProcedureID) {
    return opensLaterSeries(m_upParallelBlockList, upIndex(), unitProcedureID);
}

bool CSharedParallelBlockStructure::isNonFirstOpInSeries(long operationID) {
    long previous = 0;
    return followsInSeries(m_parallelBlockList, operationIndex(), operationID, previous);
}

long CSharedParallelBlockStructure::getPrevOpIDInSeries(long operationID) {
    long previous = 0;
    return followsInSeries(m_parallelBlockList, operationIndex(), operationID, previous) ? previous
                                                                                         : 0;
}

bool CSharedParallelBlockStructure::getSeries(long operationID, Array<long>& series,
                                              int& position) {
    const BlockListIndex* index = operationIndex();
    if (index == nullptr) {
        return scanForSeries(m_parallelBlockList, operationID, series, position);
    }
    const BlockListIndex::Place* found = index->firstPlace(operationID);
    if (found != nullptr) {
        series = m_parallelBlockList[found->block][found->series];
        position = found->item;
        return true;
    }
    const BlockListIndex::Place* last = index->lastSeries();
    if (last != nullptr) {
        series = m_parallelBlockList[last->block][last->series];
        position = series.getSize();
    }
    return false;
}
