// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <vector>

#include "parallel/PassObserver.h"

namespace zrparallel {

// Follows, from the rule applications of one build, which rows the working
// blocks and series of its passes came from and what became of them: each
// "Start Parallel" row that a pass met opens a block record, each
// series-opening row a series record, each item that joined a series an item
// record. Positions are row indexes, from 0.
class BlockTracker : public PassObserver {
  public:
    // Where one added block came from: the "Start Parallel" row that opened
    // it and the "End Parallel" row that added it.
    struct BlockOrigin {
        int startRow;
        int endRow;
    };

    // A working block, opened by a "Start Parallel" row.
    struct BlockRecord {
        int startRow;
        // How many times a counted "End Parallel" added it, and where.
        int adds = 0;
        int firstAddRow = -1;
        // Series closed into it so far.
        int seriesClosed = 0;
        // The "Start Parallel" row that replaced it as the working block, or
        // -1 while no other replaced it.
        int replacedAt = -1;
    };

    // A working series, opened by a "Series" or "Start Or" row.
    struct SeriesRecord {
        // Its items: `itemCount` records from `firstItem` on.
        int firstItem;
        int itemCount = 0;
        // The block it was closed into (index into `blocks()`), and that
        // block's number of adds at that moment; -1 while it is not closed.
        int block = -1;
        int blockAddsAtClose = 0;
        // The series-opening row that replaced it while it was open, or -1.
        int replacedAt = -1;
    };

    // An item that joined a series.
    struct ItemRecord {
        int row;
        int series;
    };

    // The blocks added, in the order of the list that the build fills.
    const std::vector<BlockOrigin>& origins() const { return m_origins; }
    const std::vector<BlockRecord>& blocks() const { return m_blocks; }
    const std::vector<SeriesRecord>& series() const { return m_series; }
    const std::vector<ItemRecord>& items() const { return m_items; }

    // How many times the build recorded the item: once for each add of its
    // block after its series was closed into it.
    int timesRecorded(const ItemRecord& item) const;

    void passBegan(const RecipeRows& rows, int rowCount) override;
    void passEnded() override;
    void ruleApplied(const RuleApplied& applied) override;
    void seriesClosed(int itemIndex) override;

  protected:
    // What the tracker knows of the pass now applying rules.
    struct PassRecord {
        const RecipeRows* rows;
        int rowCount;
        // Indexes into `blocks()` and `series()`; -1 for none yet.
        int workingBlock = -1;
        int workingSeries = -1;
        // The row that ended the pass's last closed series, and the last
        // "End Parallel" that the pass counted; -1 for none.
        int lastSeriesEnd = -1;
        int lastBlockEnd = -1;
    };

    // The pass now applying rules; there is one between `passBegan` and the
    // matching `passEnded`.
    const PassRecord& currentPass() const { return m_passes.back(); }
    // Whether a pass is on: false before the build and once it is over.
    bool insidePass() const { return !m_passes.empty(); }
    // The index of the first row after `index` that is not hidden in the
    // current pass's rows, below its row count; -1 when there is none.
    int nextVisibleRow(int index) const;

  private:
    void openBlock(int index);
    void closeBlock(int index);
    void openSeries(int index);

    std::vector<PassRecord> m_passes;
    std::vector<BlockRecord> m_blocks;
    std::vector<SeriesRecord> m_series;
    std::vector<ItemRecord> m_items;
    std::vector<BlockOrigin> m_origins;
};

}  // namespace zrparallel
