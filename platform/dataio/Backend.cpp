#include "dataio/Backend.h"

namespace zrdataio {

namespace {

// Answers every question with false and writes nothing: the data library
// with no model to read.
class NoModelBackend final : public Backend {
public:
    bool getAllRecipeData(long, long, const CString&, Array<CDataExchangeTextRecipe>&) override {
        return false;
    }
    bool getDescription(long, long, const CString&, CString&, CString&, long&, long&) override {
        return false;
    }
    bool getRecipeSequenceNumber(long, long, const CString&, long&) override { return false; }
    bool isOperationAvailableOnTextRecipe(long, long, bool&) override { return false; }
    bool isUnitProcedureAvailableOnTextRecipe(long, long, bool&) override { return false; }
    bool getIsBreakpoint(long, long, const CString&, bool&) override { return false; }
    bool getAllVariableDataForState(long, Array<CDataExchangeVariableSignature>&) override {
        return false;
    }
    bool getAllVariableInitialValuesForState(long, Array<CDataExchangeVariableValues>&) override {
        return false;
    }
    bool openScaleInvariantSet(bool, long) override { return false; }
    bool getScaleInvariantSet(bool, long, Array<long>&) override { return false; }
    bool isScaleInvariant(bool, long, long) override { return false; }
    bool isScaleInvariantSetEmpty(bool) override { return false; }
    bool updateScaleInvariantSet(bool, long, const Array<long>&, const Array<CString>&) override {
        return false;
    }
    bool getEquipmentName(unsigned long, CString&) override { return false; }
    bool getEquipmentID(const CString&, unsigned long&) override { return false; }
    bool getEqStateName(unsigned long, CString&) override { return false; }
};

Backend& defaultBackend() {
    static NoModelBackend backend;
    return backend;
}

Backend*& installedBackend() {
    static Backend* backend = nullptr;
    return backend;
}

}  // namespace

Backend::~Backend() = default;

Backend& currentBackend() {
    Backend* installed = installedBackend();
    return installed != nullptr ? *installed : defaultBackend();
}

Backend* installBackend(Backend* backend) {
    Backend* previous = installedBackend();
    installedBackend() = backend;
    return previous;
}

}  // namespace zrdataio
