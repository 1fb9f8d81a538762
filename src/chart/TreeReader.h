// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

#include "chart/RecipeTree.h"
#include "parallel/RecipeRows.h"

namespace zrchart {

// Reads rows one at a time, in text order, into a tree (the rules are listed
// with RecipeTree::fromRows). Each row rule is its own function; the open
// blocks are kept on a stack of node indices, so no depth of nesting recurses.
class TreeReader {
  public:
    // Reads into `tree`, which holds the step only.
    explicit TreeReader(RecipeTree& tree) : m_tree(tree) {}

    // Applies the rule of the row's kind; `position` is the row's 1-based
    // place among all rows, hidden ones counted.
    void readRow(zrparallel::RowKind kind, const std::string& type, long id, int position,
                 const std::string& description = std::string());

    // Closes every block still open after the last row, at `lastPosition`.
    void finish(int lastPosition);

    // Number of blocks open after the rows read so far.
    int openBlocks() const { return static_cast<int>(m_open.size()); }

  private:
    struct Row {
        const std::string& type;
        long id;
        int position;
        const std::string& description;
    };

    // The branch that an item, a plain row or a block of this row goes into:
    // the last branch of the innermost open block, which the row opens when
    // that block has none yet, or the step.
    int currentBranch(const Row& row);
    // Appends a node of the row to `parent`; its index.
    int addNode(int parent, NodeKind kind, const Row& row);
    void startParallel(const Row& row);
    void startOr(const Row& row);
    void series(const Row& row);
    void endParallel(const Row& row);
    void endOr(const Row& row);
    void addLeaf(zrparallel::RowKind kind, const Row& row);
    // Pops the innermost open block, closed by this row (0: by no row of its
    // own).
    void closeInnermost(int endPosition, long endID);
    void depart(const Row& row, int endPosition, const char* code);

    RecipeTree& m_tree;
    std::vector<int> m_open;  // open blocks, innermost last
};

}  // namespace zrchart
