// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <vector>

#include "chart/RecipeTree.h"
#include "foundation/ZRExport.h"

/// @file
/// The part of a recipe tree's chart that a picture shows: the tree, or the
/// part of it that some rows span, with the blocks nested deeper than a
/// chosen depth each drawn as one box naming what it holds.

namespace zrchart {

/// Which part of a chart to draw, and how deep.
struct ChartPartChoice {
    /// Blocks nested deeper than this are drawn as one box each (the drawn
    /// part's own top-level blocks are at depth 1, so 0 draws every block
    /// as a box); a negative depth draws every depth.
    int depth = -1;
    /// With `firstRow` above 0, the part of the tree that the rows from
    /// `firstRow` to `lastRow` span (positions from 1, in text order, hidden
    /// rows counted, as RecipeTree's nodes count them): the smallest
    /// subtree, or run of sibling subtrees, that holds every row of them
    /// that a node stands on (hidden rows stand on none); for rows that
    /// open a branch alone, the branch's parts.
    int firstRow = 0;
    int lastRow = 0;
};

/// A part of a chart as a tree of its own, which every writer draws as it
/// draws any tree. A block drawn as one box is a plain row of the block's
/// type ("Parallel" or "Or") with its ID and row, described by what it holds
/// ("120 items, 14 blocks", counted at every depth inside it).
struct ChartPart {
    RecipeTree tree;
    /// The nodes of `tree` that stand for blocks drawn as one box, in
    /// ascending order.
    std::vector<int> collapsed;
};

/// The part of the tree that `choice` names. Rows that are all hidden give
/// the empty step. Walks without
/// recursion, in time and memory linear in the tree's nodes.
ZRSHARED_API ChartPart chartPart(const RecipeTree& tree, const ChartPartChoice& choice);

/// The deepest depth (as ChartPartChoice::depth counts it) at which the
/// tree's picture draws at most `parts` boxes and blocks, or 0 when even
/// that draws more; -1 when the whole tree draws no more than that.
ZRSHARED_API int readableDepth(const RecipeTree& tree, int parts);

}  // namespace zrchart
