// SPDX-License-Identifier: Apache-2.0
#include "chart/ChartPart.h"

#include <algorithm>
#include <climits>
#include <string>

namespace zrchart {

namespace {

// Every node of a tree is appended after the node that holds it, so a walk
// over the indices from the last visits each node before its holder, and
// one from the first visits each holder before what it holds.

// The first and last row that a node and everything it holds stand on;
// `last` 0 for a node on no row.
struct RowSpan {
    int first = INT_MAX;
    int last = 0;
    bool holds(int row) const { return first <= row && row <= last; }
    bool meets(int from, int to) const { return first <= to && last >= from; }
    void add(int row) {
        if (row > 0) {
            first = std::min(first, row);
            last = std::max(last, row);
        }
    }
    void add(const RowSpan& inner) {
        first = std::min(first, inner.first);
        last = std::max(last, inner.last);
    }
};

std::vector<RowSpan> rowSpans(const RecipeTree& tree) {
    std::vector<RowSpan> spans(static_cast<size_t>(tree.size()));
    for (int at = tree.size() - 1; at >= 0; --at) {
        const ChartNode& node = tree.node(at);
        RowSpan& span = spans[static_cast<size_t>(at)];
        span.add(node.row);
        span.add(node.endRow);
        if (node.parent >= 0) {
            spans[static_cast<size_t>(node.parent)].add(span);
        }
    }
    return spans;
}

// Narrows the rows to the first and the last that a node stands on (hidden
// rows have none); false when none does.
bool narrowToNodeRows(const RecipeTree& tree, int& from, int& to) {
    RowSpan drawn;
    for (int at = 0; at < tree.size(); ++at) {
        for (const int row : {tree.node(at).row, tree.node(at).endRow}) {
            if (row >= from && row <= to) {
                drawn.add(row);
            }
        }
    }
    from = drawn.first;
    to = drawn.last;
    return drawn.last > 0;
}

// The nodes, siblings in order, whose subtrees make the part that the rows
// span: the deepest node that holds every row of them that a node stands
// on, or, when that is a branch, the run of what it holds that meets them.
std::vector<int> partRoots(const RecipeTree& tree, int from, int to) {
    if (!narrowToNodeRows(tree, from, to)) {
        return {};
    }
    const std::vector<RowSpan> spans = rowSpans(tree);
    auto spanOf = [&spans](int at) { return spans[static_cast<size_t>(at)]; };
    int at = RecipeTree::kStep;
    for (bool deeper = true; deeper;) {
        deeper = false;
        for (int child = tree.node(at).firstChild; child >= 0 && !deeper;
             child = tree.node(child).nextSibling) {
            if (spanOf(child).holds(from) && spanOf(child).holds(to)) {
                at = child;
                deeper = true;
            }
        }
    }
    if (tree.node(at).kind != NodeKind::Branch) {
        return {at};
    }
    std::vector<int> roots;
    for (int child = tree.node(at).firstChild; child >= 0; child = tree.node(child).nextSibling) {
        if (spanOf(child).meets(from, to)) {
            roots.push_back(child);
        }
    }
    // Rows that meet only the branch's own "Series" row show the branch.
    return roots.empty() && at != RecipeTree::kStep ? tree.children(at) : roots;
}

// What each block holds at every depth: items and blocks.
struct Holdings {
    int items = 0;
    int blocks = 0;
};

std::vector<Holdings> holdingsOf(const RecipeTree& tree) {
    std::vector<Holdings> held(static_cast<size_t>(tree.size()));
    for (int at = tree.size() - 1; at > RecipeTree::kStep; --at) {
        const ChartNode& node = tree.node(at);
        const Holdings& inner = held[static_cast<size_t>(at)];
        Holdings& outer = held[static_cast<size_t>(node.parent)];
        outer.items += inner.items + (isItem(node.kind) ? 1 : 0);
        outer.blocks += inner.blocks + (isBlock(node.kind) ? 1 : 0);
    }
    return held;
}

std::string counted(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The node after `at` in the tree's order that lies inside `root`'s subtree,
// or -1; `skipInside` passes over what `at` holds.
int nextWithin(const RecipeTree& tree, int root, int at, bool skipInside) {
    if (!skipInside && tree.node(at).firstChild >= 0) {
        return tree.node(at).firstChild;
    }
    for (; at != root; at = tree.node(at).parent) {
        if (tree.node(at).nextSibling >= 0) {
            return tree.node(at).nextSibling;
        }
    }
    return -1;
}

// Copies subtrees into the part's tree, each block nested deeper than the
// depth asked for as one box.
class PartCopier {
  public:
    PartCopier(const RecipeTree& tree, int depth)
        : m_tree(tree),
          m_depth(depth),
          m_copyOf(static_cast<size_t>(tree.size()), -1),
          m_blocksAround(1, 0) {
        if (depth >= 0) {
            m_holdings = holdingsOf(tree);
        }
    }

    void copy(int root, int parentCopy) {
        for (int at = root; at >= 0;) {
            const int holder = at == root ? parentCopy : m_copyOf[index(m_tree.node(at).parent)];
            const bool collapse = collapses(at, holder);
            m_copyOf[index(at)] = collapse ? addCollapsed(holder, at) : addCopy(holder, at);
            at = nextWithin(m_tree, root, at, collapse);
        }
    }

    ChartPart take() { return std::move(m_part); }

  private:
    static size_t index(int at) { return static_cast<size_t>(at); }

    bool collapses(int at, int holder) const {
        return m_depth >= 0 && isBlock(m_tree.node(at).kind) &&
               m_blocksAround[index(holder)] >= m_depth;
    }

    int addCopy(int holder, int at) {
        const int copy = m_part.tree.addCopy(holder, m_tree.node(at));
        const bool inBlock = isBlock(m_part.tree.node(holder).kind);
        m_blocksAround.push_back(m_blocksAround[index(holder)] + (inBlock ? 1 : 0));
        return copy;
    }

    int addCollapsed(int holder, int at) {
        const ChartNode& block = m_tree.node(at);
        ChartNode box;
        box.kind = NodeKind::PlainRow;
        box.type = block.kind == NodeKind::ParallelBlock ? "Parallel" : "Or";
        box.id = block.id;
        box.row = block.row;
        const Holdings& held = m_holdings[index(at)];
        box.description =
            counted(held.items, "item", "items") + ", " + counted(held.blocks, "block", "blocks");
        const int copy = m_part.tree.addCopy(holder, box);
        m_blocksAround.push_back(m_blocksAround[index(holder)]);
        m_part.collapsed.push_back(copy);
        return copy;
    }

    const RecipeTree& m_tree;
    int m_depth;
    std::vector<Holdings> m_holdings;
    // The part's node of each node copied.
    std::vector<int> m_copyOf;
    // For each node of the part, the blocks around it in the part.
    std::vector<int> m_blocksAround;
    ChartPart m_part;
};

}  // namespace

ChartPart chartPart(const RecipeTree& tree, const ChartPartChoice& choice) {
    PartCopier copier(tree, choice.depth);
    if (choice.firstRow <= 0) {
        for (int at = tree.node(RecipeTree::kStep).firstChild; at >= 0;
             at = tree.node(at).nextSibling) {
            copier.copy(at, RecipeTree::kStep);
        }
        return copier.take();
    }
    for (const int root : partRoots(tree, choice.firstRow, choice.lastRow)) {
        copier.copy(root, RecipeTree::kStep);
    }
    return copier.take();
}

int readableDepth(const RecipeTree& tree, int parts) {
    // drawnAt[k]: the boxes and blocks with k blocks around them, which a
    // picture drawn to depth k or deeper shows.
    std::vector<int> blocksAround(static_cast<size_t>(tree.size()), 0);
    std::vector<long> drawnAt(1, 0);
    for (int at = 1; at < tree.size(); ++at) {
        const ChartNode& node = tree.node(at);
        const int around = blocksAround[static_cast<size_t>(node.parent)] +
                           (isBlock(tree.node(node.parent).kind) ? 1 : 0);
        blocksAround[static_cast<size_t>(at)] = around;
        if (node.kind == NodeKind::Branch) {
            continue;
        }
        if (drawnAt.size() <= static_cast<size_t>(around)) {
            drawnAt.resize(static_cast<size_t>(around) + 1, 0);
        }
        ++drawnAt[static_cast<size_t>(around)];
    }
    long drawn = 0;
    for (size_t depth = 0; depth < drawnAt.size(); ++depth) {
        drawn += drawnAt[depth];
        if (drawn > parts) {
            return std::max(0, static_cast<int>(depth) - 1);
        }
    }
    return -1;
}

}  // namespace zrchart
