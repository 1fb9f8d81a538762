// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <memory>
#include <vector>

#include "foundation/Array.h"
#include "parallel/BlockPass.h"
#include "parallel/PassObserver.h"
#include "parallel/RecipeRows.h"
#include "parallel/RowFinding.h"

// Lint of rows held in memory, for readers that edit a copy of a step's rows
// and read it again (the advice subsystem): the same observers over the same
// builders as `CStepLint::lintStep`, with no data library asked.
namespace zrparallel {

// The findings of one level (`Operation` or `UnitProcedure`) of the rows, in
// the order the observer made them, each with that level. The level's block
// list goes to `list`, which must be empty; `also`, when given, watches the
// same build.
std::vector<CRowFinding> lintLevelOfRows(const std::shared_ptr<const RecipeRows>& rows,
                                         CRowFinding::Level level, BlockList& list,
                                         PassObserver* also = nullptr);

// The findings in row order (row, span end, severity, code, message), a
// finding that both levels give alike standing once with the level `Both`.
std::vector<CRowFinding> inRowOrder(std::vector<CRowFinding> all);

// Appends the findings to the array, moving each once: the array grows by a
// fixed step, so room is made for all of them at once.
void appendFindings(Array<CRowFinding>& findings, std::vector<CRowFinding> more);

}  // namespace zrparallel
