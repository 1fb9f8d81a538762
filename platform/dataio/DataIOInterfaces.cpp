// Placeholder until the model store lands: every read answers false and
// leaves its outputs unwritten, as with no model named.
#include "dataio/DataIOInterfaces.h"

CInterfaceTextRecipe::CInterfaceTextRecipe() : m_pBackend(nullptr) {}
CInterfaceTextRecipe::~CInterfaceTextRecipe() = default;
bool CInterfaceTextRecipe::getAllRecipeData(long, long, CString, Array<CDataExchangeTextRecipe>&) {
    return false;
}
bool CInterfaceTextRecipe::getDescription(long, long, CString, CString&, CString&, long&, long&) {
    return false;
}
bool CInterfaceTextRecipe::getRecipeSequenceNumber(long, long, CString, long&) { return false; }
bool CInterfaceTextRecipe::isOperationAvailableOnTextRecipe(long, long, bool&) { return false; }
bool CInterfaceTextRecipe::isUnitProcedureAvailableOnTextRecipe(long, long, bool&) {
    return false;
}
bool CInterfaceTextRecipe::getIsBreakpoint(long, long, CString, bool&) { return false; }

CInterfaceVariableData::CInterfaceVariableData() : m_pBackend(nullptr) {}
CInterfaceVariableData::~CInterfaceVariableData() = default;
bool CInterfaceVariableData::getAllVariableDataForState(long,
                                                        Array<CDataExchangeVariableSignature>&) {
    return false;
}
bool CInterfaceVariableData::getAllVariableInitialValuesForState(
    long, Array<CDataExchangeVariableValues>&) {
    return false;
}

CInterfaceScaleInvariantOperation::CInterfaceScaleInvariantOperation() : m_pBackend(nullptr) {}
CInterfaceScaleInvariantOperation::~CInterfaceScaleInvariantOperation() = default;
bool CInterfaceScaleInvariantOperation::openScaleInvariantOperationSet(long) { return false; }
bool CInterfaceScaleInvariantOperation::getScaleInvariantOperationSet(long, Array<long>&) {
    return false;
}
bool CInterfaceScaleInvariantOperation::IsScaleInvariant(long, long) { return false; }
bool CInterfaceScaleInvariantOperation::isEmpty() { return false; }
bool CInterfaceScaleInvariantOperation::updateScaleInvariantOperationSet(long, Array<long>,
                                                                         Array<CString>) {
    return false;
}

CInterfacePrevScaleInvariantOperation::CInterfacePrevScaleInvariantOperation()
    : m_pBackend(nullptr) {}
CInterfacePrevScaleInvariantOperation::~CInterfacePrevScaleInvariantOperation() = default;
bool CInterfacePrevScaleInvariantOperation::openPrevScaleInvariantOperationSet(long) {
    return false;
}
bool CInterfacePrevScaleInvariantOperation::getPrevScaleInvariantOperationSet(long, Array<long>&) {
    return false;
}
bool CInterfacePrevScaleInvariantOperation::IsPrevScaleInvariant(long, long) { return false; }
bool CInterfacePrevScaleInvariantOperation::isEmpty() { return false; }
bool CInterfacePrevScaleInvariantOperation::updatePrevScaleInvariantOperationSet(
    long, Array<long>, Array<CString>) {
    return false;
}

CInterfaceEquipmentData::CInterfaceEquipmentData() : m_pBackend(nullptr) {}
CInterfaceEquipmentData::~CInterfaceEquipmentData() = default;
bool CInterfaceEquipmentData::getEquipmentName(unsigned long, CString&) { return false; }
bool CInterfaceEquipmentData::getEquipmentID(CString, unsigned long&) { return false; }

CInterfaceEqStatesData::CInterfaceEqStatesData() : m_pBackend(nullptr) {}
CInterfaceEqStatesData::~CInterfaceEqStatesData() = default;
bool CInterfaceEqStatesData::getEqStateName(unsigned long, CString&) { return false; }
