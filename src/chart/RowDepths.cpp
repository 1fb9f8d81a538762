// SPDX-License-Identifier: Apache-2.0
#include "chart/RowDepths.h"

namespace zrchart {

namespace {

// Where the row of each position stands, and where an item would stand just
// after it; -1 for a position the tree holds no row of.
struct Place {
    int depth = -1;
    int itemDepthAfter = -1;
};

void place(std::vector<Place>& places, int row, int depth, int itemDepthAfter) {
    if (row > 0 && row <= static_cast<int>(places.size())) {
        places[static_cast<size_t>(row - 1)] = Place{depth, itemDepthAfter};
    }
}

}  // namespace

std::vector<int> rowDepths(const RecipeTree& tree, int rowCount) {
    std::vector<Place> places(static_cast<size_t>(rowCount > 0 ? rowCount : 0));
    // The depth of what each branch holds, known once its block is placed.
    std::vector<int> inside(static_cast<size_t>(tree.size()), 0);
    for (int at = RecipeTree::kStep; at >= 0; at = tree.nextInOrder(at)) {
        const ChartNode& node = tree.node(at);
        const int depth = node.parent >= 0 ? inside[static_cast<size_t>(node.parent)] : 0;
        if (isBlock(node.kind)) {
            place(places, node.row, depth, depth + 2);
            place(places, node.endRow, depth, depth);
            inside[static_cast<size_t>(at)] = depth;
        } else if (node.kind == NodeKind::Branch && node.parent >= 0) {
            place(places, node.row, depth + 1, depth + 2);
            inside[static_cast<size_t>(at)] = depth + 2;
        } else {
            place(places, node.row, depth, depth);
        }
    }
    std::vector<int> depths;
    depths.reserve(places.size());
    int itemDepth = 0;
    for (const Place& where : places) {
        depths.push_back(where.depth >= 0 ? where.depth : itemDepth);
        itemDepth = where.depth >= 0 ? where.itemDepthAfter : itemDepth;
    }
    return depths;
}

}  // namespace zrchart
