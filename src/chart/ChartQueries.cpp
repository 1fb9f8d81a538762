// SPDX-License-Identifier: Apache-2.0
#include "chart/ChartQueries.h"

#include <algorithm>
#include <unordered_set>

namespace zrchart {

namespace {

// Answers which nodes of a recipe tree run beside each other or instead of each other, by climbing
// parent links and keeping nothing between calls. Questions about a pair go through
// splittingBlock, which looks at the kind of the innermost node holding both. parallelSet climbs
// from one item and gathers from the sibling branches it passes. The overloads that take IDs first
// turn each into an index with findItem; a missing ID becomes -1, which the bounds check here
// turns into a plain "no".
bool inside(const RecipeTree& tree, int index) {
    return index >= 0 && index < tree.size();
}

// Counts the parent links above the node, so a node without a parent is at depth 0. The index must
// lie inside the tree; innermostHolder checks that before calling.
int depthOf(const RecipeTree& tree, int index) {
    int depth = 0;
    for (int at = tree.node(index).parent; at >= 0; at = tree.node(at).parent) {
        ++depth;
    }
    return depth;
}

// The kind of the block whose different branches hold the two nodes, or
// `NodeKind::Branch` when no block holds them so.
NodeKind splittingBlock(const RecipeTree& tree, int first, int second) {
    // A node is its own innermost holder, so without this test a parallel block compared with
    // itself would count as running beside itself.
    if (first == second) {
        return NodeKind::Branch;
    }
    const int holder = ChartQueries::innermostHolder(tree, first, second);
    // `Branch` serves as the neutral answer because the callers compare the result only with
    // `ParallelBlock` and `OrBlock`.
    return holder >= 0 ? tree.node(holder).kind : NodeKind::Branch;
}

// Adds the items of the kind that the node holds, at any depth.
void collectItems(const RecipeTree& tree, int top, NodeKind kind, std::vector<int>& items) {
    // The first node after the whole subtree of `top`, or negative when that subtree ends the
    // tree; the loop tests for both. The walk starts at `top`, so `top` itself is added when it is
    // of the kind.
    const int end = tree.nextInOrder(top, true);
    for (int at = top; at >= 0 && at != end; at = tree.nextInOrder(at)) {
        if (tree.node(at).kind == kind) {
            items.push_back(at);
        }
    }
}

// The nodes in the tree's order: for a tree read from rows, index order.
void sortInTreeOrder(const RecipeTree& tree, std::vector<int>& nodes) {
    const std::vector<int> order = tree.preorder();
    // When preorder is ascending, index order is tree order and no rank table is needed.
    if (std::is_sorted(order.begin(), order.end())) {
        std::sort(nodes.begin(), nodes.end());
        return;
    }
    // Inverts the order: for the preorder 0, 3, 1, 2 the ranks by index are 0, 2, 3, 1, so nodes 1
    // and 3 sort as 3, 1.
    std::vector<int> rank(static_cast<size_t>(tree.size()));
    for (size_t i = 0; i < order.size(); ++i) {
        rank[static_cast<size_t>(order[i])] = static_cast<int>(i);
    }
    std::sort(nodes.begin(), nodes.end(), [&rank](int a, int b) {
        return rank[static_cast<size_t>(a)] < rank[static_cast<size_t>(b)];
    });
}

}  // namespace

int ChartQueries::findItem(const RecipeTree& tree, NodeKind kind, long id) {
    for (int at = RecipeTree::kStep; at >= 0; at = tree.nextInOrder(at)) {
        if (tree.node(at).kind == kind && tree.node(at).id == id) {
            return at;
        }
    }
    return -1;
}

int ChartQueries::innermostHolder(const RecipeTree& tree, int first, int second) {
    if (!inside(tree, first) || !inside(tree, second)) {
        return -1;
    }
    int firstDepth = depthOf(tree, first);
    int secondDepth = depthOf(tree, second);
    // Brings both nodes to one depth first: from depths 5 and 3, `first` climbs twice. Only then
    // do single steps in both reach the shared node at the same moment.
    for (; firstDepth > secondDepth; --firstDepth) {
        first = tree.node(first).parent;
    }
    for (; secondDepth > firstDepth; --secondDepth) {
        second = tree.node(second).parent;
    }
    while (first != second) {
        first = tree.node(first).parent;
        second = tree.node(second).parent;
    }
    return first;
}

bool ChartQueries::inParallel(const RecipeTree& tree, int first, int second) {
    return splittingBlock(tree, first, second) == NodeKind::ParallelBlock;
}

bool ChartQueries::areAlternatives(const RecipeTree& tree, int first, int second) {
    return splittingBlock(tree, first, second) == NodeKind::OrBlock;
}

std::vector<long> ChartQueries::parallelSet(const RecipeTree& tree, int item) {
    std::vector<long> ids;
    if (!inside(tree, item)) {
        return ids;
    }
    const NodeKind kind = tree.node(item).kind;
    std::vector<int> items;
    // Each parallel block around the item runs its other branches beside it.
    for (int branch = item, block = tree.node(item).parent; block >= 0;
         branch = block, block = tree.node(block).parent) {
        // Other kinds add nothing, but the climb goes on through them, since a parallel block
        // further out still counts.
        if (tree.node(block).kind != NodeKind::ParallelBlock) {
            continue;
        }
        for (int other = tree.node(block).firstChild; other >= 0;
             other = tree.node(other).nextSibling) {
            // `branch` is the child the climb came through; leaving it out keeps out the item and
            // what shares its branch.
            if (other != branch) {
                collectItems(tree, other, kind, items);
            }
        }
    }
    // The climb gathers from the innermost block outwards, which need not be the tree's order.
    sortInTreeOrder(tree, items);
    std::unordered_set<long> seen;
    for (int at : items) {
        if (seen.insert(tree.node(at).id).second) {
            ids.push_back(tree.node(at).id);
        }
    }
    return ids;
}

bool ChartQueries::areInParallel(const RecipeTree& tree, NodeKind kind, long firstID,
                                 long secondID) {
    return inParallel(tree, findItem(tree, kind, firstID), findItem(tree, kind, secondID));
}

bool ChartQueries::areAlternatives(const RecipeTree& tree, NodeKind kind, long firstID,
                                   long secondID) {
    return areAlternatives(tree, findItem(tree, kind, firstID), findItem(tree, kind, secondID));
}

bool ChartQueries::parallelSetOf(const RecipeTree& tree, NodeKind kind, long id,
                                 std::vector<long>& ids) {
    const int item = findItem(tree, kind, id);
    if (item < 0) {
        return false;
    }
    // Replaces what `ids` held. An empty list with a true result means the item exists but nothing
    // runs beside it.
    ids = parallelSet(tree, item);
    return true;
}

}  // namespace zrchart
