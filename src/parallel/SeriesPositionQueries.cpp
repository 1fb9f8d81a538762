// Where an operation or a unit procedure stands in the series of the blocks,
// answered from the lists alone.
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
    for (int b = 0; b < list.getSize(); ++b) {
        const Array<Array<long>>& block = list[b];
        for (int s = 0; s < block.getSize(); ++s) {
            const Array<long>& series = block[s];
            for (int i = series.getSize() - 1; i >= 1; --i) {
                if (series[i] == id) {
                    previous = series[i - 1];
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

// Its nesting is that of the list: blocks, series, items.
// NOLINTNEXTLINE(readability-function-size)
bool CSharedParallelBlockStructure::getSeries(long operationID, Array<long>& series,
                                              int& position) {
    for (int b = 0; b < m_parallelBlockList.getSize(); ++b) {
        const Array<Array<long>>& block = m_parallelBlockList[b];
        for (int s = 0; s < block.getSize(); ++s) {
            // Each series examined is handed out, so that a miss leaves the
            // last one with the position at its end.
            series = block[s];
            for (position = 0; position < series.getSize(); ++position) {
                if (series[position] == operationID) {
                    return true;
                }
            }
        }
    }
    return false;
}
