// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "dataio/DataExchangeRecords.h"
#include "dataio/DataIOExport.h"
#include "dataio/StepRows.h"
#include "foundation/Array.h"
#include "mfc/CString.h"

namespace zrdataio {

// What stands behind the data library's interface classes. Each interface
// operation forwards to the backend current when its object was constructed,
// with the same arguments; the backend's answer is the operation's answer.
// The model store over SQLite is the default backend; tests may install one
// of their own to script a data library that misbehaves.
class ZRDATAIO_API Backend {
  public:
    virtual ~Backend();

    // Text recipe.
    virtual bool getAllRecipeData(long stepID, long itemID, const CString& selector,
                                  Array<CDataExchangeTextRecipe>& rows) = 0;
    virtual bool getDescription(long stepID, long itemID, const CString& selector,
                                CString& description, CString& secondText, long& firstNumber,
                                long& secondNumber) = 0;
    virtual bool getRecipeSequenceNumber(long stepID, long itemID, const CString& selector,
                                         long& number) = 0;
    virtual bool isOperationAvailableOnTextRecipe(long stepID, long operationID,
                                                  bool& available) = 0;
    virtual bool isUnitProcedureAvailableOnTextRecipe(long stepID, long unitProcedureID,
                                                      bool& available) = 0;
    virtual bool getIsBreakpoint(long stepID, long itemID, const CString& selector,
                                 bool& isBreakpoint) = 0;

    // Every row of the step in text order, as one read shared by pointer:
    // the rows, and the answer, of getAllRecipeData(stepID, -1, "all", ...);
    // null when they cannot be read. A backend that keeps reads hands back
    // the same pointer for as long as it can tell that the step's rows are
    // unchanged, so that a caller holding a read knows it current by
    // comparing pointers. The default makes a new read through
    // getAllRecipeData at every call.
    virtual StepSnapshot readStepRows(long stepID);
    // Whether readStepRows hands back the same read while the step is
    // unchanged; the default makes a new one at every call.
    virtual bool keepsStepRows() const;

    // Variables.
    virtual bool getAllVariableDataForState(long stateID,
                                            Array<CDataExchangeVariableSignature>& signatures) = 0;
    virtual bool getAllVariableInitialValuesForState(
        long stateID, Array<CDataExchangeVariableValues>& values) = 0;

    // Scale-invariant operation sets; `previous` chooses the previous sets
    // over the current ones.
    virtual bool openScaleInvariantSet(bool previous, long setID) = 0;
    virtual bool getScaleInvariantSet(bool previous, long setID, Array<long>& operationIDs) = 0;
    virtual bool isScaleInvariant(bool previous, long setID, long operationID) = 0;
    virtual bool isScaleInvariantSetEmpty(bool previous) = 0;
    virtual bool updateScaleInvariantSet(bool previous, long setID, const Array<long>& operationIDs,
                                         const Array<CString>& names) = 0;

    // Equipment and equipment states.
    virtual bool getEquipmentName(unsigned long equipmentID, CString& name) = 0;
    virtual bool getEquipmentID(const CString& tag, unsigned long& equipmentID) = 0;
    virtual bool getEqStateName(unsigned long stateID, CString& name) = 0;
};

// The backend that newly constructed interface objects talk to.
ZRDATAIO_API Backend& currentBackend();

// Installs a backend for every interface object constructed afterwards and
// returns the one it replaces; null puts the model store back. The caller
// keeps ownership and keeps the backend alive while objects use it.
ZRDATAIO_API Backend* installBackend(Backend* backend);

}  // namespace zrdataio
