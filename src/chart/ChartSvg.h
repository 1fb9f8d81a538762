// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

#include "chart/ChartDiagram.h"
#include "chart/RecipeTree.h"
#include "foundation/Array.h"
#include "foundation/ZRExport.h"
#include "parallel/RowFinding.h"

/// @file
/// A recipe tree drawn as an SVG picture by the library's own layout.

namespace zrchart {

/// Draws the tree as an SVG document on the layout of layoutChart, showing
/// what diagramDot shows: each item a box with its type, ID and description
/// (unit procedures as raised boxes), a plain row as a grey note, a parallel
/// block's fork and join as double bars and an Or block's as single bars,
/// the block's ID above its fork, rows that an error finding names dashed
/// and grey with the codes in their tooltip (and in their label with
/// `options.labelFindings`); besides, each branch's condition (the
/// description of its "Series" row, or of the "Start Or" row for an Or
/// block's first branch) beside its edge below the fork. Every part has its
/// tooltip as an SVG title, and each part that stands for a row that
/// row's position in `data-row` (a fork its Start row's, a join its End
/// row's, when it has one); text too long for its box is cut with an
/// ellipsis, whole in the tooltip. `options.title` is the picture's title,
/// `options.id` the SVG element's ID and the prefix of the IDs inside it.
/// Text is shown as in diagramDot (control bytes as spaces, bytes that are
/// not UTF-8 as "?") and escaped for XML. Never fails; any size and depth
/// draws, in time and memory linear in the rows.
ZRSHARED_API std::string diagramSvg(const RecipeTree& tree, const Array<CRowFinding>& findings,
                                    const DiagramOptions& options);

}  // namespace zrchart
