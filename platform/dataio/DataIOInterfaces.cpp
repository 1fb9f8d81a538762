// SPDX-License-Identifier: Apache-2.0
#include "dataio/DataIOInterfaces.h"

#include "dataio/Backend.h"

using zrdataio::currentBackend;

// The backend's address is taken once, here, and no member function reassigns it, so a later
// installBackend does not redirect an object that already exists. The defaulted copy constructor
// copies this pointer, so a copy talks to the same backend as its source even when another one has
// become current since. The object does not own the backend, and its destructor leaves it alone.
CInterfaceTextRecipe::CInterfaceTextRecipe() : m_pBackend(&currentBackend()) {}
CInterfaceTextRecipe::~CInterfaceTextRecipe() = default;

// A true answer does not promise that a row was added: KeptRowsBackend returns true once the step
// is read, whatever the item ID and selector pick.
bool CInterfaceTextRecipe::getAllRecipeData(long stepID, long itemID, CString selector,
                                            Array<CDataExchangeTextRecipe>& rows) {
    return m_pBackend->getAllRecipeData(stepID, itemID, selector, rows);
}

// Unlike the operations that leave their outputs alone on failure, this one always overwrites
// `rows`, with null when the read fails. A caller that compares the new read with an earlier one
// must therefore hold the earlier pointer in another variable.
bool CInterfaceTextRecipe::readStepRows(long stepID, zrdataio::StepSnapshot& rows) {
    rows = m_pBackend->readStepRows(stepID);
    return static_cast<bool>(rows);
}

// When this is false, two different pointers from readStepRows say nothing about whether the step
// changed.
bool CInterfaceTextRecipe::keepsStepRows() const {
    return m_pBackend->keepsStepRows();
}

// All four outputs come from a single backend call. KeptRowsBackend fills them from one details
// row, and only after finding it, so on false none of them has changed.
bool CInterfaceTextRecipe::getDescription(long stepID, long itemID, CString selector,
                                          CString& description, CString& secondText,
                                          long& firstNumber, long& secondNumber) {
    return m_pBackend->getDescription(stepID, itemID, selector, description, secondText,
                                      firstNumber, secondNumber);
}

// With KeptRowsBackend, false also covers a row that was found but has no sequence number stored.
bool CInterfaceTextRecipe::getRecipeSequenceNumber(long stepID, long itemID, CString selector,
                                                   long& number) {
    return m_pBackend->getRecipeSequenceNumber(stepID, itemID, selector, number);
}

// Two answers come back: the return value tells whether the question could be answered, and
// `available` holds the answer. Test the return value first, since `available` may still be unset
// when it is false.
bool CInterfaceTextRecipe::isOperationAvailableOnTextRecipe(long stepID, long operationID,
                                                            bool& available) {
    return m_pBackend->isOperationAvailableOnTextRecipe(stepID, operationID, available);
}

bool CInterfaceTextRecipe::isUnitProcedureAvailableOnTextRecipe(long stepID, long unitProcedureID,
                                                                bool& available) {
    return m_pBackend->isUnitProcedureAvailableOnTextRecipe(stepID, unitProcedureID, available);
}

// False means that no answer was found, not that the row has no breakpoint; that case is true with
// `isBreakpoint` false.
bool CInterfaceTextRecipe::getIsBreakpoint(long stepID, long itemID, CString selector,
                                           bool& isBreakpoint) {
    return m_pBackend->getIsBreakpoint(stepID, itemID, selector, isBreakpoint);
}

CInterfaceVariableData::CInterfaceVariableData() : m_pBackend(&currentBackend()) {}
CInterfaceVariableData::~CInterfaceVariableData() = default;

bool CInterfaceVariableData::getAllVariableDataForState(
    long stateID, Array<CDataExchangeVariableSignature>& signatures) {
    return m_pBackend->getAllVariableDataForState(stateID, signatures);
}

bool CInterfaceVariableData::getAllVariableInitialValuesForState(
    long stateID, Array<CDataExchangeVariableValues>& values) {
    return m_pBackend->getAllVariableInitialValuesForState(stateID, values);
}

CInterfaceScaleInvariantOperation::CInterfaceScaleInvariantOperation()
    : m_pBackend(&currentBackend()) {}
CInterfaceScaleInvariantOperation::~CInterfaceScaleInvariantOperation() = default;

// The leading false picks the current sets. CInterfacePrevScaleInvariantOperation calls the same
// backend functions with true, so opening set 5 through each class makes the calls (false, 5) and
// (true, 5).
bool CInterfaceScaleInvariantOperation::openScaleInvariantOperationSet(long setID) {
    return m_pBackend->openScaleInvariantSet(false, setID);
}

bool CInterfaceScaleInvariantOperation::getScaleInvariantOperationSet(long setID,
                                                                      Array<long>& operationIDs) {
    return m_pBackend->getScaleInvariantSet(false, setID, operationIDs);
}

bool CInterfaceScaleInvariantOperation::IsScaleInvariant(long setID, long operationID) {
    return m_pBackend->isScaleInvariant(false, setID, operationID);
}

// No set ID is passed, so which set is meant is up to the backend. Any memory of an opened set
// lives there and not in this object.
bool CInterfaceScaleInvariantOperation::isEmpty() {
    return m_pBackend->isScaleInvariantSetEmpty(false);
}

bool CInterfaceScaleInvariantOperation::updateScaleInvariantOperationSet(long setID,
                                                                         Array<long> operationIDs,
                                                                         Array<CString> names) {
    return m_pBackend->updateScaleInvariantSet(false, setID, operationIDs, names);
}

CInterfacePrevScaleInvariantOperation::CInterfacePrevScaleInvariantOperation()
    : m_pBackend(&currentBackend()) {}
CInterfacePrevScaleInvariantOperation::~CInterfacePrevScaleInvariantOperation() = default;

// The leading true picks the previous sets in this class; changing it in one function alone would
// mix the two kinds.
bool CInterfacePrevScaleInvariantOperation::openPrevScaleInvariantOperationSet(long setID) {
    return m_pBackend->openScaleInvariantSet(true, setID);
}

bool CInterfacePrevScaleInvariantOperation::getPrevScaleInvariantOperationSet(
    long setID, Array<long>& operationIDs) {
    return m_pBackend->getScaleInvariantSet(true, setID, operationIDs);
}

bool CInterfacePrevScaleInvariantOperation::IsPrevScaleInvariant(long setID, long operationID) {
    return m_pBackend->isScaleInvariant(true, setID, operationID);
}

bool CInterfacePrevScaleInvariantOperation::isEmpty() {
    return m_pBackend->isScaleInvariantSetEmpty(true);
}

bool CInterfacePrevScaleInvariantOperation::updatePrevScaleInvariantOperationSet(
    long setID, Array<long> operationIDs, Array<CString> names) {
    return m_pBackend->updateScaleInvariantSet(true, setID, operationIDs, names);
}

CInterfaceEquipmentData::CInterfaceEquipmentData() : m_pBackend(&currentBackend()) {}
CInterfaceEquipmentData::~CInterfaceEquipmentData() = default;

bool CInterfaceEquipmentData::getEquipmentName(unsigned long equipmentID, CString& name) {
    return m_pBackend->getEquipmentName(equipmentID, name);
}

// A caller that must notice an unknown tag should start `equipmentID` at a value it can recognise,
// because the output then stays as it was.
bool CInterfaceEquipmentData::getEquipmentID(CString tag, unsigned long& equipmentID) {
    return m_pBackend->getEquipmentID(tag, equipmentID);
}

CInterfaceEqStatesData::CInterfaceEqStatesData() : m_pBackend(&currentBackend()) {}
CInterfaceEqStatesData::~CInterfaceEqStatesData() = default;

bool CInterfaceEqStatesData::getEqStateName(unsigned long stateID, CString& name) {
    return m_pBackend->getEqStateName(stateID, name);
}
