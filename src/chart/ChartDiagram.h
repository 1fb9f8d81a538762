// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

#include "chart/RecipeTree.h"
#include "foundation/Array.h"
#include "foundation/ZRExport.h"
#include "parallel/RowFinding.h"

/// @file
/// A recipe tree drawn as a Graphviz graph.

namespace zrchart {

/// What a diagram shows besides the tree.
struct DiagramOptions {
    /// The graph's name, such as "step 3".
    std::string title;
    /// When not empty, the graph's ID, which Graphviz puts before the IDs of
    /// the picture's elements, so that several pictures can share one page.
    std::string id;
    /// Rows that an error finding names (rows the rules ignore although a
    /// reader would count them) are drawn dashed and grey, with the codes in
    /// their tooltip; with this set, their label shows the codes too.
    bool labelFindings = false;
    /// Plain rows that stand for blocks drawn as one box (ChartPart's
    /// `collapsed`, in ascending order): drawn as boxes with a double border.
    std::vector<int> collapsed;
};

/// Writes the tree as a Graphviz DOT graph, drawn as process charts are
/// drawn: each item a box labelled with its type, its ID and its row's
/// description when it has one (unit procedures as raised boxes), a plain row
/// as a grey note, a parallel block's fork and join as double bars and an Or
/// block's as single bars, the block's ID beside its fork, and its branches
/// side by side in row order between them. `findings` are those of the rows
/// the tree was read from (positions as they count them); findings that name
/// no row of the tree are not drawn. Writes each node in one walk, without
/// recursion, whatever the depth; the graph uses no clusters, so that
/// Graphviz lays any depth out as well.
ZRSHARED_API std::string diagramDot(const RecipeTree& tree, const Array<CRowFinding>& findings,
                                    const DiagramOptions& options);

}  // namespace zrchart
