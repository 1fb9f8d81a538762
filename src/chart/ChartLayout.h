// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <vector>

#include "chart/RecipeTree.h"
#include "foundation/ZRExport.h"

/// @file
/// Where each part of a recipe tree's chart stands: boxes, bars, branches and
/// edges on an integer grid, laid out by the library itself.

namespace zrchart {

/// The grid of a chart's layout, in pixels. Every branch is a whole number of
/// columns wide; every part of a branch is a whole number of rows high, of
/// three kinds: an item's row, a block's fork row and its join row.
struct ChartGrid {
    /// The width of one column; a box stands in the middle of its column.
    static constexpr long kColumnWidth = 180;
    /// The row of an item or a plain row, its box in the middle.
    static constexpr long kItemRow = 84;
    static constexpr long kBoxWidth = 150;
    static constexpr long kBoxHeight = 54;
    /// The row of a block's fork: the block's ID above the bar, the
    /// conditions of its branches below it.
    static constexpr long kForkRow = 44;
    static constexpr long kForkBarTop = 16;
    /// The row of a block's join, its bar near the top.
    static constexpr long kJoinRow = 24;
    static constexpr long kJoinBarTop = 8;
    /// A parallel block's bars are two lines (kBarLine thick, kBarGap
    /// apart), an Or block's one.
    static constexpr long kBarLine = 3;
    static constexpr long kBarGap = 2;
    /// A bar stops this far inside its block's outer columns, so that the
    /// bars of blocks side by side stay apart.
    static constexpr long kBarInset = 6;
};

/// A rectangle on the grid: its top-left corner and its size, in pixels.
struct LayoutRect {
    long x = 0;
    long y = 0;
    long width = 0;
    long height = 0;
};

/// The box of an item or a plain row.
struct LayoutBox {
    int node = -1;
    LayoutRect rect;
};

/// A block's fork or join bar, across the block's branches side by side
/// (kBarInset inside their outer edges).
struct LayoutBar {
    int node = -1;
    bool join = false;
    LayoutRect rect;
};

/// The column a branch takes (the step's included): as wide as the widest of
/// what it holds, from its block's fork to its join.
struct LayoutBranch {
    int node = -1;
    LayoutRect rect;
};

/// An edge from (x1, y1) down to (x2, y2). Every part of a branch stands at
/// its left column, so each edge is one vertical run; the bars are the
/// horizontal runs that join a block's branches.
struct LayoutEdge {
    long x1 = 0;
    long y1 = 0;
    long x2 = 0;
    long y2 = 0;
};

/// A chart laid out: everything drawn, in the tree's order of its nodes, and
/// the extent from (0, 0). The same tree always gives the same layout.
struct ChartLayout {
    long width = 0;
    long height = 0;
    /// One box for each item and plain row.
    std::vector<LayoutBox> boxes;
    /// Two bars for each block: its fork, then its join.
    std::vector<LayoutBar> bars;
    /// One for each branch, the step first.
    std::vector<LayoutBranch> branches;
    std::vector<LayoutEdge> edges;
};

/// Lays the tree out on the grid of ChartGrid: each branch a column, its
/// parts one below another; each block as wide as its branches side by side
/// in row order, its fork bar above and its join bar below them; an item's
/// or a plain row's box in its row of its branch's left column; an edge
/// between parts that follow one another, from a fork to what each branch
/// holds first, from what it holds last to the join, from fork to join for
/// an empty branch or a block without branches. An empty branch or block is
/// one column wide. Walks the tree once, without recursion, in time and
/// memory linear in its nodes.
ZRSHARED_API ChartLayout layoutChart(const RecipeTree& tree);

}  // namespace zrchart
