// SPDX-License-Identifier: Apache-2.0
#include "foundation/DataExchangeRecords.h"

#include "foundation/UndefinedValues.h"

#include <utility>

namespace {
// The low 16 bits of UNDEFINED_LONG: the "no value" of a short field.
constexpr short kUndefinedShort = 13825;
}  // namespace

// The strings arrive by value and are moved into the members, so a temporary passed in needs no
// second copy. Several neighbouring parameters are of type long, and the compiler accepts them in
// a wrong order, so check call sites by position.
CDataExchangeTextRecipe::CDataExchangeTextRecipe(long id, CString type, long stepID, bool hidden,
                                                 long sequenceNumber, CString description,
                                                 long firstNumber, long secondNumber,
                                                 short breakpoint, CString secondText,
                                                 CString selector)
    : m_id(id),
      m_type(std::move(type)),
      m_stepID(stepID),
      m_hidden(hidden),
      m_sequenceNumber(sequenceNumber),
      m_description(std::move(description)),
      m_firstNumber(firstNumber),
      m_secondNumber(secondNumber),
      m_breakpoint(breakpoint),
      m_secondText(std::move(secondText)),
      m_selector(std::move(selector)) {}

// Defaulted here rather than in the class, so that the exported symbol lives in this library.
CDataExchangeTextRecipe::~CDataExchangeTextRecipe() = default;

long CDataExchangeTextRecipe::getID() const { return m_id; }
CString CDataExchangeTextRecipe::getType() const { return m_type; }
bool CDataExchangeTextRecipe::isHidden() const { return m_hidden; }
long CDataExchangeTextRecipe::getStepID() const { return m_stepID; }
long CDataExchangeTextRecipe::getSequenceNumber() const { return m_sequenceNumber; }
CString CDataExchangeTextRecipe::getDescription() const { return m_description; }
long CDataExchangeTextRecipe::getFirstNumber() const { return m_firstNumber; }
long CDataExchangeTextRecipe::getSecondNumber() const { return m_secondNumber; }
// An unset mark widens to 13825 as a long, so comparing the result with UNDEFINED_LONG
// (-999999999) never matches.
short CDataExchangeTextRecipe::getBreakpoint() const { return m_breakpoint; }
CString CDataExchangeTextRecipe::getSecondText() const { return m_secondText; }
CString CDataExchangeTextRecipe::getSelector() const { return m_selector; }

// Stores all three kinds of value as given; nothing here checks which one fits the variable.
CDataExchangeVariableValues::CDataExchangeVariableValues(long variableID, CString stringValue,
                                                         double doubleValue, CString uom,
                                                         long longValue)
    : m_variableID(variableID),
      m_stringValue(std::move(stringValue)),
      m_doubleValue(doubleValue),
      m_uom(std::move(uom)),
      m_longValue(longValue) {}

CDataExchangeVariableValues::~CDataExchangeVariableValues() = default;

long CDataExchangeVariableValues::getVariableID() const { return m_variableID; }
CString CDataExchangeVariableValues::getStringValue() const { return m_stringValue; }
// The placeholder 1e35 is an ordinary finite number, so compare with UNDEFINED_DOUBLE before
// calculating with the result.
double CDataExchangeVariableValues::getDoubleValue() const { return m_doubleValue; }
CString CDataExchangeVariableValues::getUOM() const { return m_uom; }
long CDataExchangeVariableValues::getLongValue() const { return m_longValue; }

// The rule number is stored without a range check.
CDataExchangeVariableSignature::CDataExchangeVariableSignature(long variableID, CString name,
                                                               long validationRule,
                                                               CString uomBasis,
                                                               CString dropDownChoices)
    : m_variableID(variableID),
      m_name(std::move(name)),
      m_validationRule(validationRule),
      m_uomBasis(std::move(uomBasis)),
      m_dropDownChoices(std::move(dropDownChoices)) {}

CDataExchangeVariableSignature::~CDataExchangeVariableSignature() = default;

long CDataExchangeVariableSignature::getVariableID() const { return m_variableID; }
CString CDataExchangeVariableSignature::getVariableName() const { return m_name; }
long CDataExchangeVariableSignature::getValidationRule() const { return m_validationRule; }
CString CDataExchangeVariableSignature::getVariableUOMBasis() const { return m_uomBasis; }
CString CDataExchangeVariableSignature::getDropDownChoices() const { return m_dropDownChoices; }

// The IDs and numbers become -1, not UNDEFINED_LONG; only the breakpoint takes its placeholder
// from that constant. Array needs this constructor, because it fills its unused slots with T().
CDataExchangeTextRecipe::CDataExchangeTextRecipe()
    : CDataExchangeTextRecipe(-1, CString(), -1, false, -1, CString(), -1, -1, kUndefinedShort,
                              CString(), CString()) {}

// A numeric field left out of this list would compile and hold an indeterminate value in the copy.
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

// Declaring the copy operations and the destructor keeps the compiler from generating moves. The
// std::move calls in Array therefore end up here or in the copy constructor when it holds these
// records.
CDataExchangeTextRecipe& CDataExchangeTextRecipe::operator=(const CDataExchangeTextRecipe& other) {
    if (this != &other) {
        m_id = other.m_id;
        m_type = other.m_type;
        m_stepID = other.m_stepID;
        m_hidden = other.m_hidden;
        m_sequenceNumber = other.m_sequenceNumber;
        m_description = other.m_description;
        m_firstNumber = other.m_firstNumber;
        m_secondNumber = other.m_secondNumber;
        m_breakpoint = other.m_breakpoint;
        m_secondText = other.m_secondText;
        m_selector = other.m_selector;
    }
    return *this;
}

// Here -1 stands for no variable and no long value, while the double has its own placeholder.
CDataExchangeVariableValues::CDataExchangeVariableValues()
    : CDataExchangeVariableValues(-1, CString(), UNDEFINED_DOUBLE, CString(), -1) {}

CDataExchangeVariableValues::CDataExchangeVariableValues(const CDataExchangeVariableValues& other)
    : m_variableID(other.m_variableID),
      m_stringValue(other.m_stringValue),
      m_doubleValue(other.m_doubleValue),
      m_uom(other.m_uom),
      m_longValue(other.m_longValue) {}

// Overwrites every field, so placeholders in the source replace real values in the target.
CDataExchangeVariableValues& CDataExchangeVariableValues::operator=(
    const CDataExchangeVariableValues& other) {
    if (this != &other) {
        m_variableID = other.m_variableID;
        m_stringValue = other.m_stringValue;
        m_doubleValue = other.m_doubleValue;
        m_uom = other.m_uom;
        m_longValue = other.m_longValue;
    }
    return *this;
}

// The rule becomes -1, outside the 0 to 10 of real rules, so a default record can be told from one
// with rule 0.
CDataExchangeVariableSignature::CDataExchangeVariableSignature()
    : CDataExchangeVariableSignature(-1, CString(), -1, CString(), CString()) {}

CDataExchangeVariableSignature::CDataExchangeVariableSignature(
    const CDataExchangeVariableSignature& other)
    : m_variableID(other.m_variableID),
      m_name(other.m_name),
      m_validationRule(other.m_validationRule),
      m_uomBasis(other.m_uomBasis),
      m_dropDownChoices(other.m_dropDownChoices) {}

// Assigning a record to itself skips the copying and leaves it as it was.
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
