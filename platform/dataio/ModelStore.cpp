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
