// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "chart/RecipeTree.h"

// A step of `items` operations: runs of plain sequence, parallel blocks of
// three branches and selections of two, a selection nested in the second
// branch of each parallel block. Well nested by construction, so every
// reading of it (BatchML's, the verifier's) takes it whole.
namespace zrbench {

inline zrchart::RecipeTree mixedStepTree(int items) {
    using zrchart::NodeKind;
    using zrchart::RecipeTree;
    RecipeTree tree;
    long id = 1;
    long blockID = 1000000;
    int placed = 0;
    while (placed < items) {
        const int shape = placed / 7 % 3;
        if (shape == 0) {
            tree.addItem(RecipeTree::kStep, NodeKind::Operation, id++);
            ++placed;
            continue;
        }
        const int block = tree.addBlock(
            RecipeTree::kStep, shape == 1 ? NodeKind::ParallelBlock : NodeKind::OrBlock, blockID++);
        for (int branch = 0; branch < (shape == 1 ? 3 : 2) && placed < items; ++branch) {
            const int inBranch = tree.addBranch(block);
            tree.addItem(inBranch, NodeKind::Operation, id++);
            ++placed;
            if (branch == 1 && placed < items) {
                const int inner = tree.addBlock(inBranch, NodeKind::OrBlock, blockID++);
                tree.addItem(tree.addBranch(inner), NodeKind::Operation, id++);
                tree.addItem(tree.addBranch(inner), NodeKind::Operation, id++);
                placed += 2;
            }
        }
    }
    return tree;
}

}  // namespace zrbench
