// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <functional>

#include "batchml/BatchmlStatus.h"
#include "batchml/ChartStructure.h"
#include "batchml/RecipeImport.h"

// The import of a chart whose row IDs come from elsewhere than its elements'
// IDs: a PLCopen chart's IDs are its elements' localIds, its rows' IDs are
// in its steps' names. Internal to the readers.
namespace zrbatchml {

// The number an item or a block row of the chart at `chart` would keep as
// its row ID, or -1 when it has none (importRecipe's: its source ID read as
// a number).
using RowNumberOf = std::function<long(size_t chart, const StructureRow& row)>;

// importRecipe with the rows' numbers from `numberOf`: when every item has
// a number unique among the rows of its type, items and blocks keep theirs;
// otherwise they are numbered 1, 2, ... and 1001, 1002, ... as importRecipe
// numbers them.
Status importNumberedRecipe(const BatchmlFile& file, const ImportOptions& options,
                            const RowNumberOf& numberOf, ImportedRecipe& out);

}  // namespace zrbatchml
