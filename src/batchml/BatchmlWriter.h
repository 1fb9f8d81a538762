// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

#include "batchml/BatchmlStatus.h"
#include "batchml/ProcedureChart.h"
#include "chart/RecipeTree.h"
#include "foundation/ZRExport.h"

namespace zrbatchml {

// A step and its rows read as a recipe tree, with what the chart has no
// place for: the step's name (empty: none) and its hidden rows.
struct StepTree {
    long stepID = -1;
    zrchart::RecipeTree tree;
    std::string name = std::string();
    std::vector<HiddenRecipeRow> hiddenRows = std::vector<HiddenRecipeRow>();
};

// Writes the steps as one B2MML document: a master recipe per step (its ID
// the step ID) whose procedure chart has a step per item between a Begin
// and an End step, transitions between them, each parallel block as a
// ParallelDivergent and a ParallelConvergent link, each Or block as a
// selection (a SerialDivergent link to a transition per branch, carrying the
// branch's description as its condition, and a SerialConvergent link), and
// a recipe element for each unit procedure and operation called. The
// step's name and hidden rows go into a step extension element at the end
// of its master recipe (docs/batchml.md), when it has either. Each
// departure of a tree from its rows, each plain row (left out) and each ID
// that had to change to stay unique in its chart, each negative ID that an
// import would not keep and each description that would not read back as
// written (control characters, spaces at its ends) is named in `notes`. The
// document is namespaced and indented, and well-formed UTF-8: in a
// description, each byte that is not UTF-8 is written as U+FFFD and each
// character XML does not allow is left out, named in `notes` with its row.
// Refuses, writing nothing, a step whose ID or an item's or block's ID lies
// outside 32 bits.
ZRSHARED_API Status writeBatchml(const std::vector<StepTree>& steps, std::string& xml,
                                 std::vector<std::string>& notes);

// Reads the rows of each step once through the library's text recipe
// functions into a recipe tree, with its name and hidden rows, and writes
// them as writeBatchml does.
// Refuses a step with no rows, or whose rows cannot be read.
ZRSHARED_API Status exportSteps(const std::vector<long>& stepIDs, std::string& xml,
                                std::vector<std::string>& notes);

}  // namespace zrbatchml
