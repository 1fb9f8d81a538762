/*
 * Holds the process-wide pointer to an installed backend and falls back to the model store while
 * it is null. It also supplies the default row visiting, built on getAllRecipeData.
 */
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

bool Backend::visitStepRows(long stepID, const StepRowVisitor& visit, std::uint64_t* token) {
    if (token != nullptr) {
        *token = 0;
    }
    Array<CDataExchangeTextRecipe> rows;
    // The answer is returned only after the loop, so rows gathered by a failed read still reach
    // `visit`.
    const bool ok = getAllRecipeData(stepID, -1, "all", rows);
    for (int i = 0; i < rows.getSize(); ++i) {
        visit(rows[i].getID(), rows[i].getType(), rows[i].isHidden());
    }
    return ok;
}

bool Backend::stepRowsToken(long /*stepID*/, std::uint64_t& token) {
    token = 0;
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
