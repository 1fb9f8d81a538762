// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <vector>

#include "chart/RecipeTree.h"
#include "foundation/ZRExport.h"

/// @file
/// How deep each row of a step stands in its chart, for showing rows
/// indented.

namespace zrchart {

/// The depth, in steps, at which each of the `rowCount` rows that `tree` was
/// read from stands: a block's opening and closing rows at the depth of the
/// branch that holds the block, a "Series" row one step in from its block,
/// items, plain rows and blocks of a block's branch two steps in from the
/// block, what the step holds directly at 0. A row that the tree does not
/// hold (hidden, ignored) stands where an item would stand after the row
/// before it. Element i is the depth of the row at position i + 1; rows
/// beyond the tree's last position stand at 0 unless a row before them says
/// otherwise.
ZRSHARED_API std::vector<int> rowDepths(const RecipeTree& tree, int rowCount);

}  // namespace zrchart
