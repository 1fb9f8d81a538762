// SPDX-License-Identifier: Apache-2.0
#include "ask/ChartAnswers.h"

#include <vector>

#include "ask/AskError.h"
#include "ask/GraphvizRender.h"
#include "dataio/DataIOInterfaces.h"

namespace zrask {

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

StepChart readStepChart(long stepID, bool labelFindings) {
    CInterfaceTextRecipe recipe;
    zrdataio::StepSnapshot read;
    if (!recipe.readStepRows(stepID, read)) {
        throw AskError("cannot read the rows of step " + std::to_string(stepID));
    }
    StepChart chart;
    chart.tree = zrchart::RecipeTree::fromRead(*read, true);
    const auto found = zradvice::findInRows(read->storedRows(), CRowFinding::Level::Both);
    // Storage for all of them at once: the array grows by ten slots, which
    // for a step of 100,000 findings took a minute and a half.
    chart.findings = Array<CRowFinding>(static_cast<int>(found.size()));
    for (const CRowFinding& finding : found) {
        chart.findings.add(finding);
    }
    chart.options.title = "step " + std::to_string(stepID);
    chart.options.labelFindings = labelFindings;
    return chart;
}

}  // namespace

std::string stepDiagramDot(long stepID, bool labelFindings) {
    const StepChart chart = readStepChart(stepID, labelFindings);
    return zrchart::diagramDot(chart.tree, chart.findings, chart.options);
}

bool stepPicture(long stepID, bool labelFindings, const std::string& format, std::string& picture,
                 std::string& error) {
    const StepChart chart = readStepChart(stepID, labelFindings);
    return renderChart(chart.tree, chart.findings, chart.options, format, picture, error);
}

std::string stepSvg(long stepID, bool labelFindings) {
    const StepChart chart = readStepChart(stepID, labelFindings);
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
