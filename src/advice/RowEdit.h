// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "dataio/ModelStore.h"
#include "parallel/RowFix.h"

// An edit of a step's rows as the advice makes and checks it: a few hunks,
// each removing rows at a place and adding rows there.
namespace zradvice {

using zrdataio::StoredRow;

// At the row index `at` of the rows before the edit, `removeCount` rows go
// and, with `adds`, the row `added` comes in their place. An added row that
// is a row moved from elsewhere names its index before the edit in
// `addedFrom` (-1 for a new row), so that what is said of it before and
// after can be matched. No edit adds more than a row at one place.
struct Hunk {
    int at = 0;
    int removeCount = 0;
    bool adds = false;
    StoredRow added;
    int addedFrom = -1;

    int addedCount() const { return adds ? 1 : 0; }
};

// A hunk that removes rows and adds none.
inline Hunk removing(int at, int count) {
    return Hunk{at, count, false, StoredRow(), -1};
}

// A hunk that removes `count` rows (0 or more) and adds the row there.
inline Hunk adding(int at, int count, StoredRow row, int from = -1) {
    return Hunk{at, count, true, std::move(row), from};
}

// An edit: hunks in row order that do not overlap, and what kind of edit it
// is, which its words are made from when it is offered.
struct RowEdit {
    enum class Verb {
        Insert,  // one hunk adding one row
        Delete,  // hunks removing rows
        Retype,  // one hunk replacing a row by the same row of another type
        Show,    // one hunk replacing a hidden row by the same row shown
        Move,    // a hunk removing a row and one adding it elsewhere
        Wrap,    // two hunks adding a Start Parallel and an End Parallel
    };
    Verb verb = Verb::Insert;
    std::vector<Hunk> hunks;

    // The first row index the edit touches, and the index after the last.
    int firstTouched() const;
    int endTouched() const;
};

// The rows [begin, end) of `rows` after the edit, whose hunks lie inside
// that range, with the index before the edit (relative to `begin`) of each
// row after it: -1 for a new row.
struct EditedRange {
    std::vector<StoredRow> rows;
    std::vector<int> origin;
};
EditedRange applyEdit(const std::vector<StoredRow>& rows, int begin, int end, const RowEdit& edit);

// The index after the edit of the row at `index` before it, in rows edited
// as a whole; for a removed row, the index of the row that now stands in
// its place.
int indexAfter(const RowEdit& edit, int index);

// The edit as the fix states it: the rows removed and added, and a unified
// diff with a row of context around each change.
void describeEdit(const std::vector<StoredRow>& rows, const RowEdit& edit, CRowFix& fix);

// The edit in a few words: "insert Series before row 5", "delete the End
// Parallel at row 9", "move Operation 4 from row 8 to before row 3".
std::string editSummary(const std::vector<StoredRow>& rows, const RowEdit& edit);

// "TYPE[ ID][ (hidden)]": a row as a fix names it.
std::string rowText(const StoredRow& row);

}  // namespace zradvice
