// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

#include "LibraryAccess.h"
#include "ZRSharedClasses.h"
#include "ask/AskQuestions.h"
#include "ask/BatchCache.h"

// What the module asks the library about one model, as plain values. Each
// call takes the library lock, makes the model the one in use and watches
// the reads it makes: a read of the store that failed throws StoreError,
// so that a failed read never comes back as an answer.
namespace zrpython {

// A step of the model: its ID, its number of rows and its name (may be empty).
struct StepInfo {
    long id = -1;
    int rowCount = 0;
    std::string name;
};

// One row of a step's text recipe; `position` counts from 1 in text order.
struct RowInfo {
    int position = 0;
    std::string type;
    long id = -1;
    bool hidden = false;
    std::string description;
};

// A node of the step's chart. A chart is its nodes in the chart's order (a
// node, then what it holds; the step first), each naming the node that holds
// it by its place in that order, so that any depth of nesting is handed over
// and turned into Python values without recursion.
struct ChartInfo {
    std::string kind;  // "branch", "parallel", "or", "operation", "unit-procedure", "row"
    std::string type;
    long id = -1;
    int row = 0;
    std::string description;
    int holder = -1;  // -1 for the step
};

using BlockList = std::vector<std::vector<std::vector<long>>>;

std::vector<StepInfo> listSteps(const ModelSource& model);

// The rows, blocks, lint findings (with their fixes, as `zrshared lint`
// gives them) and chart of a step the model holds; throw UsageError for a
// step it does not hold.
std::vector<RowInfo> stepRows(const ModelSource& model, long step);
BlockList stepBlocks(const ModelSource& model, long step, bool unitProcedures);
std::vector<CRowFinding> stepFindings(const ModelSource& model, long step);
std::vector<ChartInfo> stepChart(const ModelSource& model, long step);

// Where the ID stands in the step's blocks as an operation and as a unit
// procedure: the JSON text {"operation": ..., "unitProcedure": ...} with the
// places that `zrshared where --json` prints.
std::string stepPlacesJson(const ModelSource& model, long step, long id);

// The step's chart as an SVG picture, rows that lint finds marked: on the
// library's own layout, or with `graphvizLayout` on Graphviz's (which throws
// StoreError for a chart beyond its bounds, see zrask::renderChart).
std::string stepSvg(const ModelSource& model, long step, bool graphvizLayout);

// The answer of `zrshared ask` to the question about the step, its typed
// values (the "answer" of `zrshared ask --json`) and its line, answered as
// the tool's batch answers it: from the structures and answers that `kept`
// holds for the model while its store is unchanged (see zrask::BatchCache).
// `kept` serves this model only. Throws UsageError for an unknown question
// or the wrong number of arguments.
zrask::SharedAnswer askQuestion(const ModelSource& model, zrask::BatchCache& kept, long step,
                                const std::string& question, const std::vector<long>& args);

// Throws UsageError unless `value` fits a 32-bit signed integer, as the tool
// requires of every ID; `what` names it.
long checkedID(long long value, const std::string& what);

}  // namespace zrpython
