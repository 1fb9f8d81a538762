// SPDX-License-Identifier: Apache-2.0
// Arbitrary bytes as a file, opened as a model store through the data
// library and as a materials database through the material lookups, and
// read as the tool reads them: the store check, the step list, each listed
// step's rows (records, one read, the chart with and without descriptions),
// equipment and its states; the materials table by ID and by tag. Whatever
// the file holds, nothing may crash, trip a sanitizer, leak or hang; a file
// that is not what it should be is only refused. Inputs are bounded in
// size, and few steps are read, so that each run stays short.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "FuzzScratch.h"
#include "ZRSharedClasses.h"
#include "dataio/DataIOInterfaces.h"
#include "dataio/ModelStore.h"
#include "dbconnection/DBConnectionMngr.h"
#include "mfc/MessageBox.h"

namespace {

constexpr size_t kMaxInput = 256 * 1024;
constexpr size_t kMaxStepsRead = 4;

int keepNoBox(const char*, unsigned int) {
    return IDOK;
}

void readModel(const std::string& path) {
    zrdataio::setModelPath(path);
    std::string error;
    zrdataio::checkModelStore(path, &error);
    std::vector<zrdataio::StepSummary> steps;
    zrdataio::listSteps(path, steps, &error);
    std::vector<long> stepIDs = {1, -1};
    for (size_t i = 0; i < steps.size() && i < kMaxStepsRead; ++i) {
        stepIDs.push_back(steps[i].stepID);
    }
    for (long stepID : stepIDs) {
        zrdataio::StepSummary step;
        bool found = false;
        zrdataio::findStep(path, stepID, step, found, &error);
        CInterfaceTextRecipe recipe;
        Array<CDataExchangeTextRecipe> records;
        recipe.getAllRecipeData(stepID, -1, "all", records);
        zrdataio::StepSnapshot read;
        recipe.readStepRows(stepID, read);
        zrchart::RecipeTree tree;
        zrchart::RecipeTree::read(stepID, tree);
        zrchart::RecipeTree::readWithDescriptions(stepID, tree);
        CString description, secondText;
        long first = 0, second = 0;
        recipe.getDescription(stepID, records.getSize() > 0 ? records[0].getID() : 1, "all",
                              description, secondText, first, second);
        if (read) {
            CSharedParallelBlockStructure().buildFromRead(read);
        }
    }
    CString text;
    GetEquipmentTag(1, text);
    GetEquipmentIDFromTag("Reactor");
    GetEquipmentStateName(1, text);
}

void readMaterials(const std::string& path) {
    zrdbconnection::setMaterialsDBPath(path.c_str());
    CString tag;
    GetMaterialTag(1, tag);
    GetMaterialIDFromTag("Water");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzScratch scratch("store");
    static const bool ready = [] {
        AfxSetMessageBoxHandler(keepNoBox);
        return true;
    }();
    static_cast<void>(ready);
    if (size > kMaxInput) {
        return 0;
    }
    readModel(scratch.place("model.zrm", data, size));
    readMaterials(scratch.place("materials.db", data, size));
    zrdataio::setModelPath("");
    zrdbconnection::setMaterialsDBPath("");
    return 0;
}
