#include "ask/ChartAnswers.h"

#include <vector>

#include "ask/AnswerNotation.h"
#include "ask/AskError.h"
#include "dataio/DataIOInterfaces.h"

namespace zrask {

zrchart::RecipeTree readChart(long step) {
    zrchart::RecipeTree tree;
    if (!zrchart::RecipeTree::read(step, tree)) {
        throw AskError("cannot read the rows of step " + std::to_string(step));
    }
    return tree;
}

std::string chartPairAnswer(long step, zrchart::NodeKind kind, long first, long second,
                            bool alternatives) {
    const zrchart::RecipeTree tree = readChart(step);
    const bool answer = alternatives
                            ? zrchart::ChartQueries::areAlternatives(tree, kind, first, second)
                            : zrchart::ChartQueries::areInParallel(tree, kind, first, second);
    return answer ? "true" : "false";
}

std::string chartSetAnswer(long step, zrchart::NodeKind kind, long id) {
    std::vector<long> ids;
    if (!zrchart::ChartQueries::parallelSetOf(readChart(step), kind, id, ids)) {
        return "false";
    }
    return "true " + formatSeries(ids);
}

std::string stepDiagramDot(long stepID, bool labelFindings) {
    // One read gives the chart, whose boxes show the rows' descriptions, and
    // the findings marked on it.
    CInterfaceTextRecipe recipe;
    zrdataio::StepSnapshot read;
    if (!recipe.readStepRows(stepID, read)) {
        throw AskError("cannot read the rows of step " + std::to_string(stepID));
    }
    const zrchart::RecipeTree tree = zrchart::RecipeTree::fromRead(*read, true);
    Array<CRowFinding> findings;
    for (const CRowFinding& finding :
         zradvice::findInRows(read->storedRows(), CRowFinding::Level::Both)) {
        findings.add(finding);
    }
    zrchart::DiagramOptions options;
    options.title = "step " + std::to_string(stepID);
    options.labelFindings = labelFindings;
    return zrchart::diagramDot(tree, findings, options);
}

std::string chartTreeAnswer(long step) {
    return zrchart::treeNotation(readChart(step));
}

}  // namespace zrask
