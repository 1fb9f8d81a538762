#include "ModelQueries.h"

#include <functional>
#include <memory>
#include <mutex>

#include "ModuleErrors.h"
#include "ask/AskError.h"
#include "ask/AskQuestions.h"
#include "ask/ChartAnswers.h"
#include "ask/GraphvizRender.h"
#include "ask/ItemPlaces.h"
#include "dataio/ModelStore.h"
#include "dataio/ReadStatus.h"
#include "foundation/IdRange.h"

namespace zrpython {

namespace {

// Runs `work` under the library lock on the model, turning a failed read of
// the store into StoreError and the ask layer's error into StoreError too.
template <class Work>
auto onModel(const ModelSource& model, Work work) -> decltype(work()) {
    const std::lock_guard<std::mutex> hold(libraryLock());
    model.select();
    const zrdataio::ReadFailureWatch watch;
    try {
        auto result = work();
        if (!watch.status().ok()) {
            throw StoreError("cannot read the model store " + model.label() + ": " +
                             watch.status().message());
        }
        return result;
    } catch (const zrask::AskError& error) {
        throw StoreError(error.what());
    }
}

// Call only under the lock: UsageError unless the model holds the step.
void requireStep(const ModelSource& model, long step) {
    std::vector<zrdataio::StepSummary> steps;
    std::string error;
    if (!zrdataio::listSteps(std::string(), steps, &error)) {
        throw StoreError("cannot read the model store " + model.label() + ": " + error);
    }
    for (const zrdataio::StepSummary& summary : steps) {
        if (summary.stepID == step) {
            return;
        }
    }
    throw UsageError("the model store " + model.label() + " holds no step " + std::to_string(step));
}

std::vector<std::vector<long>> seriesOf(const Array<Array<long>>& block) {
    std::vector<std::vector<long>> result;
    result.reserve(static_cast<std::size_t>(block.getSize()));
    for (int s = 0; s < block.getSize(); ++s) {
        result.emplace_back(block[s].begin(), block[s].end());
    }
    return result;
}

const char* kindName(zrchart::NodeKind kind) {
    switch (kind) {
        case zrchart::NodeKind::Branch:
            return "branch";
        case zrchart::NodeKind::ParallelBlock:
            return "parallel";
        case zrchart::NodeKind::OrBlock:
            return "or";
        case zrchart::NodeKind::Operation:
            return "operation";
        case zrchart::NodeKind::UnitProcedure:
            return "unit-procedure";
        case zrchart::NodeKind::PlainRow:
            break;
    }
    return "row";
}

ChartInfo chartNode(const zrchart::RecipeTree& tree, int index) {
    const zrchart::ChartNode& node = tree.node(index);
    ChartInfo info{kindName(node.kind), node.type, node.id, node.row, node.description, {}};
    for (int child = node.firstChild; child >= 0; child = tree.node(child).nextSibling) {
        info.children.push_back(chartNode(tree, child));
    }
    return info;
}

}  // namespace

std::vector<StepInfo> listSteps(const ModelSource& model) {
    return onModel(model, [&model] {
        std::vector<zrdataio::StepSummary> steps;
        std::string error;
        if (!zrdataio::listSteps(std::string(), steps, &error)) {
            throw StoreError("cannot read the model store " + model.label() + ": " + error);
        }
        std::vector<StepInfo> result;
        result.reserve(steps.size());
        for (const zrdataio::StepSummary& step : steps) {
            result.push_back({step.stepID, step.rowCount, step.name});
        }
        return result;
    });
}

std::vector<RowInfo> stepRows(const ModelSource& model, long step) {
    return onModel(model, [&model, step] {
        requireStep(model, step);
        Array<CDataExchangeTextRecipe> rows;
        CSharedTextRecipeFunctions::readTextRecipeData(step, -1, "all", rows);
        std::vector<RowInfo> result;
        for (int i = 0; i < rows.getSize(); ++i) {
            const CDataExchangeTextRecipe& row = rows[i];
            result.push_back({i + 1, row.getType().str(), row.getID(), row.isHidden(),
                              row.getDescription().str()});
        }
        return result;
    });
}

BlockList stepBlocks(const ModelSource& model, long step, bool unitProcedures) {
    return onModel(model, [&model, step, unitProcedures] {
        requireStep(model, step);
        CSharedParallelBlockStructure structure(step);
        if (unitProcedures) {
            structure.buildUpParallelBlockList(step);
        }
        const auto& list =
            unitProcedures ? structure.m_upParallelBlockList : structure.m_parallelBlockList;
        BlockList result;
        for (int b = 0; b < list.getSize(); ++b) {
            result.push_back(seriesOf(list[b]));
        }
        return result;
    });
}

std::vector<CRowFinding> stepFindings(const ModelSource& model, long step) {
    return onModel(model, [&model, step] {
        requireStep(model, step);
        // The findings `zrshared lint` prints, each with its verified fixes.
        Array<CRowFinding> findings;
        if (!CStepAdvice::adviseStep(step, CRowFinding::Level::Both, findings)) {
            throw StoreError("cannot read the rows of step " + std::to_string(step));
        }
        return std::vector<CRowFinding>(findings.begin(), findings.end());
    });
}

ChartInfo stepChart(const ModelSource& model, long step) {
    return onModel(model, [&model, step] {
        requireStep(model, step);
        // Scripts show the rows' descriptions, so the tree carries them.
        zrchart::RecipeTree tree;
        if (!zrchart::RecipeTree::readWithDescriptions(step, tree)) {
            throw StoreError("cannot read the rows of step " + std::to_string(step));
        }
        return chartNode(tree, zrchart::RecipeTree::kStep);
    });
}

std::string stepPlacesJson(const ModelSource& model, long step, long id) {
    return onModel(model, [&model, step, id] {
        requireStep(model, step);
        const zrask::ItemPlaces places = zrask::placesOf(step, id);
        nlohmann::json document;
        document["operation"] = places.operation;
        document["unitProcedure"] = places.unitProcedure;
        return document.dump();
    });
}

std::string stepSvg(const ModelSource& model, long step) {
    return onModel(model, [&model, step] {
        requireStep(model, step);
        std::string svg;
        std::string error;
        if (!zrask::renderGraph(zrask::stepDiagramDot(step, false), "svg", svg, error)) {
            throw StoreError("cannot draw step " + std::to_string(step) + ": " + error);
        }
        return svg;
    });
}

std::string askQuestion(const ModelSource& model, long step, const std::string& question,
                        const std::vector<long>& args) {
    const zrask::Question* found = zrask::findQuestion(question);
    if (found == nullptr) {
        throw UsageError("unknown question '" + question + "'");
    }
    if (args.size() != found->arguments.size()) {
        throw UsageError("the question is " + zrask::questionUsage(question, *found));
    }
    return onModel(model, [found, step, &args] {
        // Each question is answered on structures built for it alone.
        std::unique_ptr<CSharedParallelBlockStructure> structure;
        bool withUnitProcedures = false;
        const zrask::StructureSource source =
            [&structure, &withUnitProcedures](
                long id, bool unitProcedures) -> CSharedParallelBlockStructure& {
            if (!structure) {
                structure = std::make_unique<CSharedParallelBlockStructure>(id);
            }
            if (unitProcedures && !withUnitProcedures) {
                structure->buildUpParallelBlockList(id);
                withUnitProcedures = true;
            }
            return *structure;
        };
        return found->answer(source, step, args);
    });
}

long checkedID(long long value, const std::string& what) {
    if (!zrids::fitsID(value)) {
        throw UsageError(what + " " + std::to_string(value) + " is not " + zrids::idRangeText());
    }
    return static_cast<long>(value);
}

}  // namespace zrpython
