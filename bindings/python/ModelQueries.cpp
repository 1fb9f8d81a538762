// SPDX-License-Identifier: Apache-2.0
#include "ModelQueries.h"

#include <functional>
#include <mutex>

#include "ModuleErrors.h"
#include "ask/AskError.h"
#include "ask/AskQuestions.h"
#include "ask/ChartAnswers.h"
#include "ask/ItemPlaces.h"
#include "dataio/ModelStore.h"
#include "dataio/ReadStatus.h"
#include "foundation/IdRange.h"

namespace zrpython {

namespace {

// Runs `work` under the library lock with the model in use.
template <class Work>
auto underLock(const ModelSource& model, Work work) -> decltype(work()) {
    const std::lock_guard<std::mutex> hold(libraryLock());
    model.select();
    return work();
}

// Runs `work` watching the reads it makes, turning a failed read of the
// store into StoreError and the ask layer's error into StoreError too.
template <class Work>
auto watched(const ModelSource& model, Work work) -> decltype(work()) {
    const zrdataio::ReadFailureWatch watch;
    const auto requireSoundReads = [&model, &watch] {
        if (!watch.status().ok()) {
            throw StoreError("cannot read the model store " + model.label() + ": " +
                             watch.status().message());
        }
    };
    try {
        auto result = work();
        requireSoundReads();
        return result;
    } catch (const zrask::AskError& error) {
        // A read of the store that failed is the reason, when one did.
        requireSoundReads();
        throw StoreError(error.what());
    }
}

// Runs `work` under the library lock on the model, watching its reads.
template <class Work>
auto onModel(const ModelSource& model, Work work) -> decltype(work()) {
    return underLock(model, [&model, &work] { return watched(model, work); });
}

// Call only under the lock: UsageError unless the model holds the step.
void requireStep(const ModelSource& model, long step) {
    zrdataio::StepSummary summary;
    bool found = false;
    std::string error;
    if (!zrdataio::findStep(std::string(), step, summary, found, &error)) {
        throw StoreError("cannot read the model store " + model.label() + ": " + error);
    }
    if (found) {
        return;
    }
    throw UsageError("the model store " + model.label() + " holds no step " + std::to_string(step));
}

// Keeps the order and also the empty series, so indexes match the library's: a block of {1001,
// 1002} and {} becomes two lists, the second empty.
std::vector<std::vector<long>> seriesOf(const Array<Array<long>>& block) {
    std::vector<std::vector<long>> result;
    result.reserve(static_cast<std::size_t>(block.getSize()));
    for (int s = 0; s < block.getSize(); ++s) {
        result.emplace_back(block[s].begin(), block[s].end());
    }
    return result;
}

// PlainRow leaves the switch for the final return, which also serves a value outside the cases.
// There is no default label, so a compiler can warn about a kind that has no case.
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

// The tree's nodes in its order, walked without recursion.
std::vector<ChartInfo> chartNodes(const zrchart::RecipeTree& tree) {
    std::vector<ChartInfo> nodes;
    nodes.reserve(static_cast<std::size_t>(tree.size()));
    std::vector<int> placeOf(static_cast<std::size_t>(tree.size()), -1);
    for (int at = zrchart::RecipeTree::kStep; at >= 0; at = tree.nextInOrder(at)) {
        const zrchart::ChartNode& node = tree.node(at);
        const int holder = node.parent >= 0 ? placeOf[static_cast<std::size_t>(node.parent)] : -1;
        placeOf[static_cast<std::size_t>(at)] = static_cast<int>(nodes.size());
        nodes.push_back(
            {kindName(node.kind), node.type, node.id, node.row, node.description, holder});
    }
    return nodes;
}

// The key of a question in what a model keeps, as the tool's batch makes
// it: the question's words, each followed by a blank.
std::string questionKey(long step, const std::string& question, const std::vector<long>& args) {
    std::string key = std::to_string(step) + ' ' + question + ' ';
    for (const long arg : args) {
        key += std::to_string(arg) + ' ';
    }
    return key;
}

// The question's answer on the structures that `kept` holds; UsageError for
// a step that the model does not hold, told from the read the answer shares,
// as the tool's ask does.
zrask::SharedAnswer answerOn(const ModelSource& model, zrask::BatchCache& kept,
                             const zrask::Question& question, long step,
                             const std::vector<long>& args) {
    if (!zrask::holdsStep(step)) {
        throw UsageError("the model store " + model.label() + " holds no step " +
                         std::to_string(step));
    }
    const zrask::StructureSource source =
        [&kept](long id, bool unitProcedures) -> CSharedParallelBlockStructure& {
        return kept.structure(id, unitProcedures);
    };
    return question.answered(source, step, args);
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
            // The array counts from 0 and positions from 1, so `rows[0]` gets position 1. Texts
            // are copied into strings that do not depend on the library's array.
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
        // The unit procedure list needs a build of its own before it is read; the operation list
        // is read straight after construction.
        if (unitProcedures) {
            structure.buildUpParallelBlockList(step);
        }
        // Refers into the local structure, so the blocks are copied out before the lambda ends.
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

std::vector<ChartInfo> stepChart(const ModelSource& model, long step) {
    return onModel(model, [&model, step] {
        requireStep(model, step);
        // Scripts show the rows' descriptions, so the tree carries them.
        zrchart::RecipeTree tree;
        if (!zrchart::RecipeTree::readWithDescriptions(step, tree)) {
            throw StoreError("cannot read the rows of step " + std::to_string(step));
        }
        return chartNodes(tree);
    });
}

std::string stepPlacesJson(const ModelSource& model, long step, long id) {
    return onModel(model, [&model, step, id] {
        requireStep(model, step);
        const zrask::ItemPlaces places = zrask::placesOf(step, id);
        nlohmann::json document;
        document["operation"] = places.operation;
        document["unitProcedure"] = places.unitProcedure;
        // Handed on as text because this work runs without Python's interpreter lock, so it must
        // not build Python objects.
        return document.dump();
    });
}

std::string stepSvg(const ModelSource& model, long step, bool graphvizLayout) {
    return onModel(model, [&model, step, graphvizLayout] {
        requireStep(model, step);
        if (!graphvizLayout) {
            return zrask::stepSvg(step, false);
        }
        std::string svg;
        std::string error;
        if (!zrask::stepPicture(step, false, "svg", svg, error)) {
            throw StoreError("cannot draw step " + std::to_string(step) + ": " + error);
        }
        return svg;
    });
}

zrask::SharedAnswer askQuestion(const ModelSource& model, zrask::BatchCache& kept, long step,
                                const std::string& question, const std::vector<long>& args) {
    const zrask::Question* found = zrask::findQuestion(question);
    if (found == nullptr) {
        throw UsageError("unknown question '" + question + "'");
    }
    if (args.size() != found->arguments.size()) {
        throw UsageError("the question is " + zrask::questionUsage(question, *found));
    }
    const std::string key = questionKey(step, question, args);
    return underLock(model, [&model, &kept, &key, found, step, &args] {
        // As in the tool's batch, a read that failed throws inside the
        // cache's answer, so that nothing it made is kept.
        return kept.answer(key, [&model, &kept, found, step, &args] {
            return watched(model, [&model, &kept, found, step, &args] {
                return answerOn(model, kept, *found, step, args);
            });
        });
    });
}

long checkedID(long long value, const std::string& what) {
    if (!zrids::fitsID(value)) {
        throw UsageError(what + " " + std::to_string(value) + " is not " + zrids::idRangeText());
    }
    return static_cast<long>(value);
}

}  // namespace zrpython
