// SPDX-License-Identifier: Apache-2.0
#include "ask/ItemPlaces.h"

#include <utility>

#include "ask/BlockJson.h"

namespace zrask {

namespace {

using Structure = CSharedParallelBlockStructure;

// The first series of the block that holds the ID, and its first place there.
bool seriesInBlock(const Array<Array<long>>& block, long id, Array<long>& series, int& position) {
    for (const Array<long>& each : block) {
        for (int i = 0; i < each.getSize(); ++i) {
            if (each[i] == id) {
                series = each;
                position = i;
                return true;
            }
        }
    }
    return false;
}

// The questions that place an item of one level in its parallel blocks.
struct LevelQuestions {
    bool (Structure::*inParallelBlock)(long);
    bool (Structure::*block)(long, Array<Array<long>>&);
    bool (Structure::*blockID)(long, long, long&);
    bool (Structure::*parallelSet)(Array<long>&, long, long);
    bool (Structure::*opensFirstSeries)(long);
    bool (Structure::*opensLaterSeries)(long);
    // Operations have a series query and a previous operation of their own;
    // a unit procedure's series is read from its block.
    bool isOperation;
};

const LevelQuestions kOperationQuestions{&Structure::isOperationInParallelBlock,
                                         &Structure::getParallelBlock,
                                         &Structure::getParallelBlockID,
                                         &Structure::getParallelOperationSet,
                                         &Structure::isFirstOperationInFirstSeries,
                                         &Structure::isFirstOpInNonFirstSeries,
                                         true};

const LevelQuestions kUnitProcedureQuestions{&Structure::isUpInParallelBlock,
                                             &Structure::getUpParallelBlock,
                                             &Structure::getUpParallelBlockID,
                                             &Structure::getParallelUpSet,
                                             &Structure::isFirstUpInFirstSeries,
                                             &Structure::isFirstUpInNonFirstSeries,
                                             false};

nlohmann::json nullOr(bool found, nlohmann::json value) {
    return found ? std::move(value) : nlohmann::json();
}

// Where an item of the level stands, as the library answers it.
nlohmann::json itemPlace(Structure& structure, const LevelQuestions& level, long stepID, long id) {
    nlohmann::json place;
    place["inParallelBlock"] = (structure.*level.inParallelBlock)(id);
    if (!place["inParallelBlock"]) {
        return place;
    }
    Array<Array<long>> block;
    (structure.*level.block)(id, block);
    place["block"] = blockJson(block);
    long blockID = -1;
    const bool hasBlockID = (structure.*level.blockID)(stepID, id, blockID);
    place["blockID"] = nullOr(hasBlockID, blockID);
    Array<long> series;
    int position = 0;
    const bool inSeries = level.isOperation ? structure.getSeries(id, series, position)
                                            : seriesInBlock(block, id, series, position);
    if (inSeries) {
        place["series"] = seriesJson(series);
        place["position"] = position;
    }
    if (level.isOperation) {
        const long previous = structure.getPrevOpIDInSeries(id);
        place["previousOperation"] = nullOr(previous != 0, previous);
    }
    Array<long> parallelSet;
    const bool hasSet = (structure.*level.parallelSet)(parallelSet, stepID, id);
    place["parallelSet"] = nullOr(hasSet, seriesJson(parallelSet));
    place["opensFirstSeries"] = (structure.*level.opensFirstSeries)(id);
    place["opensLaterSeries"] = (structure.*level.opensLaterSeries)(id);
    return place;
}

// Whether the step has a row of that type and ID, hidden or not.
bool hasRow(long stepID, long id, const char* type) {
    Array<CDataExchangeTextRecipe> rows;
    CSharedTextRecipeFunctions::readTextRecipeData(stepID, id, type, rows);
    return rows.getSize() > 0;
}

// The description of the step's first row of that type and ID; empty when
// there is no such row or it has no description.
std::string rowDescription(long stepID, long id, const char* type) {
    Array<CDataExchangeTextRecipe> rows;
    CSharedTextRecipeFunctions::readTextRecipeData(stepID, id, type, rows);
    return rows.getSize() > 0 ? rows[0].getDescription().str() : std::string();
}

// Adds the descriptions of the item's row and of its block's "Start
// Parallel" row, where they have one, to where the item stands.
void describePlace(long stepID, long id, const char* type, nlohmann::json& place) {
    const std::string description = rowDescription(stepID, id, type);
    if (!description.empty()) {
        place["description"] = description;
    }
    if (place.contains("blockID") && !place["blockID"].is_null()) {
        const std::string block =
            rowDescription(stepID, place["blockID"].get<long>(), "Start Parallel");
        if (!block.empty()) {
            place["blockDescription"] = block;
        }
    }
}

}  // namespace

ItemPlaces placesOf(long stepID, long id) {
    CSharedParallelBlockStructure structure(stepID);
    structure.buildUpParallelBlockList(stepID);
    ItemPlaces places{itemPlace(structure, kOperationQuestions, stepID, id),
                      itemPlace(structure, kUnitProcedureQuestions, stepID, id)};
    places.operation["hasRow"] = hasRow(stepID, id, "Operation");
    places.unitProcedure["hasRow"] = hasRow(stepID, id, "Unit Procedure");
    describePlace(stepID, id, "Operation", places.operation);
    describePlace(stepID, id, "Unit Procedure", places.unitProcedure);
    return places;
}

}  // namespace zrask
