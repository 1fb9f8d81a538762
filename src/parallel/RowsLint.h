#pragma once

#include <memory>
#include <vector>

#include "parallel/RecipeRows.h"
#include "parallel/RowFinding.h"

// Lint of rows held in memory, for readers that edit a copy of a step's rows
// and read it again (the advice subsystem): the same observers over the same
// builders as `CStepLint::lintStep`, with no data library asked.
namespace zrparallel {

// The findings of one level (`Operation` or `UnitProcedure`) of the rows, in
// the order the observer made them, each with that level.
std::vector<CRowFinding> lintLevelOfRows(const std::shared_ptr<const RecipeRows>& rows,
                                         CRowFinding::Level level);

// The findings in row order (row, span end, severity, code, message), a
// finding that both levels give alike standing once with the level `Both`.
std::vector<CRowFinding> inRowOrder(std::vector<CRowFinding> all);

}  // namespace zrparallel
