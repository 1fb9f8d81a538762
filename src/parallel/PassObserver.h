// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "parallel/RecipeRows.h"

namespace zrparallel {

// The row rule that a pass applied to one row.
enum class RowRule : unsigned char {
    // A hidden row: passed over.
    PassOverHidden,
    // "Start Parallel": a new working block replaces the previous one.
    OpenBlock,
    // "End Parallel" while a block is open: the working block is added.
    CloseBlock,
    // "Series" or "Start Or" while a block is open: a new working series
    // replaces the previous one.
    OpenSeries,
    // An item while a series is open: its ID joins the working series.
    AddItem,
    // Any other row: it plays no part.
    PlayNoPart,
};

// One rule application and the pass's state right after it.
struct RuleApplied {
    int index;
    // The kind of the row at the index in the pass's rows.
    RowKind kind;
    RowRule rule;
    // The pass's count of open blocks.
    int openCount;
    // Whether the pass's working series is open.
    bool seriesOpen;
};

// Watches the passes of one build apply the row rules, row by row, without
// changing what they do. A build without an observer is the plain build.
// The rows are walked front to back by a chain of passes sharing one row
// index, so every row of the build is reported once, in order.
class PassObserver {
  public:
    PassObserver() = default;
    PassObserver(const PassObserver&) = delete;
    PassObserver& operator=(const PassObserver&) = delete;
    virtual ~PassObserver() = default;

    // A pass begins over these rows (its own read, or the one it shares),
    // bounded by `rowCount`; a nested pass begins while the pass that starts
    // it is still on, and ends before it.
    virtual void passBegan(const RecipeRows& rows, int rowCount) = 0;
    // The pass last begun has ended; its working block and series are
    // dropped as they stand.
    virtual void passEnded() = 0;
    // The pass applied a rule to the row at the index.
    virtual void ruleApplied(const RuleApplied& applied) = 0;
    // After the item at `itemIndex`, the next visible row ended the item's
    // series: the working series was added to the working block. Reported
    // after the item's `AddItem`.
    virtual void seriesClosed(int itemIndex) = 0;
};

}  // namespace zrparallel
