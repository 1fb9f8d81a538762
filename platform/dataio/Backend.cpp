// SPDX-License-Identifier: Apache-2.0
#include "dataio/Backend.h"

#include "dataio/PgBackend.h"
#include "dataio/SqliteBackend.h"

namespace zrdataio {

namespace {

// Decides which Backend serves a call. currentBackend hands out the installed backend or, when
// none is installed, a router that forwards each call to the file store or the server store
// according to the model in use at that moment. The installed backend is one process-wide pointer,
// reached by reference so that installBackend can replace it. The Backend base class also supplies
// fallbacks for the step row calls, which the router overrides.
Backend*& installedBackend() {
    static Backend* backend = nullptr;
    return backend;
}

// The model store backend: each call goes to the file's backend or the
// server's, as the model in use is a file or a connection URI.
class ModelStoreRouter final : public Backend {
  public:
    // Like the other forwarders, this passes arguments and result through untouched, so a false
    // from the chosen store reaches the caller as it is.
    bool getAllRecipeData(long stepID, long itemID, const CString& selector,
                          Array<CDataExchangeTextRecipe>& rows) override {
        return target().getAllRecipeData(stepID, itemID, selector, rows);
    }
    bool getDescription(long stepID, long itemID, const CString& selector, CString& description,
                        CString& secondText, long& firstNumber, long& secondNumber) override {
        return target().getDescription(stepID, itemID, selector, description, secondText,
                                       firstNumber, secondNumber);
    }
    bool getRecipeSequenceNumber(long stepID, long itemID, const CString& selector,
                                 long& number) override {
        return target().getRecipeSequenceNumber(stepID, itemID, selector, number);
    }
    bool isOperationAvailableOnTextRecipe(long stepID, long operationID, bool& available) override {
        return target().isOperationAvailableOnTextRecipe(stepID, operationID, available);
    }
    bool isUnitProcedureAvailableOnTextRecipe(long stepID, long unitProcedureID,
                                              bool& available) override {
        return target().isUnitProcedureAvailableOnTextRecipe(stepID, unitProcedureID, available);
    }
    bool getIsBreakpoint(long stepID, long itemID, const CString& selector,
                         bool& isBreakpoint) override {
        return target().getIsBreakpoint(stepID, itemID, selector, isBreakpoint);
    }
    // Forwarded rather than inherited: the base version would build the rows from getAllRecipeData
    // and bypass a store's own readStepRows.
    StepSnapshot readStepRows(long stepID) override { return target().readStepRows(stepID); }
    // Answered here without asking the target, so the value stays the same whichever store is in
    // use; the inherited default would be false.
    bool keepsStepRows() const override { return true; }
    bool getAllVariableDataForState(long stateID,
                                    Array<CDataExchangeVariableSignature>& signatures) override {
        return target().getAllVariableDataForState(stateID, signatures);
    }
    bool getAllVariableInitialValuesForState(long stateID,
                                             Array<CDataExchangeVariableValues>& values) override {
        return target().getAllVariableInitialValuesForState(stateID, values);
    }
    bool openScaleInvariantSet(bool previous, long setID) override {
        return target().openScaleInvariantSet(previous, setID);
    }
    bool getScaleInvariantSet(bool previous, long setID, Array<long>& operationIDs) override {
        return target().getScaleInvariantSet(previous, setID, operationIDs);
    }
    bool isScaleInvariant(bool previous, long setID, long operationID) override {
        return target().isScaleInvariant(previous, setID, operationID);
    }
    bool isScaleInvariantSetEmpty(bool previous) override {
        return target().isScaleInvariantSetEmpty(previous);
    }
    bool updateScaleInvariantSet(bool previous, long setID, const Array<long>& operationIDs,
                                 const Array<CString>& names) override {
        return target().updateScaleInvariantSet(previous, setID, operationIDs, names);
    }
    bool getEquipmentName(unsigned long equipmentID, CString& name) override {
        return target().getEquipmentName(equipmentID, name);
    }
    bool getEquipmentID(const CString& tag, unsigned long& equipmentID) override {
        return target().getEquipmentID(tag, equipmentID);
    }
    bool getEqStateName(unsigned long stateID, CString& name) override {
        return target().getEqStateName(stateID, name);
    }

  private:
    // Evaluated anew on every call and never cached, so a switch between file and server takes
    // effect with the next call, even for callers still holding the router's reference. Two calls
    // in a row can therefore reach different stores if the model changes between them.
    static Backend& target() {
        return detail::modelInUseIsServer() ? detail::serverStoreBackend()
                                            : detail::modelStoreBackend();
    }
};

Backend& modelStoreRouter() {
    static ModelStoreRouter* router = new ModelStoreRouter();  // outlives static users
    return *router;
}

}  // namespace

Backend::~Backend() = default;

// Fallback for backends without their own version: the virtual getAllRecipeData runs in the
// derived class and its records are converted. A failed read gives a null snapshot, while a
// successful read without records still goes through fromRecords, so callers must test for null.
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

// The reference is chosen at the time of the call; one kept across installBackend still names the
// earlier backend.
Backend& currentBackend() {
    Backend* installed = installedBackend();
    return installed != nullptr ? *installed : modelStoreRouter();
}

// Returns what was installed before, so a caller can put it back later. With nothing installed,
// installing A returns null, and passing that null back returns A and brings the router into use
// again. Only the raw pointer is stored and nothing is deleted here, so a backend must live as
// long as it is installed.
Backend* installBackend(Backend* backend) {
    Backend* previous = installedBackend();
    installedBackend() = backend;
    return previous;
}

}  // namespace zrdataio
