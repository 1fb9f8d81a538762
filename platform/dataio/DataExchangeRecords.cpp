/*
 * Carries recipe rows, variable values and variable signatures as plain records that are filled
 * once by their constructor and then only read through getters. Nothing is checked, converted or
 * derived on the way: each getter hands back what the constructor was given. Text is returned by
 * value, so a caller that alters the returned string leaves the record as it was.
 */
#include "dataio/DataExchangeRecords.h"

#include <utility>

// Text parameters arrive by value and are moved into the members, which spares a second copy. The
// five long arguments, and likewise the four texts, can be swapped without a compiler error, so
// check the order at each call: the step's ID comes third, after the type, and the sequence number
// precedes the two plain numbers.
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

CDataExchangeTextRecipe::~CDataExchangeTextRecipe() = default;

long CDataExchangeTextRecipe::getID() const { return m_id; }
CString CDataExchangeTextRecipe::getType() const { return m_type; }
bool CDataExchangeTextRecipe::isHidden() const { return m_hidden; }
long CDataExchangeTextRecipe::getStepID() const { return m_stepID; }
long CDataExchangeTextRecipe::getSequenceNumber() const { return m_sequenceNumber; }
CString CDataExchangeTextRecipe::getDescription() const { return m_description; }
long CDataExchangeTextRecipe::getFirstNumber() const { return m_firstNumber; }
long CDataExchangeTextRecipe::getSecondNumber() const { return m_secondNumber; }
// Returned as the stored short, not reduced to true or false, so a caller that needs a yes or no
// has to interpret the number itself.
short CDataExchangeTextRecipe::getBreakpoint() const { return m_breakpoint; }
CString CDataExchangeTextRecipe::getSecondText() const { return m_secondText; }
CString CDataExchangeTextRecipe::getSelector() const { return m_selector; }

// The text, double and long values are stored side by side and none is computed from another. The
// record doesn't say which of them applies to the variable, so that has to be known from
// elsewhere.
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
double CDataExchangeVariableValues::getDoubleValue() const { return m_doubleValue; }
CString CDataExchangeVariableValues::getUOM() const { return m_uom; }
long CDataExchangeVariableValues::getLongValue() const { return m_longValue; }

// The rule is kept as a bare number and the choices as one unsplit text; reading either is left to
// the caller. The last two texts share a type, so swapping them would compile.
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
