// SPDX-License-Identifier: Apache-2.0
#include "parallel/BlockPass.h"

#include <utility>

namespace zrparallel {

namespace {

// Whether a row that directly follows an item ends the item's series. "Start
// Or" never does: the operation before it stays in the open series.
bool endsSeriesOfItem(RowKind next, const BlockLevel& level) {
    switch (next) {
        case RowKind::Series:
        case RowKind::EndParallel:
        case RowKind::EndOr:
            return true;
        case RowKind::StartParallel:
            return level.nestsAfterItem;
        default:
            return false;
    }
}

// A copy of the series with room for its items only. A closed series never
// grows again, and the working series keeps its storage for the next one,
// so a list of many short series holds no unused slots.
Series fitted(const Series& series) {
    Series copy(series.getSize());
    for (const long item : series) {
        copy.add(item);
    }
    return copy;
}

// The block with room for its series only, which move into it; the block
// is left without series, its storage kept for the next working block.
Block fittedFrom(Block& block) {
    Block fitted(block.getSize());
    for (Series& series : block) {
        fitted.add(Series());
        fitted[fitted.getSize() - 1] = std::move(series);
    }
    block.removeAll();
    return fitted;
}

}  // namespace

void makeRoomForBlocks(BlockList& list, const RecipeRows& rows, int index) {
    if (list.getSize() > 0) {
        return;
    }
    const int blocks = rows.countFrom(RowKind::EndParallel, index);
    if (blocks > list.getCapacity()) {
        list = BlockList(blocks);
    }
}

BlockPass::BlockPass(std::shared_ptr<const RecipeRows> rows, bool endsAtFirstEndParallel,
                     PassObserver* observer)
    : m_rows(std::move(rows)),
      m_endsAtFirstEndParallel(endsAtFirstEndParallel),
      m_observer(observer) {}

BlockPass::Outcome BlockPass::walkRows(const BlockLevel& level, const WalkPosition& walk,
                                       BlockList& list) {
    while (walk.rowIndex < walk.rowCount) {
        const Outcome outcome = applyRowRule(level, walk, list);
        if (outcome != Outcome::NextRow) {
            return outcome;
        }
    }
    return Outcome::Ended;
}

BlockPass::Outcome BlockPass::applyRowRule(const BlockLevel& level, const WalkPosition& walk,
                                           BlockList& list) {
    const int index = walk.rowIndex;
    const RowKind kind = m_rows->kindAt(index);
    ++walk.rowIndex;
    switch (kind) {
        case RowKind::Hidden:
            report(index, kind, RowRule::PassOverHidden);
            return Outcome::NextRow;
        case RowKind::StartParallel:
            // Whatever the open count; an open series stays open.
            ++m_openCount;
            m_workingBlock.removeAll();
            m_workingBlockAt = -1;
            report(index, kind, RowRule::OpenBlock);
            return Outcome::NextRow;
        case RowKind::EndParallel:
            if (m_openCount > 0) {
                return closeBlock(index, walk, list);
            }
            break;
        case RowKind::Series:
        case RowKind::StartOr:
            if (m_openCount > 0) {
                // A series that was not closed is lost with its items.
                m_workingSeries.removeAll();
                m_seriesOpen = true;
                report(index, kind, RowRule::OpenSeries);
                return Outcome::NextRow;
            }
            break;
        default:
            break;
    }
    if (kind != level.itemKind || m_openCount == 0 || !m_seriesOpen) {
        report(index, kind, RowRule::PlayNoPart);
        return Outcome::NextRow;
    }
    m_workingSeries.add(m_rows->idAt(index));
    report(index, kind, RowRule::AddItem);
    return lookAheadAfterItem(level, index, walk, list);
}

BlockPass::Outcome BlockPass::closeBlock(int index, const WalkPosition& walk, BlockList& list) {
    // The list receives the working block, which stays as it is: its series
    // move into a block of the list fitted to them, which is copied back
    // only if the pass adds a series to it or counts another "End Parallel"
    // before a new block replaces it. Most blocks are thus never copied.
    reclaimWorkingBlock(list);
    list.add(Block());
    m_workingBlockAt = list.getSize() - 1;
    list[m_workingBlockAt] = fittedFrom(m_workingBlock);
    --m_openCount;
    if (m_openCount == 0) {
        walk.finished = true;
    }
    report(index, RowKind::EndParallel, RowRule::CloseBlock);
    return m_endsAtFirstEndParallel ? Outcome::Ended : Outcome::NextRow;
}

void BlockPass::reclaimWorkingBlock(const BlockList& list) {
    if (m_workingBlockAt >= 0) {
        m_workingBlock = list[m_workingBlockAt];
        m_workingBlockAt = -1;
    }
}

BlockPass::Outcome BlockPass::lookAheadAfterItem(const BlockLevel& level, int itemIndex,
                                                 const WalkPosition& walk, BlockList& list) {
    if (itemIndex + 1 == walk.rowCount) {
        // The last row: the walk ends with the series still open, never added.
        walk.finished = true;
        return Outcome::NextRow;
    }
    const RowKind next = nextVisibleKind(itemIndex + 1, walk.rowCount);
    if (!endsSeriesOfItem(next, level)) {
        return Outcome::NextRow;
    }
    // A closed series is never read again: the next series-opening row
    // replaces it before an item can join it. So the block takes a fitted
    // copy, and the working series keeps its storage for the next series.
    reclaimWorkingBlock(list);
    m_workingBlock.add(Series());
    m_workingBlock[m_workingBlock.getSize() - 1] = fitted(m_workingSeries);
    m_seriesOpen = false;
    if (m_observer != nullptr) {
        m_observer->seriesClosed(itemIndex);
    }
    return next == RowKind::StartParallel ? Outcome::NestedBlockAhead : Outcome::NextRow;
}

RowKind BlockPass::nextVisibleKind(int index, int rowCount) const {
    for (; index < rowCount; ++index) {
        const RowKind kind = m_rows->kindAt(index);
        if (kind != RowKind::Hidden) {
            return kind;
        }
    }
    return RowKind::Hidden;
}

}  // namespace zrparallel
