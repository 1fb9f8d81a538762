// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "dataio/DataExchangeRecords.h"
#include "dataio/DataIOInterfaces.h"
#include "foundation/Array.h"
#include "foundation/ZRExport.h"
#include "mfc/CString.h"
#include "variables/VariableData.h"

// The variables that the data library defines for one state, held as
// CVariableData objects that the manager owns and addressed by variable ID.
//
// Lookup scans the variables in the order the data library returned their
// signatures and takes the first whose ID matches; duplicate IDs are held
// and counted but only the first is reachable, and the ID -1 matches
// nothing. For an ID it does not hold every member gives the answer of a new
// CVariableData: empty name, rule 1, type 0, empty basis and drop-down list,
// user-defined, not a number, empty display texts.
//
// The manager reads the data library through an access object of its own,
// made at first need and never shared with a copy.
class ZRSHARED_API CVariableMgr {
  public:
    // No variables and no access object yet.
    CVariableMgr();
    // A separate copy of each of the other manager's variables, in the same
    // order; no access object.
    CVariableMgr(const CVariableMgr& other);
    // Assigning a manager to itself changes nothing. Otherwise the access
    // object and the own variables are deleted, then the other manager's
    // variables are copied in order.
    const CVariableMgr& operator=(const CVariableMgr& other);
    ~CVariableMgr();

    // True when both hold the same number of entries and each position holds
    // the very same CVariableData object: a copy equals its source only when
    // both are empty.
    bool operator==(const CVariableMgr& other) const;
    bool operator!=(const CVariableMgr& other) const;

    // Replaces the held variables by the definitions of the state, without
    // values. The old variables are deleted first, also when the call fails:
    // false for the state ID -1 or when the data library answers false, and
    // the manager then holds no variables.
    bool readSignatureFromDBUsingStateID(long stateID);
    // Clears every held value, then gives the held variables the initial
    // values stored for the state; never adds or removes variables. False for
    // the state ID -1 or when the data library answers false, and every value
    // then stays cleared.
    bool initializeVariableValuesUsingStateID(long stateID);
    // Gives the variable with the record's ID the record's value; false when
    // no such variable is held.
    bool setVariableData(const CDataExchangeVariableValues& values);
    // Applies each record in order; records for IDs not held are skipped.
    void setVariableData(Array<CDataExchangeVariableValues>& values);
    void setVariableData(Array<CDataExchangeVariableValues*>& values);

    int getNumberOfVariablesManaged() const;
    // The IDs of all entries in list order, duplicates and -1 included.
    Array<long> getIDsOfVariablesManaged() const;

    // The held variable, owned by the manager and valid until the manager
    // deletes its variables (reload, assignment, destruction); null when the
    // ID is not held.
    CVariableData* getVariableData(long variableID) const;
    // The held variable at list position `index` (0 for the first, in the
    // order of getIDsOfVariablesManaged), whatever its ID, so that a caller
    // reaches each of several variables that share an ID; null when the index
    // is outside 0 to getNumberOfVariablesManaged() - 1. Valid as long as the
    // pointer from getVariableData.
    const CVariableData* getVariableDataAt(int index) const;
    CString getVariableName(long variableID) const;
    long getValidationRule(long variableID) const;
    int getVariableType(long variableID) const;
    CString getUOMBasis(long variableID) const;
    CString getDropDownList(long variableID) const;
    bool isUserDefined(long variableID) const;
    bool valueIsANumber(long variableID) const;
    // Whether the variable holds a complete value. For the ID -1: whether any
    // held variable does.
    bool variableDataIsSpecified(long variableID) const;
    // True when the ID is held, with the variable's display texts; false with
    // both texts emptied otherwise. The flag has no effect; whether the value
    // is numeric comes from valueIsANumber.
    bool getVariableDisplayData(long variableID, CString& valueText, CString& unitText,
                                bool flag) const;
    // The variable's verdict and message on user input; for an ID not held,
    // false with "Variable with ID: <ID> was not found!".
    bool isValidDataForThisVariable(long variableID, CString valueText, CString unitText,
                                    CString& message) const;
    // Stores user input in the variable; false, changing nothing, when the ID
    // is not held.
    bool saveVariableData(long variableID, CString valueText, CString unitText);
    bool saveMaterialOrEquipmentData(long variableID, unsigned long id);

  private:
    // Index of the first variable with the ID; -1 when none or the ID is -1.
    int findLocation(long variableID) const;
    void resetVariableData();
    // Deletes every held variable and empties the list.
    void cleanupVariablesArray();

    Array<CVariableData*> m_variables;
    CInterfaceVariableData* m_pVariableDataInterface;
};
