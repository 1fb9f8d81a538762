#pragma once

#include <memory>

#include "parallel/BlockPass.h"
#include "parallel/PassObserver.h"
#include "parallel/RecipeRows.h"

namespace zrparallel {

// Fills the empty `list` with the operation-level blocks of the step whose
// rows `rows` were read, as `buildParallelBlockList` does after its read: a
// nested pass for each block that starts right after an operation, each
// nested pass reading the rows of `stepID` again. The observer, when there
// is one, hears of every pass and every rule it applies.
void buildOperationBlocks(long stepID, std::shared_ptr<const RecipeRows> rows, BlockList& list,
                          PassObserver* observer);

// Fills the empty `list` with the unit-procedure-level blocks of these rows,
// as `buildUpParallelBlockList` does after its read: one pass, no nesting.
void buildUnitProcedureBlocks(std::shared_ptr<const RecipeRows> rows, BlockList& list,
                              PassObserver* observer);

}  // namespace zrparallel
