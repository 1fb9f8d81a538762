// SPDX-License-Identifier: Apache-2.0
#include "parallel/BlockTracker.h"

namespace zrparallel {

// Turns the rule reports of one build into lasting records of blocks, series, items and origins,
// linked by index. A stack holds one entry per pass under way, and reports act on the top entry,
// so a nested pass leaves the working block and series of the pass around it alone. Ending a pass
// drops its entry but keeps the records. An item counts the adds of its block made after its
// series was closed into it: closed after the first of two adds, it counts 2 - 1 = 1.
int BlockTracker::timesRecorded(const ItemRecord& item) const {
    const SeriesRecord& series = m_series[static_cast<size_t>(item.series)];
    if (series.block < 0) {
        return 0;
    }
    return m_blocks[static_cast<size_t>(series.block)].adds - series.blockAddsAtClose;
}

void BlockTracker::passBegan(const RecipeRows& rows, int rowCount) {
    if (m_passes.empty() && m_blocks.empty()) {
        // Room for every record the rows can give, so that a long recipe
        // is followed without moving records again and again.
        const RecipeRows::KindCounts counts = rows.countKinds();
        const auto count = [&counts](RowKind kind) {
            return static_cast<size_t>(counts[static_cast<size_t>(kind)]);
        };
        m_blocks.reserve(count(RowKind::StartParallel));
        m_series.reserve(count(RowKind::Series) + count(RowKind::StartOr));
        m_items.reserve(count(RowKind::Operation) + count(RowKind::UnitProcedure));
        m_origins.reserve(count(RowKind::EndParallel));
    }
    // The entry keeps a bare pointer to the rows, so they must outlive the pass.
    m_passes.push_back(PassRecord{&rows, rowCount});
}

void BlockTracker::passEnded() { m_passes.pop_back(); }

void BlockTracker::ruleApplied(const RuleApplied& applied) {
    switch (applied.rule) {
        case RowRule::OpenBlock:
            openBlock(applied.index);
            break;
        case RowRule::CloseBlock:
            closeBlock(applied.index);
            break;
        case RowRule::OpenSeries:
            openSeries(applied.index);
            break;
        case RowRule::AddItem: {
            // An item joins only while a series is open, and that series was opened in this same
            // pass, so the index is not -1 here.
            const int series = m_passes.back().workingSeries;
            m_items.push_back(ItemRecord{applied.index, series});
            ++m_series[static_cast<size_t>(series)].itemCount;
            break;
        }
        default:
            break;
    }
}

void BlockTracker::seriesClosed(int itemIndex) {
    PassRecord& pass = m_passes.back();
    SeriesRecord& series = m_series[static_cast<size_t>(pass.workingSeries)];
    BlockRecord& block = m_blocks[static_cast<size_t>(pass.workingBlock)];
    series.block = pass.workingBlock;
    series.blockAddsAtClose = block.adds;
    ++block.seriesClosed;
    pass.lastSeriesEnd = nextVisibleRow(itemIndex);
}

int BlockTracker::nextVisibleRow(int index) const {
    const PassRecord& pass = m_passes.back();
    // The smaller bound keeps the scan inside the rows when the pass's row count exceeds its own
    // read.
    const int end = pass.rowCount < pass.rows->size() ? pass.rowCount : pass.rows->size();
    for (int next = index + 1; next < end; ++next) {
        if (pass.rows->kindAt(next) != RowKind::Hidden) {
            return next;
        }
    }
    return -1;
}

void BlockTracker::openBlock(int index) {
    PassRecord& pass = m_passes.back();
    if (pass.workingBlock >= 0) {
        BlockRecord& replaced = m_blocks[static_cast<size_t>(pass.workingBlock)];
        // A block already added stands in the list and loses nothing, so its replacedAt stays -1.
        if (replaced.adds == 0) {
            replaced.replacedAt = index;
        }
    }
    // The working series is left alone: one still open survives the Start Parallel and is closed
    // into the new block.
    pass.workingBlock = static_cast<int>(m_blocks.size());
    m_blocks.push_back(BlockRecord{index});
}

void BlockTracker::closeBlock(int index) {
    PassRecord& pass = m_passes.back();
    BlockRecord& block = m_blocks[static_cast<size_t>(pass.workingBlock)];
    if (block.adds == 0) {
        block.firstAddRow = index;
    }
    ++block.adds;
    pass.lastBlockEnd = index;
    // Within one pass, Start Parallel at indexes 0 and 1 and End Parallel at 5 and 6 give the
    // origins (1, 5) and (1, 6): the same working block is added twice.
    m_origins.push_back(BlockOrigin{block.startRow, index});
}

void BlockTracker::openSeries(int index) {
    PassRecord& pass = m_passes.back();
    if (pass.workingSeries >= 0) {
        SeriesRecord& replaced = m_series[static_cast<size_t>(pass.workingSeries)];
        if (replaced.block < 0) {
            replaced.replacedAt = index;
        }
    }
    pass.workingSeries = static_cast<int>(m_series.size());
    // The items of a series are consecutive records, because a nested pass, which adds items too,
    // begins only after the outer series is closed.
    m_series.push_back(SeriesRecord{static_cast<int>(m_items.size())});
}

}  // namespace zrparallel
