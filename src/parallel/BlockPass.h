// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <memory>

#include "foundation/Array.h"
#include "parallel/PassObserver.h"
#include "parallel/RecipeRows.h"

namespace zrparallel {

using Series = Array<long>;
using Block = Array<Series>;
using BlockList = Array<Block>;

// What sets the two levels of blocks apart in the row rules.
struct BlockLevel {
    // The rows whose IDs are the items of a series.
    RowKind itemKind;
    // Whether a "Start Parallel" row right after an item ends the item's
    // series and starts a nested pass for the block it opens.
    bool nestsAfterItem;
};

constexpr BlockLevel kOperationLevel{RowKind::Operation, true};
constexpr BlockLevel kUnitProcedureLevel{RowKind::UnitProcedure, false};

// Where the rows of every pass of one build stand: the rows are walked once,
// front to back, by a chain of passes that share one row index and one
// finished flag.
struct WalkPosition {
    // Every pass stops when the row index reaches it.
    int rowCount;
    // The row being looked at.
    int& rowIndex;
    // Set to true, never back to false, when a counted "End Parallel" brings
    // a pass's open count back to 0 or when an item is the last row.
    bool& finished;
};

// Gives an empty list room for every block that the rows from the index on
// can close (one per visible "End Parallel" row), so that adding them never
// moves the blocks already added: the list grows by a fixed step otherwise,
// which would make a build of many blocks quadratic.
void makeRoomForBlocks(BlockList& list, const RecipeRows& rows, int index);

// One pass of a build over the rows of one read: its count of open blocks,
// the block and series it is filling and whether a series is open.
class BlockPass {
  public:
    // What the caller does after a row rule.
    enum class Outcome {
        // Apply the rules to the row at the row index, if any.
        NextRow,
        // The pass has counted the "End Parallel" row that ends it, or the
        // row index has reached the row count.
        Ended,
        // The row index stands at (or at hidden rows before) a block that
        // starts right after an item: a nested pass builds it.
        NestedBlockAhead,
    };

    // A pass over these rows. A nested pass ends at the first "End Parallel"
    // that it counts; the pass of a whole list goes on to the end. The
    // observer, when there is one, hears of every rule the pass applies; it
    // must outlive the pass.
    BlockPass(std::shared_ptr<const RecipeRows> rows, bool endsAtFirstEndParallel,
              PassObserver* observer = nullptr);

    // Applies the row rules from the row index on until the pass ends or a
    // nested pass must build the block ahead (`Ended`, `NestedBlockAhead`).
    // Closed blocks are added to `list`.
    Outcome walkRows(const BlockLevel& level, const WalkPosition& walk, BlockList& list);

    // The rows of this pass's read.
    const std::shared_ptr<const RecipeRows>& rows() const { return m_rows; }

  private:
    // Applies the first row rule that matches the row at the row index,
    // which lies below the row count: every rule moves the row index on by
    // one row.
    Outcome applyRowRule(const BlockLevel& level, const WalkPosition& walk, BlockList& list);
    Outcome closeBlock(int index, const WalkPosition& walk, BlockList& list);
    Outcome lookAheadAfterItem(const BlockLevel& level, int itemIndex, const WalkPosition& walk,
                               BlockList& list);
    // Takes the working block back from the list, where `closeBlock` moved
    // it, so that the pass can change or add it again.
    void reclaimWorkingBlock(const BlockList& list);
    RowKind nextVisibleKind(int index, int rowCount) const;
    void report(int index, RowKind kind, RowRule rule) const {
        if (m_observer != nullptr) {
            m_observer->ruleApplied(RuleApplied{index, kind, rule, m_openCount, m_seriesOpen});
        }
    }

    std::shared_ptr<const RecipeRows> m_rows;
    bool m_endsAtFirstEndParallel;
    int m_openCount = 0;
    Block m_workingBlock;
    // Where in the list the working block stands since it was last closed;
    // -1 while the pass holds it itself.
    int m_workingBlockAt = -1;
    Series m_workingSeries;
    bool m_seriesOpen = false;
    PassObserver* m_observer;
};

}  // namespace zrparallel
