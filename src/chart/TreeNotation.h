// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

#include "chart/RecipeTree.h"
#include "foundation/ZRExport.h"

/// @file
/// A recipe tree written on one line.

namespace zrchart {

/// The tree on one line. A branch is written "[...]" with what it holds
/// joined by ", ", the step being the outermost branch; a parallel block
/// "Parallel ID {...}" and an Or block "Or ID {...}", their branches joined
/// by ", "; an item "Operation ID" or "Unit Procedure ID"; a plain row its
/// type in double quotes, then its ID. An ID of -1 is left out. For example
/// `[Operation 1, Parallel 100 {[Operation 2, Operation 3], [Operation 4]}]`.
ZRSHARED_API std::string treeNotation(const RecipeTree& tree);

}  // namespace zrchart
