// SPDX-License-Identifier: Apache-2.0
#include "dataio/Backend.h"

#include "dataio/SqliteBackend.h"

namespace zrdataio {

namespace {

Backend*& installedBackend() {
    static Backend* backend = nullptr;
    return backend;
}

}  // namespace

Backend::~Backend() = default;

StepSnapshot Backend::readStepRows(long stepID) {
    Array<CDataExchangeTextRecipe> records;
    if (!getAllRecipeData(stepID, -1, "all", records)) {
        return nullptr;
    }
    return StepRows::fromRecords(records);
}

bool Backend::keepsStepRows() const {
    return false;
}

Backend& currentBackend() {
    Backend* installed = installedBackend();
    return installed != nullptr ? *installed : detail::modelStoreBackend();
}

Backend* installBackend(Backend* backend) {
    Backend* previous = installedBackend();
    installedBackend() = backend;
    return previous;
}

}  // namespace zrdataio
