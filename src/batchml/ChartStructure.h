// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "batchml/BatchmlStatus.h"
#include "batchml/ProcedureChart.h"
#include "foundation/ZRExport.h"

namespace zrbatchml {

// What a row of a chart's reading is: an item (a step), or a mark of the
// parallel blocks and selections the chart's forks and joins form.
enum class StructureKind { Item, StartParallel, Series, EndParallel, StartOr, EndOr };

// One row of a chart's reading, in the order the text recipe writes them.
// Its texts view the texts of the file that was read.
struct StructureRow {
    StructureKind kind = StructureKind::Item;
    // An item's step ID; a block's fork element ID (the divergent link, or
    // the transition a parallel fork leaves); empty when the element has no
    // ID of its own (a selection that leaves a step).
    std::string_view sourceID;
    // Of an item: the type of the recipe element the step calls, as the
    // file writes it; empty when the step calls none the recipe declares.
    std::string_view elementType;
    // Of an item: the index of the chart of the element the step calls, or -1.
    long elementChart = -1;
    // Of an item, its step's description, else its element's; of a "Start
    // Parallel", its fork's; of a "Start Or" or an Or block's "Series", the
    // condition of the branch's first transition (else the fork's or the
    // transition's description).
    std::string_view description;
};

// A chart read as rows, with notes on defects that change nothing of the
// structure (a transition linked to nothing, a loop left out on request).
struct ChartReading {
    std::vector<StructureRow> rows;
    std::vector<std::string> notes;
};

// Reads the chart at `chartIndex` of the file as rows: steps are items in
// the order the links run (Begin and End steps left out), a parallel fork
// (a ParallelDivergent link, or a transition leading to several steps) and
// its join open and close a parallel block, a selection (a SerialDivergent
// link, or a step leading to several transitions) an Or block.
//
// Refuses, naming the elements, a loop (a link back to an earlier node;
// with `dropLoops` such links are left out and each is named in a note), a
// fork without its join, branches that cross instead of nesting, a chart
// with several steps and no links, a step leading straight to several steps,
// duplicate IDs, links to nodes that do not exist, and steps that cannot be
// reached. On failure `out` is left empty. Any depth of nesting reads: no
// recursion on the call stack. The rows' texts are valid while `file` (or a
// copy of it) lives.
ZRSHARED_API Status readChartStructure(const BatchmlFile& file, size_t chartIndex, bool dropLoops,
                                       ChartReading& out);

}  // namespace zrbatchml
