// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

#include "batchml/BatchmlStatus.h"
#include "batchml/ProcedureChart.h"
#include "foundation/ZRExport.h"

namespace zrbatchml {

// What to import from a BatchML file.
struct ImportOptions {
    // The ID of the recipe or recipe element whose chart is read; empty for
    // the procedure of the file's one master recipe (else its one control
    // recipe).
    std::string chartID;
    // Leave out links that loop back to an earlier node, each named in a
    // note, instead of refusing the chart.
    bool dropLoops = false;
};

// One text recipe row of an import, with the description it carries.
struct ImportedRow {
    std::string type;  // "Operation", "Unit Procedure", "Start Parallel", ...
    long id = -1;
    std::string description;
    bool hidden = false;  // a hidden row that the step extension kept
};

// How an element of the file was numbered when the file's own IDs could
// not be kept.
struct RenumberedElement {
    std::string rowType;  // the type of the row it became
    long rowID = -1;
    std::string chartID;  // the chart that holds the element
    std::string element;  // "step \"S1\"", "link \"L4\"", "the selection after step \"S2\""
};

// The rows of an import and what the reading said about them.
struct ImportedRecipe {
    std::string chartID;  // the chart read
    std::vector<ImportedRow> rows;
    std::vector<std::string> notes;  // each defect left out, one line each
    // The step's name, when the step extension of the chart's recipe gives one.
    bool named = false;
    std::string stepName;
    // True when items were numbered 1, 2, ... and blocks 1001, 1002, ...;
    // `renumbered` then maps each row ID to its element.
    bool renumbered = false;
    std::vector<RenumberedElement> idMap;
};

// Reads the file's chart as text recipe rows. The recipe view of a
// procedure chart puts each unit procedure step as a "Unit Procedure" row
// followed by the rows of its element's own chart; every other step becomes
// an "Operation" row (Begin and End steps are left out). When every item
// has a numeric ID that is unique among the rows of its type, an item row
// takes its step's ID and a block row its fork element's ID (-1 when that
// is not a number or an earlier block has it); otherwise items are numbered
// 1, 2, ... and blocks 1001, 1002, ... in row order. "Series" rows that carry a branch's condition
// are numbered 1, 2,
// ... so that each keeps its own description; other "Series" rows have -1.
// The rows are the recipe tree's writing of the chart's reading. On failure
// `out` is left empty and nothing is to be written.
ZRSHARED_API Status importRecipe(const BatchmlFile& file, const ImportOptions& options,
                                 ImportedRecipe& out);

}  // namespace zrbatchml
