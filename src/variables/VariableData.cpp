// SPDX-License-Identifier: Apache-2.0
#include "variables/VariableData.h"

#include "catalogue/TagLookups.h"
#include "foundation/UndefinedValues.h"
#include "variables/NumberFormatting.h"
#include "variables/TemperaturePressureChecks.h"

namespace {

// The type codes that the validation rules give.
enum VariableType {
    // getVariableType hands these numbers to callers as a plain int, so renumbering them changes
    // what callers see.
    kTextType = 0,
    kNumberWithUnitType = 1,
    kNumberType = 2,
    kMaterialType = 3,
    kEquipmentType = 4,
};

// The rule of a new variable: free text.
constexpr int kNewVariableRule = 1;
// No material or equipment.
constexpr long kNoID = -1;
// Significant digits of a displayed number.
constexpr int kDisplayPrecision = 8;

constexpr char kGreaterThanZero[] = "Please enter a number greater than 0!";
constexpr char kGreaterThanOrEqualToZero[] = "Please enter a number greater than or equal to 0!";
constexpr char kBetweenZeroAndOne[] = "Please enter a number greater than 0 and less than 1!";
constexpr char kUnitMissing[] = "Please enter a unit of measure!";

// Always returns false, so a check can set its message and refuse the input in a single return
// statement.
bool reject(CString& message, const char* text) {
    message = text;
    return false;
}

// These are exactly the rules that determineTypeFromValidationRule maps to the two number types.
// Keep both in step: a numeric rule missing here would have any text accepted by
// isValidDataForThisVariable.
bool isNumericRule(int rule) {
    return (rule >= 2 && rule <= 7) || rule == 10;
}

// Rules 2, 3 and 4: the number's own check, then a unit is required. Each
// check is written as its condition for acceptance, so a value that compares
// false with everything (not a number) is rejected.
bool checkNumberWithUnit(int rule, double number, const CString& unitText, CString& message) {
    // The number is judged before the unit, so under rule 2 the input -1 without a unit reports
    // the number, not the missing unit.
    if (rule == 2 && !(number > 0)) {
        return reject(message, kGreaterThanZero);
    }
    if (rule == 3 && !(number >= 0)) {
        return reject(message, kGreaterThanOrEqualToZero);
    }
    // IsValidTemperature writes its own message and already refuses an empty unit, so the unit
    // test below matters only for rules 2 and 3. For example, 25 with "C" passes, while 2000 with
    // "C" lies above 1726.85 and is refused.
    if (rule == 4 && !IsValidTemperature(number, unitText, message)) {
        return false;
    }
    if (unitText.IsEmpty()) {
        return reject(message, kUnitMissing);
    }
    return true;
}

// Rules 5, 6 and 7, which ignore the unit text.
bool checkNumberWithoutUnit(int rule, double number, CString& message) {
    // Both limits are excluded: 0.5 passes, 0 and 1 do not. Rule 6 has no test in this function,
    // so it accepts whatever number was parsed.
    if (rule == 5 && !(number > 0 && number < 1)) {
        return reject(message, kBetweenZeroAndOne);
    }
    if (rule == 7 && !(number > 0)) {
        return reject(message, kGreaterThanZero);
    }
    return true;
}

}  // namespace

CVariableData::CVariableData() {
    initData();
}

CVariableData::CVariableData(long variableID, CString variableName, int validationRule) {
    // Must come first, because it sets the ID, name, rule and type to their defaults and would
    // overwrite the arguments if it ran later.
    initData();
    m_variableID = variableID;
    m_variableName = variableName;
    m_validationRule = validationRule;
    // The type is stored, not worked out on each use, so it has to be set whenever the rule is.
    m_variableType = determineTypeFromValidationRule(validationRule);
}

CVariableData::CVariableData(const CVariableData& other) = default;

// Copies field by field, so a new field must be added here by hand, whereas the defaulted copy
// constructor picks it up by itself.
const CVariableData& CVariableData::operator=(const CVariableData& other) {
    if (this != &other) {
        m_variableName = other.m_variableName;
        m_variableID = other.m_variableID;
        m_validationRule = other.m_validationRule;
        m_variableType = other.m_variableType;
        m_isUserDefined = other.m_isUserDefined;
        m_stringValue = other.m_stringValue;
        m_doubleValue = other.m_doubleValue;
        m_UOM = other.m_UOM;
        m_longValue = other.m_longValue;
        m_UOMBasis = other.m_UOMBasis;
        m_dropDownList = other.m_dropDownList;
    }
    return *this;
}

CVariableData::~CVariableData() = default;

long CVariableData::getVariableID() const {
    return m_variableID;
}
void CVariableData::setVariableID(long variableID) {
    m_variableID = variableID;
}
CString CVariableData::getVariableName() const {
    return m_variableName;
}
int CVariableData::getValidationRule() const {
    return m_validationRule;
}
int CVariableData::getVariableType() const {
    return m_variableType;
}
bool CVariableData::isUserDefined() const {
    return m_isUserDefined;
}
void CVariableData::setIsUserDefined(bool isUserDefined) {
    m_isUserDefined = isUserDefined;
}
CString CVariableData::getUOMBasis() const {
    return m_UOMBasis;
}
void CVariableData::setUOMBasis(CString uomBasis) {
    m_UOMBasis = uomBasis;
}
CString CVariableData::getDropDownList() const {
    return m_dropDownList;
}
void CVariableData::setDropDownList(CString dropDownList) {
    m_dropDownList = dropDownList;
}

CString CVariableData::getStringValue() const {
    return m_stringValue;
}
double CVariableData::getDoubleValue() const {
    return m_doubleValue;
}
CString CVariableData::getUOM() const {
    return m_UOM;
}
long CVariableData::getLongValue() const {
    return m_longValue;
}

// The single place where a rule becomes a type. The switches on `m_variableType` elsewhere depend
// on it to choose which value field is in use.
int CVariableData::determineTypeFromValidationRule(int validationRule) {
    switch (validationRule) {
        case 2:
        case 3:
        case 4:
        case 10:
            return kNumberWithUnitType;
        case 5:
        case 6:
        case 7:
            return kNumberType;
        case 8:
            return kMaterialType;
        case 9:
            return kEquipmentType;
        // Rule 1 lands here, and so does any number without a case, such as 0 or 42; an unknown
        // rule therefore behaves as free text.
        default:
            return kTextType;
    }
}

void CVariableData::initData() {
    m_variableID = kNoID;
    m_variableName.Empty();
    m_validationRule = kNewVariableRule;
    m_variableType = determineTypeFromValidationRule(kNewVariableRule);
    m_UOMBasis.Empty();
    m_dropDownList.Empty();
    m_isUserDefined = true;
    resetData();
}

// Clears only the four value fields to their "no data" marks, the same marks that containsData
// tests for. Identity, rule, type, unit basis and drop-down list stay.
void CVariableData::resetData() {
    m_stringValue.Empty();
    m_doubleValue = UNDEFINED_DOUBLE;
    m_UOM.Empty();
    m_longValue = kNoID;
}

void CVariableData::assignValues(CString stringValue, double doubleValue, CString uom,
                                 long longValue) {
    // Clearing first ensures that fields the type does not use hold their empty marks and not
    // leftovers. The arguments are passed by value, so the reset cannot alter them.
    resetData();
    switch (m_variableType) {
        case kTextType:
            m_stringValue = stringValue;
            break;
        case kNumberWithUnitType:
            m_doubleValue = doubleValue;
            m_UOM = uom;
            break;
        // The unit is dropped for this type: 5 with "kg" stores only 5.
        case kNumberType:
            m_doubleValue = doubleValue;
            break;
        case kMaterialType:
        case kEquipmentType:
            m_longValue = longValue;
            break;
        default:
            break;
    }
}

// Passes on all four values; assignValues keeps those that fit the variable's type.
void CVariableData::setVariableValues(const CDataExchangeVariableValues& values) {
    assignValues(values.getStringValue(), values.getDoubleValue(), values.getUOM(),
                 values.getLongValue());
}

void CVariableData::saveVariableData(CString valueText, CString unitText) {
    resetData();
    // Saving does not validate, so the parse message is thrown away: "12abc" is stored as 12,
    // "abc" as 0 and empty text as UNDEFINED_DOUBLE. Input to be refused has to go through
    // isValidDataForThisVariable beforehand.
    CString ignoredMessage;
    switch (m_variableType) {
        case kTextType:
            m_stringValue = valueText;
            break;
        case kNumberWithUnitType:
            m_doubleValue = convertToDouble(valueText, ignoredMessage);
            m_UOM = unitText;
            break;
        case kNumberType:
            m_doubleValue = convertToDouble(valueText, ignoredMessage);
            break;
        case kMaterialType:
            // The variable keeps the ID, not the tag; getVariableDisplayData looks the tag up
            // again when it is needed.
            m_longValue = GetMaterialIDFromTag(valueText);
            break;
        case kEquipmentType:
            m_longValue = GetEquipmentIDFromTag(valueText);
            break;
        default:
            break;
    }
}

void CVariableData::saveMaterialOrEquipmentData(unsigned long id) {
    // Runs before the type is checked, so calling this on a text or number variable clears its
    // value and stores nothing.
    resetData();
    // The largest unsigned long turns into -1 here, which equals `kNoID`, so an unsigned "no ID"
    // is recognised below and leaves the variable empty.
    const long storedID = static_cast<long>(id);
    const bool holdsID = m_variableType == kMaterialType || m_variableType == kEquipmentType;
    if (holdsID && storedID != kNoID) {
        m_longValue = storedID;
    }
}

bool CVariableData::containsData() const {
    switch (m_variableType) {
        case kTextType:
            return !m_stringValue.IsEmpty();
        case kNumberWithUnitType:
            // Both parts are required: a number without a unit, or a unit without a number, counts
            // as no data.
            return !m_UOM.IsEmpty() && m_doubleValue != UNDEFINED_DOUBLE;
        case kNumberType:
            return m_doubleValue != UNDEFINED_DOUBLE;
        case kMaterialType:
        case kEquipmentType:
            return m_longValue != kNoID;
        default:
            return false;
    }
}

// The result tells whether the value is a number, in agreement with valueIsANumber; it does not
// signal success. Text, material and equipment variables return false even though `valueText` has
// been filled.
bool CVariableData::getVariableDisplayData(CString& valueText, CString& unitText) const {
    valueText.Empty();
    unitText.Empty();
    switch (m_variableType) {
        case kTextType:
            valueText = m_stringValue;
            return false;
        case kNumberWithUnitType:
            // At eight significant digits 1234.56789 shows as 1234.5679, a whole 25 shows as 25,
            // and an undefined value gives empty text.
            valueText = convertToGString(m_doubleValue, kDisplayPrecision);
            unitText = m_UOM;
            return true;
        case kNumberType:
            valueText = convertToGString(m_doubleValue, kDisplayPrecision);
            return true;
        case kMaterialType:
            GetMaterialTag(m_longValue, valueText);
            return false;
        case kEquipmentType:
            GetEquipmentTag(m_longValue, valueText);
            return false;
        default:
            return false;
    }
}

bool CVariableData::valueIsANumber() const {
    return m_variableType == kNumberWithUnitType || m_variableType == kNumberType;
}

bool CVariableData::isValidDataForThisVariable(CString valueText, CString unitText,
                                               CString& message) const {
    message.Empty();
    // Leaving both fields empty is valid under every rule, so a user can clear a variable. If just
    // one is empty, the checks below still apply.
    if (valueText.IsEmpty() && unitText.IsEmpty()) {
        return true;
    }
    CString parseMessage;
    const double number = convertToDouble(valueText, parseMessage);
    const int rule = m_validationRule;
    if (!isNumericRule(rule)) {
        return true;  // text, material and equipment rules take any text
    }
    // Needed because the parser still returns a number for partly valid text: "12abc" yields 12,
    // which the range checks alone would accept.
    if (!parseMessage.IsEmpty()) {
        message = parseMessage;
        return false;
    }
    // Must precede the type test below: rule 10 is also a number with a unit, but
    // checkNumberWithUnit has no pressure limits.
    if (rule == 10) {
        // The helper returns true for a bad pressure, hence the negation, and sets the message
        // itself. With "bar(g)" -0.5 passes, being above -1.01325; with "bar", not a gauge unit,
        // it is refused.
        return !IsInValidPressure(number, unitText, message);
    }
    if (determineTypeFromValidationRule(rule) == kNumberWithUnitType) {
        return checkNumberWithUnit(rule, number, unitText, message);
    }
    // Only rules 5, 6 and 7 get this far.
    return checkNumberWithoutUnit(rule, number, message);
}
