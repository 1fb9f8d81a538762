// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <memory>
#include <vector>

#include "chart/RecipeTree.h"
#include "dataio/ModelStore.h"
#include "parallel/BlockPass.h"
#include "parallel/RecipeRows.h"
#include "parallel/RowFinding.h"

// A range of a step's rows read both ways at once: the row rules' block
// lists with lint's findings of each level, and the chart's tree with the
// findings of where the two readings part.
namespace zradvice {

using zrdataio::StoredRow;

struct StepReading {
    // Each row's kind and ID as the rules read them, hidden rows `Hidden`.
    std::shared_ptr<const zrparallel::RecipeRows> rows;
    zrparallel::BlockList operationList;
    zrparallel::BlockList unitProcedureList;
    // Each level's findings with that level, not merged, then the findings
    // of the two readings (level `Both`); positions from 1 within the rows
    // read. Duplicate IDs are left out when `withDuplicates` is false.
    std::vector<CRowFinding> findings;
    zrchart::RecipeTree tree;
    // For each row index i, how the readers stand after the rows before i:
    // `kClean` as before the first row (no block open as the rules, a plain
    // count or the chart read them, no series open at either level);
    // `kSeriesLeftOpen` the same but for a series the rules left open when
    // its block closed, which the rows after i may take up; `kNoBoundary`
    // otherwise. Holds one flag more than the rows, for the end.
    std::vector<char> cleanBefore;
};

constexpr char kNoBoundary = 0;
constexpr char kSeriesLeftOpen = 1;
constexpr char kClean = 2;

// Whether rows that follow a point where the rules left a series open open a
// new series before any item joins the old one: then that point is as good
// as a clean one, since the series left open is replaced unseen.
// `kindAt(i, kind)` sets the kind of the i-th row from the point (`Hidden`
// for a hidden row) and answers false after the last row.
template <class KindAt>
bool staleSeriesUnused(KindAt&& kindAt) {
    using zrparallel::RowKind;
    int openCount = 0;
    RowKind kind = RowKind::Hidden;
    for (size_t i = 0; kindAt(i, kind); ++i) {
        if (kind == RowKind::StartParallel) {
            ++openCount;
        } else if (kind == RowKind::EndParallel && openCount > 0) {
            --openCount;
        } else if (openCount > 0 && (kind == RowKind::Series || kind == RowKind::StartOr)) {
            return true;
        } else if (openCount > 0 &&
                   (kind == RowKind::Operation || kind == RowKind::UnitProcedure)) {
            return false;
        }
    }
    return true;
}

// Reads the rows both ways, at both levels: what an edit does to the
// process and to either list is told in full whatever level is asked for.
// `withDuplicates` adds the findings of IDs used twice, which look at the
// whole step and so are left out of readings of part of it.
StepReading readBothWays(const std::vector<StoredRow>& rows, bool withDuplicates);

}  // namespace zradvice
