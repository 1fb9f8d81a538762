// Placeholder until the model store lands.
#include "dataio/ModelStore.h"

namespace zrdataio {

namespace {
std::string& chosenPath() {
    static std::string path;
    return path;
}
}  // namespace

void setModelPath(const std::string& path) { chosenPath() = path; }

std::string modelPath() { return chosenPath(); }

bool createEmptyModel(const std::string&, std::string* error) {
    if (error != nullptr) {
        *error = "the model store is not built yet";
    }
    return false;
}

}  // namespace zrdataio

namespace zrdataio {

bool replaceStepRows(const std::string&, long, const std::vector<StoredRow>&, std::string* error) {
    if (error != nullptr) {
        *error = "the model store is not built yet";
    }
    return false;
}

bool listSteps(const std::string&, std::vector<StepSummary>&, std::string* error) {
    if (error != nullptr) {
        *error = "the model store is not built yet";
    }
    return false;
}

bool useInMemoryModel(const std::string&, std::string* error) {
    if (error != nullptr) {
        *error = "the model store is not built yet";
    }
    return false;
}

}  // namespace zrdataio
