// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <vector>

#include "chart/RecipeTree.h"
#include "foundation/ZRExport.h"
#include "parallel/RowFix.h"

/// @file
/// The part of a recipe tree that an edit of its rows touches, so that the
/// part can be drawn before and after the edit.

namespace zrchart {

/// Rows `first` to `last`, 1-based, both included, hidden rows counted.
struct RowSpan {
    int first = 0;
    int last = 0;
};

/// The rows of a fix's edit, as positions in the rows before it: each row it
/// removes, and for each row it adds the rows on both sides of where it goes
/// (an added row's position is one in the rows after the edit, so this holds
/// the place of the addition when the edit also removes rows above it, as a
/// move down does, give or take the rows moved). Kept inside rows 1 to
/// `rowCount`; {0, 0} for no rows.
ZRSHARED_API RowSpan rowsOfFix(const CRowFix& fix, int rowCount);

/// Finds the smallest parts of a tree that hold given rows. Made once for a
/// tree read from rows (in time and memory linear in its nodes), it answers
/// each question in time proportional to the depth of nesting at the rows
/// and the logarithm of the step's parts, without recursion.
class ZRSHARED_API TreeParts {
  public:
    /// `tree` was read from `rowCount` rows and outlives this object.
    TreeParts(const RecipeTree& tree, int rowCount);

    /// The rows of the smallest part of the tree that holds every row of
    /// `rows`: the innermost block whose rows, from its opening row to its
    /// closing row (or the last row it holds when no row of its own closes
    /// it), hold them all; when no block does, the run of what the step
    /// holds directly that those rows fall in, with the part just before it
    /// and the part just after it for their context.
    RowSpan spanning(RowSpan rows) const;

  private:
    // The last row that the node or anything it holds stands at.
    int lastRowOf(int node) const { return m_lastRow[static_cast<size_t>(node)]; }
    // The node of the latest row at or before `row`, -1 for none.
    int nodeAtOrBefore(int row) const;
    RowSpan spanningInStep(RowSpan rows) const;

    const RecipeTree& m_tree;
    std::vector<int> m_lastRow;
    // For each row, the node whose own row it is, else -1.
    std::vector<int> m_nodeOfRow;
    // What the step holds directly, in row order.
    std::vector<int> m_stepParts;
};

}  // namespace zrchart
