// SPDX-License-Identifier: Apache-2.0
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

// Fills the empty `list` as `buildOperationBlocks` does, except that every
// nested pass walks `rows` rather than reading the step again, and the data
// library is asked once, at the end, whether the step changed since `rows`
// were read. True when the list stands for the step's blocks; false when the
// data library cannot tell (nothing is built then) or when the step changed
// under the nested passes: then neither `list` nor what the observer heard
// holds, and the caller builds again with `buildOperationBlocks`, with an
// empty list and an observer that has heard nothing.
bool buildOperationBlocksOnFirstRead(long stepID, const std::shared_ptr<const RecipeRows>& rows,
                                     BlockList& list, PassObserver* observer);

// Fills the empty `list` with the operation-level blocks of rows held in
// memory, which no data library is asked about: every nested pass walks
// `rows`, as a build over an unchanging step does.
void buildOperationBlocksOfRows(const std::shared_ptr<const RecipeRows>& rows, BlockList& list,
                                PassObserver* observer);

// Fills the empty `list` with the unit-procedure-level blocks of these rows,
// as `buildUpParallelBlockList` does after its read: one pass, no nesting.
void buildUnitProcedureBlocks(std::shared_ptr<const RecipeRows> rows, BlockList& list,
                              PassObserver* observer);

}  // namespace zrparallel
