// SPDX-License-Identifier: Apache-2.0
// A caller of the installed library: includes the umbrella header, chooses a
// model store, catches message boxes and makes a few calls across the
// library and its stand-ins. Exits non-zero at the first answer that is not
// the expected one. The only argument is a scratch folder.
#include <ZRSharedClasses.h>
#include <dao/MaterialsStore.h>
#include <dataio/ModelStore.h>
#include <dbconnection/DBConnectionMngr.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

int failures = 0;

void expect(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "consumer: FAILED: %s\n", what);
        ++failures;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: consumer <scratch folder>\n");
        return 2;
    }
    const std::string scratch = argv[1];
    const std::string model = scratch + "/model.db";
    const std::string materials = scratch + "/materials.db";
    const std::string materialsCsv = scratch + "/materials.csv";

    // Message boxes reach the caller's handler.
    std::vector<std::string> boxes;
    AfxSetMessageBoxHandler([&boxes](const char* text, UINT) {
        boxes.emplace_back(text);
        return IDOK;
    });

    // The array template, whose bad index shows a box.
    Array<long> ids;
    ids.add(7);
    ids.add(11);
    expect(ids.getSize() == 2 && ids[1] == 11, "Array add and index");
    ids[5];
    expect(boxes.size() == 1 && boxes[0] == "Attempted to access array member out-of-bounds",
           "out-of-bounds message box");

    // Plain functions, called by their undecorated names.
    CString text;
    convertToGString(1.0 / 3.0, text, 8);
    expect(text == "0.33333333", "convertToGString");
    CString message;
    expect(IsValidTemperature(25.0, "C", message) && message.IsEmpty(),
           "IsValidTemperature accepts 25 C");
    expect(!IsValidTemperature(0.5, "K", message) && !message.IsEmpty(),
           "IsValidTemperature rejects 0.5 K with a message");

    // The model store the data library reads.
    std::string error;
    expect(zrdataio::createEmptyModel(model, &error), "create an empty model store");
    zrdataio::setModelPath(model);
    expect(zrdataio::modelPath() == model, "model path in use");

    // An exchange record, copied by the library.
    CDataExchangeTextRecipe row;
    CDataExchangeTextRecipe copy(row);
    expect(copy.getID() == row.getID(), "exchange record copy");

    // A step of a model store without rows reads as an empty recipe.
    Array<CDataExchangeTextRecipe> rows;
    CSharedTextRecipeFunctions::readTextRecipeData(1, -1, "all", rows);
    expect(rows.getSize() == 0, "empty text recipe");

    // Operations 1 and 2 side by side, then operation 3: one parallel block.
    const std::vector<zrdataio::StoredRow> recipe = {
        {"Start Parallel", 10}, {"Series", 11},       {"Operation", 1}, {"Series", 12},
        {"Operation", 2},       {"End Parallel", 13}, {"Operation", 3},
    };
    expect(zrdataio::replaceStepRows(model, 1, recipe, &error), "write a text recipe");
    CSharedParallelBlockStructure structure(1);
    expect(structure.getParallelBlockListSize() == 1, "one parallel block");
    expect(structure.isFirstOperationInFirstSeries(1), "operation 1 opens the first series");
    expect(structure.isFirstOpInNonFirstSeries(2), "operation 2 opens a later series");
    expect(!structure.isOperationInParallelBlock(3), "operation 3 runs alone");

    // A materials database named through the connection manager.
    expect(zrdao::createEmptyMaterialsDatabase(materials, &error), "create a materials database");
    std::ofstream(materialsCsv) << "MaterialID,MaterialName\n101,Water\n";
    expect(zrdao::importMaterialsCsv(materials, materialsCsv, &error), "import materials");
    zrdbconnection::setMaterialsDBPath(materials.c_str());
    expect(GetMaterialIDFromTag("water") == 101, "GetMaterialIDFromTag");
    CString tag;
    expect(GetMaterialTag(101, tag) && tag == "Water", "GetMaterialTag");
    expect(GetMaterialIDFromTag("") == -1, "GetMaterialIDFromTag of no tag");
    CSharedDatasetPtrs::deleteAllSharedDatasetPtrs();
    expect(boxes.size() == 1, "no further message boxes");

    // Objects of the library: a variable manager over the empty store and
    // the process-wide global parameters.
    CVariableMgr variables;
    variables.readSignatureFromDBUsingStateID(1);
    expect(variables.getNumberOfVariablesManaged() == 0, "no variables in an empty store");
    CZRGlobalParams::Instance()->SetParentStepID(42);
    expect(CZRGlobalParams::Instance()->GetParentStepID() == 42, "global parameters");
    CZRGlobalParams::Instance()->Destroy();

    // The library's application object.
    expect(&CZRSharedClassesApp::theApp() == &CZRSharedClassesApp::theApp(), "application object");

    if (failures != 0 && !error.empty()) {
        std::fprintf(stderr, "consumer: last error: %s\n", error.c_str());
    }
    if (failures == 0) {
        std::printf("consumer: all calls answered as expected\n");
    }
    return failures == 0 ? 0 : 1;
}
