// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

/// @file
/// The nodes of a recipe tree (see chart/RecipeTree.h).

namespace zrchart {

/// What a node of a recipe tree stands for.
enum class NodeKind : unsigned char {
    /// A sequence of nodes run one after another: the step itself, or one
    /// branch of a block.
    Branch,
    /// A block whose branches run side by side ("Start Parallel").
    ParallelBlock,
    /// A block of which one branch runs ("Start Or").
    OrBlock,
    /// An "Operation" row.
    Operation,
    /// A "Unit Procedure" row.
    UnitProcedure,
    /// A visible row whose type is none of the seven row types, kept where
    /// it stands.
    PlainRow,
};

/// Whether nodes of this kind hold branches.
inline bool isBlock(NodeKind kind) {
    return kind == NodeKind::ParallelBlock || kind == NodeKind::OrBlock;
}

/// Whether nodes of this kind are items (operations and unit procedures).
inline bool isItem(NodeKind kind) {
    return kind == NodeKind::Operation || kind == NodeKind::UnitProcedure;
}

/// One node of a recipe tree. Nodes name each other by their index in the
/// tree; -1 names no node. A branch holds items, plain rows and blocks; a
/// block holds branches only; items and plain rows hold nothing.
struct ChartNode {
    NodeKind kind = NodeKind::Branch;
    /// The row's type as written ("Operation", "operation", "Start Paralel");
    /// for a node built from code, the type's usual name.
    std::string type;
    /// The row's ID; a block's ID is the ID of the row that opens it.
    long id = -1;
    /// The row's description, where the rows read carry one (the data
    /// library's records do); else empty.
    std::string description;
    /// Position (1-based, in text order, hidden rows counted) of the row
    /// that the node stands for or that opens it; 0 when it has none: the
    /// step, a branch opened without a "Series" row (a parallel block's
    /// implicit first branch, an Or block's first branch), a node built from
    /// code.
    int row = 0;
    /// For a block, the position of the "End Parallel" or "End Or" row that
    /// closes it; 0 when an outer "End Parallel" or the end of the rows
    /// closed it.
    int endRow = 0;
    /// For a block, the ID of its closing row; -1 when it has none.
    long endID = -1;
    int parent = -1;
    int firstChild = -1;
    int lastChild = -1;
    int nextSibling = -1;
    /// The number of nodes this node holds directly.
    int childCount = 0;
};

}  // namespace zrchart
