// SPDX-License-Identifier: Apache-2.0
// Random rows through the recipe tree: reading, every query, the notation,
// the diagram and the rows written back. The tree's links must hold together,
// the rows written back must read as the same tree with no departure, and a
// pair of items must never be both parallel and alternatives.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzRows.h"
#include "chart/ChartDiagram.h"
#include "chart/ChartQueries.h"
#include "chart/RecipeTree.h"
#include "chart/TreeNotation.h"

namespace {

using zrchart::NodeKind;
using zrchart::RecipeTree;

constexpr size_t kMaxRows = 400;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// Every node is held by its parent, blocks hold branches only and branches
// no branch; the counts of children are right.
void checkLinks(const RecipeTree& tree) {
    for (int at = 0; at < tree.size(); ++at) {
        const zrchart::ChartNode& node = tree.node(at);
        int count = 0;
        for (int child : tree.children(at)) {
            ++count;
            if (tree.node(child).parent != at) {
                fail("a child names another parent");
            }
            const bool childIsBranch = tree.node(child).kind == NodeKind::Branch;
            if (zrchart::isBlock(node.kind) != childIsBranch) {
                fail("a node holds what it may not hold");
            }
        }
        if (count != node.childCount || (at > 0 && node.parent < 0)) {
            fail("the links of a node do not hold together");
        }
    }
    if (tree.preorder().size() != static_cast<size_t>(tree.size())) {
        fail("the walk misses or repeats nodes");
    }
}

void checkQueries(const RecipeTree& tree) {
    for (int first = 0; first < tree.size(); ++first) {
        if (!zrchart::isItem(tree.node(first).kind)) {
            continue;
        }
        for (int second = 0; second < tree.size(); ++second) {
            if (zrchart::ChartQueries::inParallel(tree, first, second) &&
                zrchart::ChartQueries::areAlternatives(tree, first, second)) {
                fail("a pair both parallel and alternatives");
            }
            if (zrchart::ChartQueries::inParallel(tree, first, second) !=
                zrchart::ChartQueries::inParallel(tree, second, first)) {
                fail("running in parallel is not symmetric");
            }
        }
        zrchart::ChartQueries::parallelSet(tree, first);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const RecipeTree tree = RecipeTree::fromRows(zrfuzz::rowsFromBytes(data, size, kMaxRows, 8));
    checkLinks(tree);
    checkQueries(tree);
    const RecipeTree again = RecipeTree::fromRows(tree.toRows());
    if (zrchart::treeNotation(again) != zrchart::treeNotation(tree) ||
        !again.departures().empty()) {
        fail("the rows written back do not read as the same tree");
    }
    zrchart::diagramDot(tree, Array<CRowFinding>(), zrchart::DiagramOptions());
    return 0;
}
