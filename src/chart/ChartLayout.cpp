// SPDX-License-Identifier: Apache-2.0
#include "chart/ChartLayout.h"

#include <algorithm>

namespace zrchart {

namespace {

using Grid = ChartGrid;

long barHeight(NodeKind kind) {
    return kind == NodeKind::ParallelBlock ? 2 * Grid::kBarLine + Grid::kBarGap : Grid::kBarLine;
}

// Lays a tree out in one walk: a node's corner is known when it is entered
// (its holder's corner and what the holder has laid out so far), its size
// once everything it holds has been left.
class LayoutBuilder {
  public:
    explicit LayoutBuilder(const RecipeTree& tree)
        : m_tree(tree), m_places(static_cast<size_t>(tree.size())) {}

    ChartLayout build() {
        m_tree.walk([this](int at) { enter(at); }, [this](int at) { leave(at); });
        const Place& step = place(RecipeTree::kStep);
        m_layout.width = step.rect.width;
        m_layout.height = step.rect.height;
        return std::move(m_layout);
    }

  private:
    // A node's rectangle; for a block, the height of its tallest branch.
    struct Place {
        LayoutRect rect;
        long branchesHeight = 0;
    };

    Place& place(int at) { return m_places[static_cast<size_t>(at)]; }
    const ChartNode& node(int at) const { return m_tree.node(at); }

    // Where an edge into the part ends, and where an edge out of it starts.
    long entryOf(int at) {
        const LayoutRect& rect = place(at).rect;
        return rect.y + (isBlock(node(at).kind) ? Grid::kForkBarTop
                                                : (Grid::kItemRow - Grid::kBoxHeight) / 2);
    }
    long exitOf(int at) {
        const LayoutRect& rect = place(at).rect;
        if (isBlock(node(at).kind)) {
            return joinBarTop(at) + barHeight(node(at).kind);
        }
        return rect.y + (Grid::kItemRow + Grid::kBoxHeight) / 2;
    }
    long forkBarBottom(int block) {
        return place(block).rect.y + Grid::kForkBarTop + barHeight(node(block).kind);
    }
    long joinBarTop(int block) {
        const LayoutRect& rect = place(block).rect;
        return rect.y + rect.height - Grid::kJoinRow + Grid::kJoinBarTop;
    }
    // The x of the edges of a branch: the middle of its left column.
    long edgeX(int branch) { return place(branch).rect.x + Grid::kColumnWidth / 2; }

    void edge(long x, long top, long bottom) { m_layout.edges.push_back({x, top, x, bottom}); }

    void enter(int at) {
        const int holder = node(at).parent;
        if (holder < 0) {
            return;
        }
        Place& outer = place(holder);
        LayoutRect& rect = place(at).rect;
        if (isBlock(node(holder).kind)) {
            rect.x = outer.rect.x + outer.rect.width;
            rect.y = outer.rect.y + Grid::kForkRow;
        } else {
            rect.x = outer.rect.x;
            rect.y = outer.rect.y + outer.rect.height;
        }
    }

    void leave(int at) {
        const NodeKind kind = node(at).kind;
        LayoutRect& rect = place(at).rect;
        rect.width = std::max(rect.width, Grid::kColumnWidth);
        if (kind == NodeKind::Branch) {
            leaveBranch(at);
            return;
        }
        if (isBlock(kind)) {
            rect.height = Grid::kForkRow + place(at).branchesHeight + Grid::kJoinRow;
            leaveBlock(at);
        } else {
            rect.height = Grid::kItemRow;
            m_layout.boxes.push_back({at, boxOf(rect)});
        }
        settleInBranch(at);
    }

    static LayoutRect boxOf(const LayoutRect& cell) {
        return {cell.x + (Grid::kColumnWidth - Grid::kBoxWidth) / 2,
                cell.y + (Grid::kItemRow - Grid::kBoxHeight) / 2, Grid::kBoxWidth,
                Grid::kBoxHeight};
    }

    void leaveBranch(int at) {
        m_layout.branches.push_back({at, place(at).rect});
        const int block = node(at).parent;
        if (block < 0) {
            return;
        }
        Place& outer = place(block);
        outer.rect.width += place(at).rect.width;
        outer.branchesHeight = std::max(outer.branchesHeight, place(at).rect.height);
    }

    void leaveBlock(int at) {
        const LayoutRect& rect = place(at).rect;
        const long bar = barHeight(node(at).kind);
        const long left = rect.x + Grid::kBarInset;
        const long width = rect.width - 2 * Grid::kBarInset;
        m_layout.bars.push_back({at, false, {left, rect.y + Grid::kForkBarTop, width, bar}});
        m_layout.bars.push_back({at, true, {left, joinBarTop(at), width, bar}});
        if (node(at).firstChild < 0) {
            edge(rect.x + Grid::kColumnWidth / 2, forkBarBottom(at), joinBarTop(at));
        }
        for (int branch = node(at).firstChild; branch >= 0; branch = node(branch).nextSibling) {
            const ChartNode& held = node(branch);
            if (held.firstChild < 0) {
                edge(edgeX(branch), forkBarBottom(at), joinBarTop(at));
                continue;
            }
            edge(edgeX(branch), forkBarBottom(at), entryOf(held.firstChild));
            edge(edgeX(branch), exitOf(held.lastChild), joinBarTop(at));
        }
    }

    // Adds the part's extent to its branch, with the edge to the part after.
    void settleInBranch(int at) {
        const int branch = node(at).parent;
        LayoutRect& outer = place(branch).rect;
        const LayoutRect& rect = place(at).rect;
        outer.width = std::max(outer.width, rect.width);
        outer.height += rect.height;
        const int next = node(at).nextSibling;
        if (next < 0) {
            return;
        }
        // The next part starts where this one ends: its entry lies as far
        // below that as its own kind places it.
        place(next).rect.y = rect.y + rect.height;
        edge(edgeX(branch), exitOf(at), entryOf(next));
    }

    const RecipeTree& m_tree;
    std::vector<Place> m_places;
    ChartLayout m_layout;
};

}  // namespace

ChartLayout layoutChart(const RecipeTree& tree) {
    return LayoutBuilder(tree).build();
}

}  // namespace zrchart
