// Where an operation or a unit procedure stands in the series of the blocks,
// answered from the lists alone.
#include <algorithm>

#include "parallel/SharedParallelBlockStructure.h"

namespace {

using BlockList = Array<Array<Array<long>>>;

// Whether the ID is item 0 of series 0 of a block; a block without series
// ends the search.
bool opensFirstSeries(const BlockList& list, long id) {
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
bool opensLaterSeries(const BlockList& list, long id) {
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
bool followsInSeries(const BlockList& list, long id, long& previous) {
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

}  // namespace

bool CSharedParallelBlockStructure::isFirstOperationInFirstSeries(long operationID) {
    return opensFirstSeries(m_parallelBlockList, operationID);
}

bool CSharedParallelBlockStructure::isFirstUpInFirstSeries(long unitProcedureID) {
    return opensFirstSeries(m_upParallelBlockList, unitProcedureID);
}

bool CSharedParallelBlockStructure::isFirstOpInNonFirstSeries(long operationID) {
    return opensLaterSeries(m_parallelBlockList, operationID);
}

bool CSharedParallelBlockStructure::isFirstItemInNonFirstSeries(long itemID) {
    return opensLaterSeries(m_parallelBlockList, itemID);
}

bool CSharedParallelBlockStructure::isFirstUpInNonFirstSeries(long unitProcedureID) {
    return opensLaterSeries(m_upParallelBlockList, unitProcedureID);
}

bool CSharedParallelBlockStructure::isNonFirstOpInSeries(long operationID) {
    long previous = 0;
    return followsInSeries(m_parallelBlockList, operationID, previous);
}

long CSharedParallelBlockStructure::getPrevOpIDInSeries(long operationID) {
    long previous = 0;
    return followsInSeries(m_parallelBlockList, operationID, previous) ? previous : 0;
}

bool CSharedParallelBlockStructure::getSeries(long operationID, Array<long>& series,
                                              int& position) {
    // A miss hands out the last series examined, with the position at its
    // end, as though each series examined had been handed out in turn.
    const Array<long>* examined = nullptr;
    for (const Array<Array<long>>& block : m_parallelBlockList) {
        for (const Array<long>& candidate : block) {
            examined = &candidate;
            const long* found = std::find(candidate.begin(), candidate.end(), operationID);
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
