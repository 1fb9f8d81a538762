// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <unordered_map>
#include <vector>

#include "foundation/Array.h"

namespace zrparallel {

// Where each item of one block list stands, found in one walk over the list,
// so that the position and membership queries of
// CSharedParallelBlockStructure look an item up instead of scanning every
// block. Each answer is the one a scan in block, series and item order gives,
// items that stand more than once, empty blocks and empty series included.
// It describes the list as it was when it was made. It is what keeps the
// batch questions of `zrshared ask -` at 100,000 rows to 2.5x the freshness
// floor rather than 3.5x (bench/README.md, the ask grid).
class BlockListIndex {
  public:
    using BlockList = Array<Array<Array<long>>>;

    // A place in the list: block, series and item, each an index.
    struct Place {
        int block = -1;
        int series = -1;
        int item = -1;
    };

    explicit BlockListIndex(const BlockList& list);

    // Where a scan first meets the item: its first block, the first series
    // of that block that holds it, and its first item there; nullptr when no
    // series holds it.
    const Place* firstPlace(long id) const;
    // Whether the item is item 0 of series 0 of a block that no block
    // without series comes before.
    bool opensFirstSeries(long id) const;
    // Whether the item is item 0 of series 1 or later of a block.
    bool opensLaterSeries(long id) const;
    // True with the item before it in the first series where it stands at
    // item 1 or later, taken at its last such place in that series.
    bool previousInSeries(long id, long& previous) const;
    // The nearest series before `series` in the block that holds the item;
    // -1 when none does.
    int seriesBefore(long id, int block, int series) const;
    // The last series of the list (its item -1); nullptr when the list holds
    // no series.
    const Place* lastSeries() const;

  private:
    struct ItemFacts {
        Place first;
        // The first series where the item stands at item 1 or later; block
        // -1 when there is none.
        Place following;
        long previous = 0;
        bool opensFirstSeries = false;
        bool opensLaterSeries = false;
        // The series where the item was noted last, to note each series once.
        Place lastNoted;
    };
    // A series that holds an item, for finding the series before a place.
    struct HoldingSeries {
        long id;
        int block;
        int series;
    };

    void note(long id, const Place& at, const Array<long>& series, bool beforeEmptyBlock);

    std::unordered_map<long, ItemFacts> m_items;
    // One entry for each series and item it holds, by item, then in list order.
    std::vector<HoldingSeries> m_holdingSeries;
    Place m_lastSeries;
};

}  // namespace zrparallel
