// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>

#include "dataio/DataExchangeRecords.h"
#include "dataio/DataIOExport.h"
#include "dataio/StepRows.h"
#include "foundation/Array.h"
#include "foundation/ZRExport.h"
#include "mfc/CString.h"

namespace zrdataio {
class Backend;
}

// The interface classes of the data input/output library. Each object talks
// to the backend that is current when it is constructed (the model store, or
// a backend a test installs); it holds no data of its own, so any number of
// objects may be alive at once and their answers come from the stored model,
// never from object state. Every operation answers false when the model
// cannot be read and then leaves its outputs unwritten. The member-wise copy
// assignment is exported by the shared-classes library.

// A step's text recipe. Keys: step ID, item ID, selector; item ID -1 with the
// selector "all" means every row of the step.
class CInterfaceTextRecipe {
  public:
    ZRDATAIO_API CInterfaceTextRecipe();
    ZRDATAIO_API ~CInterfaceTextRecipe();
    CInterfaceTextRecipe(const CInterfaceTextRecipe&) = default;
    ZRSHARED_API CInterfaceTextRecipe& operator=(const CInterfaceTextRecipe& other);

    // Appends the selected rows to `rows`, in text recipe order, hidden rows
    // included and marked.
    ZRDATAIO_API bool getAllRecipeData(long stepID, long itemID, CString selector,
                                       Array<CDataExchangeTextRecipe>& rows);
    ZRDATAIO_API bool getDescription(long stepID, long itemID, CString selector,
                                     CString& description, CString& secondText, long& firstNumber,
                                     long& secondNumber);
    ZRDATAIO_API bool getRecipeSequenceNumber(long stepID, long itemID, CString selector,
                                              long& number);
    ZRDATAIO_API bool isOperationAvailableOnTextRecipe(long stepID, long operationID,
                                                       bool& available);
    ZRDATAIO_API bool isUnitProcedureAvailableOnTextRecipe(long stepID, long unitProcedureID,
                                                           bool& available);
    ZRDATAIO_API bool getIsBreakpoint(long stepID, long itemID, CString selector,
                                      bool& isBreakpoint);

    // Every row of the step as one read shared by pointer; false (and null)
    // when they cannot be read: see Backend::readStepRows.
    ZRDATAIO_API bool readStepRows(long stepID, zrdataio::StepSnapshot& rows);
    // Whether the data library hands back the same read while the step is
    // unchanged: see Backend::keepsStepRows.
    ZRDATAIO_API bool keepsStepRows() const;

  private:
    zrdataio::Backend* m_pBackend;
};

// Variable definitions and initial values per state.
class CInterfaceVariableData {
  public:
    ZRDATAIO_API CInterfaceVariableData();
    ZRDATAIO_API ~CInterfaceVariableData();
    CInterfaceVariableData(const CInterfaceVariableData&) = default;
    ZRSHARED_API CInterfaceVariableData& operator=(const CInterfaceVariableData& other);

    // One signature per variable of the state, in stored order.
    ZRDATAIO_API bool getAllVariableDataForState(long stateID,
                                                 Array<CDataExchangeVariableSignature>& signatures);
    // The initial values of the state, each naming its variable.
    ZRDATAIO_API bool getAllVariableInitialValuesForState(
        long stateID, Array<CDataExchangeVariableValues>& values);

  private:
    zrdataio::Backend* m_pBackend;
};

// The current sets of scale-invariant operations.
class CInterfaceScaleInvariantOperation {
  public:
    ZRDATAIO_API CInterfaceScaleInvariantOperation();
    ZRDATAIO_API ~CInterfaceScaleInvariantOperation();
    CInterfaceScaleInvariantOperation(const CInterfaceScaleInvariantOperation&) = default;
    ZRSHARED_API CInterfaceScaleInvariantOperation& operator=(
        const CInterfaceScaleInvariantOperation& other);

    ZRDATAIO_API bool openScaleInvariantOperationSet(long setID);
    ZRDATAIO_API bool getScaleInvariantOperationSet(long setID, Array<long>& operationIDs);
    ZRDATAIO_API bool IsScaleInvariant(long setID, long operationID);
    ZRDATAIO_API bool isEmpty();
    ZRDATAIO_API bool updateScaleInvariantOperationSet(long setID, Array<long> operationIDs,
                                                       Array<CString> names);

  private:
    zrdataio::Backend* m_pBackend;
};

// The previous sets of scale-invariant operations.
class CInterfacePrevScaleInvariantOperation {
  public:
    ZRDATAIO_API CInterfacePrevScaleInvariantOperation();
    ZRDATAIO_API ~CInterfacePrevScaleInvariantOperation();
    CInterfacePrevScaleInvariantOperation(const CInterfacePrevScaleInvariantOperation&) = default;
    ZRSHARED_API CInterfacePrevScaleInvariantOperation& operator=(
        const CInterfacePrevScaleInvariantOperation& other);

    ZRDATAIO_API bool openPrevScaleInvariantOperationSet(long setID);
    ZRDATAIO_API bool getPrevScaleInvariantOperationSet(long setID, Array<long>& operationIDs);
    ZRDATAIO_API bool IsPrevScaleInvariant(long setID, long operationID);
    ZRDATAIO_API bool isEmpty();
    ZRDATAIO_API bool updatePrevScaleInvariantOperationSet(long setID, Array<long> operationIDs,
                                                           Array<CString> names);

  private:
    zrdataio::Backend* m_pBackend;
};

// Equipment tags.
class CInterfaceEquipmentData {
  public:
    ZRDATAIO_API CInterfaceEquipmentData();
    ZRDATAIO_API ~CInterfaceEquipmentData();
    CInterfaceEquipmentData(const CInterfaceEquipmentData&) = default;
    ZRSHARED_API CInterfaceEquipmentData& operator=(const CInterfaceEquipmentData& other);

    // True with the tag of the equipment in `name`.
    ZRDATAIO_API bool getEquipmentName(unsigned long equipmentID, CString& name);
    // Writes the ID of the equipment with that tag; leaves it unwritten when
    // no equipment has the tag.
    ZRDATAIO_API bool getEquipmentID(CString tag, unsigned long& equipmentID);

  private:
    zrdataio::Backend* m_pBackend;
};

// Equipment state names.
class CInterfaceEqStatesData {
  public:
    ZRDATAIO_API CInterfaceEqStatesData();
    ZRDATAIO_API ~CInterfaceEqStatesData();
    CInterfaceEqStatesData(const CInterfaceEqStatesData&) = default;
    ZRSHARED_API CInterfaceEqStatesData& operator=(const CInterfaceEqStatesData& other);

    // True with the name of the equipment state in `name`.
    ZRDATAIO_API bool getEqStateName(unsigned long stateID, CString& name);

  private:
    zrdataio::Backend* m_pBackend;
};
