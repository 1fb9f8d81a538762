// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "foundation/Array.h"
#include "foundation/ZRExport.h"
#include "parallel/RowFinding.h"

// Explains a step's parallel blocks row by row: builds the block lists of
// the step by the very rules of `CSharedParallelBlockStructure` and reports
// each row that those rules drop, add twice or ignore although a reader would
// count it, saying why. A finding of this call names no edit: its `hint` is
// empty and it has no fixes; `CStepAdvice` (advice/StepAdvice.h) gives the
// same findings with fixes that were applied to a copy and read again.
//
// Codes, with their severity:
// - errors: "unclosed-block", "surplus-end-parallel", "item-outside-series",
//   "item-lost-with-series", "block-replaced", "block-added-twice";
// - warnings: "empty-block", "single-branch-block", "or-outside-parallel",
//   "unknown-row-type", "duplicate-id";
// - notes: "hidden-structure-row".
//
// With no error at a level, every visible item row of that level that stands
// inside a block (counting visible "Start Parallel" and "End Parallel" rows
// plainly) is recorded exactly once, and the list holds one block for each
// such block that is closed; every item row of that kind that is not
// recorded lies in the span of an error finding.
class ZRSHARED_API CStepLint {
  public:
    // Reads the step's rows once and appends the findings of the level
    // (`Both` for the operation and the unit-procedure level) to `findings`,
    // in row order; findings that both levels give alike are appended once,
    // with the level `Both`. Findings already in the array stay. A step that
    // the model does not hold reads as a recipe without rows, which has no
    // findings. False, with nothing appended, when the rows cannot be read.
    static bool lintStep(long stepID, CRowFinding::Level level, Array<CRowFinding>& findings);
};
