// Default construction and copying of the exchange records, which this
// library exports for itself and for the data library.
#include "dataio/DataExchangeRecords.h"
#include "foundation/UndefinedValues.h"

namespace {
// The low 16 bits of UNDEFINED_LONG: the "no value" of a short field.
constexpr short kUndefinedShort = 13825;
}  // namespace

// Gives three exchange records their default state and their copying. Each default constructor
// delegates to the class's full constructor and hands it markers for "no value": -1, an empty
// string or an undefined constant. Copy construction and assignment name the same members one by
// one, so a member added to a record must be entered in both, or copies made one way will lack it.
CDataExchangeTextRecipe::CDataExchangeTextRecipe()
    : CDataExchangeTextRecipe(-1, CString(), -1, false, -1, CString(), -1, -1, kUndefinedShort,
                              CString(), CString()) {}

// Members are initialised in the order in which the class declares them, whatever the order of
// this list. Each one reads only `other`, so that order cannot change the result.
CDataExchangeTextRecipe::CDataExchangeTextRecipe(const CDataExchangeTextRecipe& other)
    : m_id(other.m_id),
      m_type(other.m_type),
      m_stepID(other.m_stepID),
      m_hidden(other.m_hidden),
      m_sequenceNumber(other.m_sequenceNumber),
      m_description(other.m_description),
      m_firstNumber(other.m_firstNumber),
      m_secondNumber(other.m_secondNumber),
      m_breakpoint(other.m_breakpoint),
      m_secondText(other.m_secondText),
      m_selector(other.m_selector) {}

CDataExchangeTextRecipe& CDataExchangeTextRecipe::operator=(const CDataExchangeTextRecipe& other) {
    // Assigning a record to itself skips the copying and leaves it as it is.
    if (this != &other) {
        m_id = other.m_id;
        m_type = other.m_type;
        m_stepID = other.m_stepID;
        m_hidden = other.m_hidden;
        m_sequenceNumber = other.m_sequenceNumber;
        m_description = other.m_description;
        m_firstNumber = other.m_firstNumber;
        m_secondNumber = other.m_secondNumber;
        // Copied without a test for the undefined marker: a record that holds 13825 here passes
        // 13825 on, so "no value" survives the copy.
        m_breakpoint = other.m_breakpoint;
        m_secondText = other.m_secondText;
        m_selector = other.m_selector;
    }
    return *this;
}

// The third argument has a marker of its own, UNDEFINED_DOUBLE, while the whole numbers use -1.
// Code that looks for an unset value must compare with the marker of that field, not with 0.
CDataExchangeVariableValues::CDataExchangeVariableValues()
    : CDataExchangeVariableValues(-1, CString(), UNDEFINED_DOUBLE, CString(), -1) {}

CDataExchangeVariableValues::CDataExchangeVariableValues(const CDataExchangeVariableValues& other)
    : m_variableID(other.m_variableID),
      m_stringValue(other.m_stringValue),
      m_doubleValue(other.m_doubleValue),
      m_uom(other.m_uom),
      m_longValue(other.m_longValue) {}

CDataExchangeVariableValues& CDataExchangeVariableValues::operator=(
    const CDataExchangeVariableValues& other) {
    if (this != &other) {
        m_variableID = other.m_variableID;
        m_stringValue = other.m_stringValue;
        m_doubleValue = other.m_doubleValue;
        m_uom = other.m_uom;
        m_longValue = other.m_longValue;
    }
    // Returns the target itself, so assignments can be chained as in a = b = c.
    return *this;
}

CDataExchangeVariableSignature::CDataExchangeVariableSignature()
    : CDataExchangeVariableSignature(-1, CString(), -1, CString(), CString()) {}

CDataExchangeVariableSignature::CDataExchangeVariableSignature(
    const CDataExchangeVariableSignature& other)
    : m_variableID(other.m_variableID),
      m_name(other.m_name),
      m_validationRule(other.m_validationRule),
      m_uomBasis(other.m_uomBasis),
      m_dropDownChoices(other.m_dropDownChoices) {}

// Replaces every member that the copy constructor above copies, so nothing of the target's former
// signature remains among them.
CDataExchangeVariableSignature& CDataExchangeVariableSignature::operator=(
    const CDataExchangeVariableSignature& other) {
    if (this != &other) {
        m_variableID = other.m_variableID;
        m_name = other.m_name;
        m_validationRule = other.m_validationRule;
        m_uomBasis = other.m_uomBasis;
        m_dropDownChoices = other.m_dropDownChoices;
    }
    return *this;
}
