// SPDX-License-Identifier: Apache-2.0
#include "ask/ChartAnswers.h"

#include <utility>
#include <vector>

#include "ask/AskError.h"
#include "ask/GraphvizRender.h"
#include "dataio/DataIOInterfaces.h"

namespace zrask {

// Answers questions about a step by reading its rows and handing the result to the chart library's
// queries and drawing functions. The pair, set and notation answers go through readChart, the
// chart pictures through readStepChart and the rules' pictures through readStepRules. Each public
// call makes one read and keeps nothing for the next, so whatever one picture combines comes from
// the same rows.
zrchart::RecipeTree readChart(long step) {
    zrchart::RecipeTree tree;
    if (!zrchart::RecipeTree::read(step, tree)) {
        throw AskError("cannot read the rows of step " + std::to_string(step));
    }
    return tree;
}

bool chartPairAnswer(long step, zrchart::NodeKind kind, long first, long second,
                     bool alternatives) {
    const zrchart::RecipeTree tree = readChart(step);
    return alternatives ? zrchart::ChartQueries::areAlternatives(tree, kind, first, second)
                        : zrchart::ChartQueries::areInParallel(tree, kind, first, second);
}

bool chartSetAnswer(long step, zrchart::NodeKind kind, long id, std::vector<long>& ids) {
    // The temporary tree lives until the end of this statement, so it outlasts the query that
    // fills `ids`.
    return zrchart::ChartQueries::parallelSetOf(readChart(step), kind, id, ids);
}

namespace {

// A step's chart and the findings marked on it, from one read: the boxes
// show the rows' descriptions.
struct StepChart {
    zrchart::RecipeTree tree;
    Array<CRowFinding> findings;
    zrchart::DiagramOptions options;
};

// The part of the tree that `part` chooses, kept in `chart`; the whole tree
// as read when it chooses all of it at every depth.
void choosePart(StepChart& chart, long stepID, int rowCount, const zrchart::ChartPartChoice& part) {
    // A range may end on the last row but not after it: for a step 7 of 8 rows, 5-8 passes, while
    // 5-12 throws "rows 5-12 lie beyond step 7, which has 8 rows".
    if (part.lastRow > rowCount) {
        throw AskError("rows " + std::to_string(part.firstRow) + "-" +
                       std::to_string(part.lastRow) + " lie beyond step " + std::to_string(stepID) +
                       ", which has " + std::to_string(rowCount) +
                       (rowCount == 1 ? " row" : " rows"));
    }
    // A negative depth sets no limit and a first row of zero or less chooses no range. Depth 0 is
    // a choice of its own and goes on to chartPart.
    if (part.depth < 0 && part.firstRow <= 0) {
        return;
    }
    // The cut tree and its collapsed marks come from the same cut, so they replace the old ones
    // together, once chartPart has finished with the tree it reads.
    zrchart::ChartPart drawn = zrchart::chartPart(chart.tree, part);
    chart.tree = std::move(drawn.tree);
    chart.options.collapsed = std::move(drawn.collapsed);
}

StepChart readStepChart(long stepID, bool labelFindings, const zrchart::ChartPartChoice& part) {
    CInterfaceTextRecipe recipe;
    zrdataio::StepSnapshot read;
    if (!recipe.readStepRows(stepID, read)) {
        throw AskError("cannot read the rows of step " + std::to_string(stepID));
    }
    StepChart chart;
    chart.tree = zrchart::RecipeTree::fromRead(*read, true);
    // The findings are taken from all the step's rows before any part is cut out, so choosing a
    // part never changes what is found.
    const auto found = zradvice::findInRows(read->storedRows(), CRowFinding::Level::Both);
    // Storage for all of them at once: the array grows by ten slots, which
    // for a step of 100,000 findings took a minute and a half.
    chart.findings = Array<CRowFinding>(static_cast<int>(found.size()));
    for (const CRowFinding& finding : found) {
        chart.findings.add(finding);
    }
    chart.options.title = "step " + std::to_string(stepID);
    chart.options.labelFindings = labelFindings;
    // This comes last because it replaces the tree set above. The row count is that of the whole
    // read, so row ranges are checked against the step and not against the part.
    choosePart(chart, stepID, read->size(), part);
    return chart;
}

}  // namespace

std::string stepDiagramDot(long stepID, bool labelFindings, const zrchart::ChartPartChoice& part) {
    const StepChart chart = readStepChart(stepID, labelFindings, part);
    return zrchart::diagramDot(chart.tree, chart.findings, chart.options);
}

bool stepPicture(long stepID, bool labelFindings, const std::string& format, std::string& picture,
                 std::string& error, const zrchart::ChartPartChoice& part) {
    const StepChart chart = readStepChart(stepID, labelFindings, part);
    // The drawing bounds are checked on the tree as cut, so a small part of a step can be rendered
    // even when its whole chart is too large.
    return renderChart(chart.tree, chart.findings, chart.options, format, picture, error);
}

std::string stepSvg(long stepID, bool labelFindings, const zrchart::ChartPartChoice& part) {
    const StepChart chart = readStepChart(stepID, labelFindings, part);
    return zrchart::diagramSvg(chart.tree, chart.findings, chart.options);
}

namespace {

// A step's rules' reading at one level, from one read, and its picture's
// title.
struct StepRules {
    zrchart::RulesReading reading;
    zrchart::DiagramOptions options;
};

StepRules readStepRules(long stepID, CRowFinding::Level level) {
    CInterfaceTextRecipe recipe;
    zrdataio::StepSnapshot read;
    if (!recipe.readStepRows(stepID, read)) {
        throw AskError("cannot read the rows of step " + std::to_string(stepID));
    }
    StepRules rules;
    rules.reading = zrchart::readRules(read, level);
    // The title knows two levels: whatever is not UnitProcedure is written as operation.
    const bool up = level == CRowFinding::Level::UnitProcedure;
    rules.options.title = "step " + std::to_string(stepID) + ", the rules' blocks (" +
                          (up ? "unit-procedure" : "operation") + " level)";
    return rules;
}

}  // namespace

std::string stepRulesDot(long stepID, CRowFinding::Level level) {
    const StepRules rules = readStepRules(stepID, level);
    return zrchart::rulesDot(rules.reading, rules.options);
}

std::string stepRulesSvg(long stepID, CRowFinding::Level level) {
    const StepRules rules = readStepRules(stepID, level);
    return zrchart::rulesSvg(rules.reading, rules.options);
}

bool stepRulesPicture(long stepID, CRowFinding::Level level, const std::string& format,
                      std::string& picture, std::string& error) {
    const StepRules rules = readStepRules(stepID, level);
    const long parts = zrchart::rulesPartCount(rules.reading);
    // The size is checked here because renderGraph has no bound of its own. With the limit at 500,
    // 500 parts are drawn and 501 are refused before any DOT text is written, leaving `picture`
    // untouched.
    if (parts > kMaxDrawnNodes) {
        error = "its rules' picture has " + std::to_string(parts) +
                " blocks and items; pictures are drawn with up to " +
                std::to_string(kMaxDrawnNodes);
        return false;
    }
    return renderGraph(zrchart::rulesDot(rules.reading, rules.options), format, picture, error);
}

std::string chartTreeAnswer(long step) {
    return zrchart::treeNotation(readChart(step));
}

}  // namespace zrask
