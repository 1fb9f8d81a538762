#pragma once

#include <string>
#include <vector>

#include "batchml/BatchmlStatus.h"
#include "foundation/ZRExport.h"

namespace zrbatchml {

// One text recipe row as the writer takes it.
struct RecipeRowText {
    std::string type;
    long id = -1;
    bool hidden = false;
    std::string description;
};

// A step and its rows in text order.
struct StepRows {
    long stepID = -1;
    std::vector<RecipeRowText> rows;
};

// Writes the steps as one B2MML document: a master recipe per step (its ID
// the step ID) whose procedure chart has a step per item row between a
// Begin and an End step, transitions between them, each parallel block as a
// ParallelDivergent and a ParallelConvergent link, each Or block as a
// selection (a SerialDivergent link to a transition per branch, carrying the
// branch's description as its condition, and a SerialConvergent link), and
// a recipe element for each unit procedure and operation called. The rows
// are read as a tree: hidden rows are absent, a block left open closes at
// the end. Rows of other types are left out, each named in `notes`, as is
// any ID that had to change to stay unique in its chart. The document is
// namespaced and indented.
ZRSHARED_API Status writeBatchml(const std::vector<StepRows>& steps, std::string& xml,
                                 std::vector<std::string>& notes);

// Reads the rows of each step through the library's text recipe functions
// and writes them as writeBatchml does. Refuses a step with no rows.
ZRSHARED_API Status exportSteps(const std::vector<long>& stepIDs, std::string& xml,
                                std::vector<std::string>& notes);

}  // namespace zrbatchml
