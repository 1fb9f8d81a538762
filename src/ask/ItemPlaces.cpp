#include "ask/ItemPlaces.h"

#include "ask/BlockJson.h"

namespace zrask {

namespace {

// Where an operation stands, as the library answers it.
nlohmann::json operationPlace(CSharedParallelBlockStructure& structure, long stepID, long id) {
    nlohmann::json place;
    place["inParallelBlock"] = structure.isOperationInParallelBlock(id);
    if (!place["inParallelBlock"]) {
        return place;
    }
    Array<Array<long>> block;
    structure.getParallelBlock(id, block);
    place["block"] = blockJson(block);
    long blockID = -1;
    place["blockID"] = structure.getParallelBlockID(stepID, id, blockID) ? nlohmann::json(blockID)
                                                                         : nlohmann::json();
    Array<long> series;
    int position = 0;
    if (structure.getSeries(id, series, position)) {
        place["series"] = seriesJson(series);
        place["position"] = position;
    }
    const long previous = structure.getPrevOpIDInSeries(id);
    place["previousOperation"] = previous != 0 ? nlohmann::json(previous) : nlohmann::json();
    Array<long> parallelSet;
    place["parallelSet"] = structure.getParallelOperationSet(parallelSet, stepID, id)
                               ? seriesJson(parallelSet)
                               : nlohmann::json();
    place["opensFirstSeries"] = structure.isFirstOperationInFirstSeries(id);
    place["opensLaterSeries"] = structure.isFirstOpInNonFirstSeries(id);
    return place;
}

// Where a unit procedure stands, as the library answers it.
nlohmann::json unitProcedurePlace(CSharedParallelBlockStructure& structure, long stepID, long id) {
    nlohmann::json place;
    place["inParallelBlock"] = structure.isUpInParallelBlock(id);
    if (!place["inParallelBlock"]) {
        return place;
    }
    Array<Array<long>> block;
    structure.getUpParallelBlock(id, block);
    place["block"] = blockJson(block);
    long blockID = -1;
    place["blockID"] = structure.getUpParallelBlockID(stepID, id, blockID) ? nlohmann::json(blockID)
                                                                           : nlohmann::json();
    // The first series of the block that holds it, and its first place there.
    for (int s = 0; s < block.getSize() && !place.contains("series"); ++s) {
        for (int i = 0; i < block[s].getSize(); ++i) {
            if (block[s][i] == id) {
                place["series"] = seriesJson(block[s]);
                place["position"] = i;
                break;
            }
        }
    }
    Array<long> parallelSet;
    place["parallelSet"] = structure.getParallelUpSet(parallelSet, stepID, id)
                               ? seriesJson(parallelSet)
                               : nlohmann::json();
    place["opensFirstSeries"] = structure.isFirstUpInFirstSeries(id);
    place["opensLaterSeries"] = structure.isFirstUpInNonFirstSeries(id);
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
    ItemPlaces places{operationPlace(structure, stepID, id),
                      unitProcedurePlace(structure, stepID, id)};
    places.operation["hasRow"] = hasRow(stepID, id, "Operation");
    places.unitProcedure["hasRow"] = hasRow(stepID, id, "Unit Procedure");
    describePlace(stepID, id, "Operation", places.operation);
    describePlace(stepID, id, "Unit Procedure", places.unitProcedure);
    return places;
}

}  // namespace zrask
