// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "foundation/BaseExport.h"
#include "mfc/CString.h"

// The records exchanged with the data input/output library. Each is a plain
// value with its fields in constructor order. Both the data library, which
// fills arrays of them, and the shared-classes library, which reads them,
// take every member from the base library below them.

// One row of a step's text recipe.
class CDataExchangeTextRecipe {
public:
    ZRBASE_API CDataExchangeTextRecipe();
    ZRBASE_API CDataExchangeTextRecipe(long id, CString type, long stepID, bool hidden,
                                         long sequenceNumber, CString description,
                                         long firstNumber, long secondNumber, short breakpoint,
                                         CString secondText, CString selector);
    ZRBASE_API CDataExchangeTextRecipe(const CDataExchangeTextRecipe& other);
    ZRBASE_API CDataExchangeTextRecipe& operator=(const CDataExchangeTextRecipe& other);
    ZRBASE_API ~CDataExchangeTextRecipe();

    // ID of what the row names: the operation, the unit procedure, or the
    // parallel block of a "Start Parallel" row.
    ZRBASE_API long getID() const;
    // The row type, such as "Operation" or "Start Parallel".
    ZRBASE_API CString getType() const;
    // True for a row that takes no part in the recipe's structure.
    ZRBASE_API bool isHidden() const;

    ZRBASE_API long getStepID() const;
    ZRBASE_API long getSequenceNumber() const;
    ZRBASE_API CString getDescription() const;
    ZRBASE_API long getFirstNumber() const;
    ZRBASE_API long getSecondNumber() const;
    // The breakpoint mark; 13825 (the low 16 bits of UNDEFINED_LONG) when unset.
    ZRBASE_API short getBreakpoint() const;
    ZRBASE_API CString getSecondText() const;
    ZRBASE_API CString getSelector() const;

private:
    long m_id;
    CString m_type;
    long m_stepID;
    bool m_hidden;
    long m_sequenceNumber;
    CString m_description;
    long m_firstNumber;
    long m_secondNumber;
    short m_breakpoint;
    CString m_secondText;
    CString m_selector;
};

// The stored initial value of one variable.
class CDataExchangeVariableValues {
public:
    ZRBASE_API CDataExchangeVariableValues();
    ZRBASE_API CDataExchangeVariableValues(long variableID, CString stringValue,
                                             double doubleValue, CString uom, long longValue);
    ZRBASE_API CDataExchangeVariableValues(const CDataExchangeVariableValues& other);
    ZRBASE_API CDataExchangeVariableValues& operator=(const CDataExchangeVariableValues& other);
    ZRBASE_API ~CDataExchangeVariableValues();

    // The variable the value belongs to.
    ZRBASE_API long getVariableID() const;
    // The value of a text variable.
    ZRBASE_API CString getStringValue() const;
    // The value of a numeric variable; UNDEFINED_DOUBLE when none.
    ZRBASE_API double getDoubleValue() const;
    // The unit of measure of a numeric value.
    ZRBASE_API CString getUOM() const;
    // The material or equipment ID of a material or equipment variable.
    ZRBASE_API long getLongValue() const;

private:
    long m_variableID;
    CString m_stringValue;
    double m_doubleValue;
    CString m_uom;
    long m_longValue;
};

// The definition of one variable.
class CDataExchangeVariableSignature {
public:
    ZRBASE_API CDataExchangeVariableSignature();
    ZRBASE_API CDataExchangeVariableSignature(long variableID, CString name,
                                                long validationRule, CString uomBasis,
                                                CString dropDownChoices);
    ZRBASE_API CDataExchangeVariableSignature(const CDataExchangeVariableSignature& other);
    ZRBASE_API CDataExchangeVariableSignature& operator=(
        const CDataExchangeVariableSignature& other);
    ZRBASE_API ~CDataExchangeVariableSignature();

    ZRBASE_API long getVariableID() const;
    ZRBASE_API CString getVariableName() const;
    // The validation rule number, 0 to 10.
    ZRBASE_API long getValidationRule() const;
    ZRBASE_API CString getVariableUOMBasis() const;
    // The choices offered for the variable's value, as one text.
    ZRBASE_API CString getDropDownChoices() const;

private:
    long m_variableID;
    CString m_name;
    long m_validationRule;
    CString m_uomBasis;
    CString m_dropDownChoices;
};
