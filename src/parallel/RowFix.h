// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "foundation/Array.h"
#include "foundation/ZRExport.h"
#include "mfc/CString.h"

// A fix of a finding (parallel/RowFinding.h): an edit of a step's rows that
// was applied to a copy of the rows and read again both ways, the row rules'
// block lists and the chart's tree, before it was offered. What it says it
// does is what those readings showed. Made by `CStepAdvice`
// (advice/StepAdvice.h).

// One row removed from the rows before or added to the rows after.
class ZRSHARED_API CRowChange {
  public:
    enum class Op {
        // The row at `row` of the rows before the edit goes.
        Remove,
        // The row at `row` of the rows after the edit is new.
        Add,
    };

    Op op = Op::Add;
    // Position of the row, from 1, hidden rows counted: in the rows before
    // the edit for `Remove`, in the rows after it for `Add`.
    int row = 0;
    CString type;
    long id = -1;
    bool hidden = false;
};

// A verified edit and what it does.
class ZRSHARED_API CRowFix {
  public:
    // What the edit does to the process as the chart reads it.
    enum class Kind {
        // The chart reads the same process after the edit: the same items,
        // the same relation (before, after, in parallel, alternatives) for
        // every pair of them, every Or block as often skippable; and the
        // rules' answers part from the chart's on no pair where they agreed.
        KeepsChart,
        // Anything else; `chartChanges` names what changes.
        ChangesChart,
    };

    // The edit in a few words: "insert Series before row 5".
    CString summary;
    // The rows removed and added, removed rows first, each in row order. A
    // row moved is removed at its old position and added at its new one.
    Array<CRowChange> changes;
    // The edit as a unified diff of the rows, one row a line in the form
    // "POSITION TYPE[ ID][ (hidden)]", with a row of context around each
    // change; lines end with "\n".
    CString diff;
    Kind kind = Kind::KeepsChart;
    // What changes, for `ChangesChart`, one entry a change, in the order
    // found (at most the first 1,000):
    // "operation 105 | operation 104: after -> in parallel", "operation 106 |
    // operation 107: the rules now read in parallel, the chart alternatives",
    // "the Or block at row 1 may no longer be skipped".
    Array<CString> chartChanges;
    // Number of changes in all.
    int chartChangeCount = 0;
    // The items that the block lists of either level hold after the edit
    // and did not before, and those they lose: "operation 4".
    Array<CString> listsGain;
    Array<CString> listsLose;
    // The fix's effect in one line, naming the first change and counting the
    // others: "keeps the chart; the block lists gain operation 4", "changes
    // the chart: operation 105 | operation 104: after -> in parallel (and 2
    // more)".
    CString consequence;

    // "keeps-chart" or "changes-chart".
    static const char* kindName(Kind kind);
};
