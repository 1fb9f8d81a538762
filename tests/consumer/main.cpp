// A caller of the installed library: includes the umbrella header, chooses a
// model store, catches message boxes and makes a few calls across the
// library and its stand-ins. Exits non-zero at the first answer that is not
// the expected one. The only argument is a scratch folder.
#include <ZRSharedClasses.h>
#include <dataio/ModelStore.h>

#include <cstdio>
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
    const std::string model = std::string(argv[1]) + "/model.db";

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
    zrdataio::setModelPath(model);
    expect(zrdataio::modelPath() == model, "model path in use");

    // An exchange record, copied by the library.
    CDataExchangeTextRecipe row;
    CDataExchangeTextRecipe copy(row);
    expect(copy.getID() == row.getID(), "exchange record copy");

    // A step of a model store without rows reads as an empty recipe.
    Array<CDataExchangeTextRecipe> rows;
    CInterfaceTextRecipe textRecipe;
    textRecipe.getAllRecipeData(1, -1, "all", rows);
    expect(rows.getSize() == 0, "empty text recipe");

    // The library's application object.
    expect(&CZRSharedClassesApp::theApp() == &CZRSharedClassesApp::theApp(), "application object");

    if (failures == 0) {
        std::printf("consumer: all calls answered as expected\n");
    }
    return failures == 0 ? 0 : 1;
}
