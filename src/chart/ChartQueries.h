// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <vector>

#include "chart/RecipeTree.h"
#include "foundation/ZRExport.h"

/// @file
/// What runs beside what in a recipe tree.

namespace zrchart {

/// Questions answered from a recipe tree alone. Two items run in parallel
/// when the innermost block holding both is a parallel block and they stand
/// in different branches of it; they are alternatives when that block is an
/// Or block and their branches differ. An item named by ID is the first item
/// of that kind with that ID in the tree's order (row order for a tree read
/// from rows).
class ZRSHARED_API ChartQueries {
  public:
    /// The index of the first item of the kind (`NodeKind::Operation` or
    /// `NodeKind::UnitProcedure`) with this ID; -1 when there is none.
    static int findItem(const RecipeTree& tree, NodeKind kind, long id);

    /// The innermost node that holds both nodes (a node holds itself); -1
    /// when an index lies outside the tree.
    static int innermostHolder(const RecipeTree& tree, int first, int second);

    /// Whether the two nodes run in parallel; false for one node twice or an
    /// index outside the tree.
    static bool inParallel(const RecipeTree& tree, int first, int second);

    /// Whether the two nodes are alternatives of one Or block; false for one
    /// node twice or an index outside the tree.
    static bool areAlternatives(const RecipeTree& tree, int first, int second);

    /// The IDs of the items of the node's kind that run in parallel with it,
    /// each ID once, in the tree's order; empty for none or an index outside
    /// the tree.
    static std::vector<long> parallelSet(const RecipeTree& tree, int item);

    /// Whether the items of the kind with these IDs run in parallel; false
    /// also when an ID names no item.
    static bool areInParallel(const RecipeTree& tree, NodeKind kind, long firstID, long secondID);

    /// Whether the items of the kind with these IDs are alternatives; false
    /// also when an ID names no item.
    static bool areAlternatives(const RecipeTree& tree, NodeKind kind, long firstID,
                                long secondID);

    /// Sets `ids` to the parallel set of the item of the kind with this ID
    /// (see parallelSet) and returns true; returns false, leaving `ids` as
    /// it was, when the ID names no item.
    static bool parallelSetOf(const RecipeTree& tree, NodeKind kind, long id,
                              std::vector<long>& ids);
};

}  // namespace zrchart
