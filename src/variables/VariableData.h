// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "dataio/DataExchangeRecords.h"
#include "foundation/ZRExport.h"
#include "mfc/CString.h"

// One variable of an operation: its definition (ID, name, validation rule,
// unit-of-measure basis, drop-down choices, a user-defined flag) and its
// current value.
//
// The validation rule decides the kind of value the variable holds, its type:
//   0 free text               (rules 0, 1 and every number outside 2 to 10)
//   1 number with a unit      (rules 2, 3, 4, 10)
//   2 number without a unit   (rules 5, 6, 7)
//   3 material, held as an ID (rule 8)
//   4 equipment, held as an ID (rule 9)
//
// The four value members form one value slot: only the members of the
// variable's type carry a value, and every change of value clears all four
// first, so nothing of an earlier value survives. No value is the empty text,
// UNDEFINED_DOUBLE, the empty unit and the ID -1.
class ZRSHARED_API CVariableData {
  public:
    // No ID (-1), no name, rule 1 (free text), user-defined, no value.
    CVariableData();
    // A variable with that ID, name and rule, its type derived from the rule;
    // user-defined and without value.
    CVariableData(long variableID, CString variableName, int validationRule);
    // Copies every member.
    CVariableData(const CVariableData& other);
    // Copies every member; assigning a variable to itself changes nothing.
    const CVariableData& operator=(const CVariableData& other);
    ~CVariableData();

    long getVariableID() const;
    void setVariableID(long variableID);
    CString getVariableName() const;
    int getValidationRule() const;
    // The type code 0 to 4, always the one the validation rule gives.
    int getVariableType() const;
    // A flag kept for callers; nothing in this library acts on it.
    bool isUserDefined() const;
    void setIsUserDefined(bool isUserDefined);
    // The unit-of-measure basis of the signature, stored and handed back as is.
    CString getUOMBasis() const;
    void setUOMBasis(CString uomBasis);
    // The drop-down choices of the signature as one text, stored and handed
    // back as is.
    CString getDropDownList() const;
    void setDropDownList(CString dropDownList);

    // The value members as they are, whatever the type.
    CString getStringValue() const;
    double getDoubleValue() const;
    CString getUOM() const;
    long getLongValue() const;

    // The type code that a validation rule gives (see the table above).
    static int determineTypeFromValidationRule(int validationRule);

    // Clears the value slot; the definition stays.
    void resetData();
    // Takes the value of a stored record, by this variable's type. The
    // record's variable ID is not looked at: the caller has matched it.
    void setVariableValues(const CDataExchangeVariableValues& values);
    // Stores what a user typed, without validating it (callers validate first
    // with isValidDataForThisVariable). Numbers are parsed: text that is not a
    // number keeps what the parse produced and the empty text means no value.
    // Material and equipment values are looked up by tag; a tag that matches
    // nothing leaves the variable without value.
    void saveVariableData(CString valueText, CString unitText);
    // Clears the value and, for a material or equipment variable, stores the
    // ID unless it is -1 (all bits set).
    void saveMaterialOrEquipmentData(unsigned long id);
    // True when the variable holds a complete value of its type: a number
    // with a unit needs both.
    bool containsData() const;
    // The value and unit texts to show: numbers at 8 significant digits,
    // materials and equipment by tag. True when the value is numeric.
    bool getVariableDisplayData(CString& valueText, CString& unitText) const;
    // True for the types number with unit and number without unit.
    bool valueIsANumber() const;
    // Checks user input against the rule without storing it. True when the
    // input is acceptable; otherwise false with the message for the user. An
    // entry whose value and unit are both empty is always acceptable.
    bool isValidDataForThisVariable(CString valueText, CString unitText, CString& message) const;

  private:
    void initData();
    // Clears the value slot, then stores the members that the type uses.
    void assignValues(CString stringValue, double doubleValue, CString uom, long longValue);

    CString m_variableName;
    long m_variableID;
    int m_validationRule;
    int m_variableType;
    bool m_isUserDefined;
    CString m_stringValue;
    double m_doubleValue;
    CString m_UOM;
    long m_longValue;
    CString m_UOMBasis;
    CString m_dropDownList;
};
