// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

#include "chart/ChartNode.h"
#include "dataio/DataExchangeRecords.h"
#include "dataio/ModelStore.h"
#include "dataio/StepRows.h"
#include "foundation/Array.h"
#include "foundation/ZRExport.h"
#include "parallel/RowFinding.h"

/// @file
/// A step's visible rows read once into a tree of branches and blocks: the
/// chart as engineers draw and read it, beside the row rules' block lists.

namespace zrchart {

/// A step's recipe as a tree. The step is the outermost branch (node 0); a
/// branch holds items, plain rows and blocks in row order; a parallel or Or
/// block holds its branches in row order. Nodes are kept in one array and
/// name each other by index, so that any depth of nesting is walked without
/// recursion.
///
/// A tree is read from rows (fromRows, read) or built from code (addItem,
/// addBlock, addBranch, addPlainRow), and written back out as rows (toRows).
class ZRSHARED_API RecipeTree {
  public:
    /// The index of the step, the outermost branch.
    static constexpr int kStep = 0;

    /// A tree that holds the step only, with nothing in it.
    RecipeTree();

    /// Reads rows, in text order, into a tree:
    /// - types compare without regard to case; hidden rows are absent;
    ///   visible rows of any other type are plain rows of the branch they
    ///   stand in;
    /// - the current branch is the last branch of the innermost open block,
    ///   or the step;
    /// - "Start Parallel" opens a parallel block, with no branch yet, in the
    ///   current branch; "Start Or" opens an Or block in the current branch
    ///   and its first branch;
    /// - "Series" opens a new branch of the innermost open block; outside
    ///   every block it is ignored;
    /// - "End Parallel" closes the innermost open parallel block and every Or
    ///   block open inside it, and is ignored when none is open; "End Or"
    ///   closes the innermost open block when that is an Or block, else it is
    ///   ignored;
    /// - an "Operation" or "Unit Procedure" row is an item of the current
    ///   branch; an item, a plain row or a block that comes into a parallel
    ///   block with no branch yet opens an implicit first branch for it;
    /// - blocks still open after the last row are closed there.
    ///
    /// Each row read other than as written gives a departure, in row order,
    /// as a finding of the level `Both`: warnings `chart-ignored-series`,
    /// `chart-ignored-end-parallel`, `chart-ignored-end-or` and
    /// `chart-closed-at-end` (at the block's opening row, its span ending at
    /// the last row); notes `chart-implicit-branch` (at the row that opened
    /// the branch) and `chart-or-closed-by-end-parallel` (at the "Start Or",
    /// its span ending at the "End Parallel"). Never fails.
    static RecipeTree fromRows(const std::vector<zrdataio::StoredRow>& rows);

    /// The same reading, of rows as the data library gives them, each node
    /// with its row's description; hidden rows are passed over.
    static RecipeTree fromRows(const Array<CDataExchangeTextRecipe>& rows);

    /// The same readings of one read of the data library: as fromRows of
    /// stored rows, or, `withDescriptions`, as fromRows of its records.
    static RecipeTree fromRead(const zrdataio::StepRows& rows, bool withDescriptions);
    /// Reads rows as fromRows of stored rows does, taking them for a part of
    /// a step whose first row stands at `firstPosition` (from 1): the nodes
    /// and departures give the rows' positions in that step.
    static RecipeTree fromRowsAt(const std::vector<zrdataio::StoredRow>& rows, int firstPosition);

    /// Takes one read of the step from the data library into `tree`, as the
    /// block builders take it: the nodes carry no descriptions. Returns
    /// false, leaving `tree` as it was, when the data library reports that
    /// the read failed; a step without rows is an empty tree and true.
    static bool read(long stepID, RecipeTree& tree);

    /// The same, each node with its row's description, as fromRows of the
    /// step's records reads them.
    static bool readWithDescriptions(long stepID, RecipeTree& tree);

    /// Adds an item (`NodeKind::Operation` or `NodeKind::UnitProcedure`) with
    /// this ID at the end of the branch. Returns the new node's index, or -1,
    /// adding nothing, when `branch` is not a branch or `kind` not an item.
    int addItem(int branch, NodeKind kind, long id);

    /// Adds a parallel or Or block (`NodeKind::ParallelBlock`,
    /// `NodeKind::OrBlock`) with this ID and no branch at the end of the
    /// branch. Returns its index, or -1, adding nothing, when `branch` is not
    /// a branch or `kind` not a block.
    int addBlock(int branch, NodeKind kind, long id);

    /// Adds an empty branch at the end of the block. Returns its index, or
    /// -1, adding nothing, when `block` is not a block.
    int addBranch(int block);

    /// Adds a row of another type, kept as written, at the end of the branch.
    /// Returns its index, or -1 when `branch` is not a branch.
    int addPlainRow(int branch, const std::string& type, long id);

    /// Adds a copy of the node's own fields (its kind, type, ID, description
    /// and rows; not its links) at the end of what `parent` holds. Returns
    /// the new node's index, or -1, adding nothing, when `parent` cannot hold
    /// a node of that kind (a branch holds all but branches, a block only
    /// branches).
    int addCopy(int parent, const ChartNode& node);

    /// The rows that say this tree, in text order, none hidden: each block
    /// opened by its row and closed by its own "End Parallel" or "End Or",
    /// each branch of a parallel block opened by "Series", each branch of an
    /// Or block after the first opened by "Series", items and plain rows with
    /// their type as kept. Reading them back gives this tree again, but for
    /// row positions and for Or blocks without a branch, which read back with
    /// one empty branch. For rows with no departure, the rows read.
    std::vector<zrdataio::StoredRow> toRows() const;

    /// Makes room for `nodes` nodes in all, so that a tree built node by
    /// node from a known number of rows grows without moving its nodes.
    /// Changes nothing that the tree holds or answers.
    void reserve(int nodes);

    /// Number of nodes, the step included.
    int size() const { return static_cast<int>(m_nodes.size()); }

    /// The node at the index, which lies inside the tree.
    const ChartNode& node(int index) const { return m_nodes[static_cast<size_t>(index)]; }

    /// The nodes the node holds directly, in order.
    std::vector<int> children(int index) const;

    /// Every node, the step first, in the tree's order: a node, then what it
    /// holds. For a tree read from rows this is row order.
    std::vector<int> preorder() const;

    /// The index of the node after `index` in the tree's order, or -1 after
    /// the last; `skipInside` passes over what the node holds.
    int nextInOrder(int index, bool skipInside = false) const;

    /// How the tree departs from the rows it was read from, in row order.
    const std::vector<CRowFinding>& departures() const { return m_departures; }

    /// Number of blocks around the node (0 for what the step holds directly).
    int blockDepth(int index) const;

    /// Calls `enter(index)` for each node in the tree's order, the step
    /// first, and `leave(index)` for it once everything it holds has been
    /// entered and left. Walks without recursion, whatever the depth.
    template <class Enter, class Leave>
    void walk(Enter&& enter, Leave&& leave) const {
        int at = kStep;
        while (at >= 0) {
            enter(at);
            if (node(at).firstChild >= 0) {
                at = node(at).firstChild;
                continue;
            }
            at = leaveUpToNextSibling(at, leave);
        }
    }

  private:
    friend class TreeReader;
    // fromRead, the first row standing at `firstPosition`.
    static RecipeTree readAt(const zrdataio::StepRows& rows, bool withDescriptions,
                             int firstPosition);

    // Leaves the node and each holder of which it is the last; the node to
    // enter next, or -1 once the step is left.
    template <class Leave>
    int leaveUpToNextSibling(int at, Leave& leave) const {
        for (;;) {
            leave(at);
            if (at == kStep) {
                return -1;
            }
            if (node(at).nextSibling >= 0) {
                return node(at).nextSibling;
            }
            at = node(at).parent;
        }
    }

    // Appends a node of the kind, with nothing else set, to what `parent`
    // holds; the new node, which stays valid until the next append.
    ChartNode& append(int parent, NodeKind kind);

    std::vector<ChartNode> m_nodes;
    std::vector<CRowFinding> m_departures;
};

}  // namespace zrchart
