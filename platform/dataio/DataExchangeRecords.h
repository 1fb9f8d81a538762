#pragma once

#include "foundation/ZRExport.h"
#include "dataio/DataIOExport.h"
#include "mfc/CString.h"

// The records exchanged with the data input/output library. Each is a plain
// value with its fields in constructor order. The full constructor, the
// destructor and the readers come with the data library; default
// construction, copy construction and copy assignment are exported by the
// shared-classes library, which is always loaded alongside it.

// One row of a step's text recipe.
class CDataExchangeTextRecipe {
public:
    ZRSHARED_API CDataExchangeTextRecipe();
    ZRDATAIO_API CDataExchangeTextRecipe(long id, CString type, long stepID, bool hidden,
                                         long sequenceNumber, CString description,
                                         long firstNumber, long secondNumber, short breakpoint,
                                         CString secondText, CString selector);
    ZRSHARED_API CDataExchangeTextRecipe(const CDataExchangeTextRecipe& other);
    ZRSHARED_API CDataExchangeTextRecipe& operator=(const CDataExchangeTextRecipe& other);
    ZRDATAIO_API ~CDataExchangeTextRecipe();

    // ID of what the row names: the operation, the unit procedure, or the
    // parallel block of a "Start Parallel" row.
    ZRDATAIO_API long getID() const;
    // The row type, such as "Operation" or "Start Parallel".
    ZRDATAIO_API CString getType() const;
    // True for a row that takes no part in the recipe's structure.
    ZRDATAIO_API bool isHidden() const;

    ZRDATAIO_API long getStepID() const;
    ZRDATAIO_API long getSequenceNumber() const;
    ZRDATAIO_API CString getDescription() const;
    ZRDATAIO_API long getFirstNumber() const;
    ZRDATAIO_API long getSecondNumber() const;
    // The breakpoint mark; 13825 (the low 16 bits of UNDEFINED_LONG) when unset.
    ZRDATAIO_API short getBreakpoint() const;
    ZRDATAIO_API CString getSecondText() const;
    ZRDATAIO_API CString getSelector() const;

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
    ZRSHARED_API CDataExchangeVariableValues();
    ZRDATAIO_API CDataExchangeVariableValues(long variableID, CString stringValue,
                                             double doubleValue, CString uom, long longValue);
    ZRSHARED_API CDataExchangeVariableValues(const CDataExchangeVariableValues& other);
    ZRSHARED_API CDataExchangeVariableValues& operator=(const CDataExchangeVariableValues& other);
    ZRDATAIO_API ~CDataExchangeVariableValues();

    // The variable the value belongs to.
    ZRDATAIO_API long getVariableID() const;
    // The value of a text variable.
    ZRDATAIO_API CString getStringValue() const;
    // The value of a numeric variable; UNDEFINED_DOUBLE when none.
    ZRDATAIO_API double getDoubleValue() const;
    // The unit of measure of a numeric value.
    ZRDATAIO_API CString getUOM() const;
    // The material or equipment ID of a material or equipment variable.
    ZRDATAIO_API long getLongValue() const;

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
    ZRSHARED_API CDataExchangeVariableSignature();
    ZRDATAIO_API CDataExchangeVariableSignature(long variableID, CString name,
                                                long validationRule, CString uomBasis,
                                                CString dropDownChoices);
    ZRSHARED_API CDataExchangeVariableSignature(const CDataExchangeVariableSignature& other);
    ZRSHARED_API CDataExchangeVariableSignature& operator=(
        const CDataExchangeVariableSignature& other);
    ZRDATAIO_API ~CDataExchangeVariableSignature();

    ZRDATAIO_API long getVariableID() const;
    ZRDATAIO_API CString getVariableName() const;
    // The validation rule number, 0 to 10.
    ZRDATAIO_API long getValidationRule() const;
    ZRDATAIO_API CString getVariableUOMBasis() const;
    // The choices offered for the variable's value, as one text.
    ZRDATAIO_API CString getDropDownChoices() const;

private:
    long m_variableID;
    CString m_name;
    long m_validationRule;
    CString m_uomBasis;
    CString m_dropDownChoices;
};
