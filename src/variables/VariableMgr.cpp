// SPDX-License-Identifier: Apache-2.0
#include "variables/VariableMgr.h"

#include <climits>
#include <memory>
#include <utility>

#include "variables/NumberFormatting.h"

namespace {

// Owns the variables of one state as separately allocated objects and routes each question or
// change for an ID to the first variable that has it. Signature records from the access object
// become variables through adopt, which hands ownership to the list. Values come later, from
// stored records or from user input, and land only on variables already held, so the signature has
// to be read before initial values can take effect. Lookups go through findLocation and
// variableAt; the plain getters then fall back on one shared default variable, while the changing
// calls return false for an unknown ID.
constexpr long kNoID = -1;
// Significant digits of an ID in a message.
constexpr int kMessagePrecision = 8;

// The answers for an ID that is not held: those of a new variable.
const CVariableData& newVariable() {
    // Made once, at the first call, and kept until the program ends, so references to it stay
    // valid. It is const because every manager shares these answers.
    static const CVariableData variable;
    return variable;
}

// A stored rule as the variable's int rule. A number outside the range of int
// becomes the nearest int, which like it lies outside the rules 0 to 10 and
// so keeps its free-text type instead of wrapping onto another rule.
int ruleFromStore(long rule) {
    // With a 64-bit long, a stored rule of 4294967298 would wrap to 2 in a plain cast and turn a
    // free-text variable into a number with a unit. Here it becomes INT_MAX, which gives type 0.
    if (rule > INT_MAX) {
        return INT_MAX;
    }
    if (rule < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(rule);
}

// An ID as the plain decimal digits that the convertToGString rule gives
// for whole numbers; IDs beyond its whole-number range keep their digits too.
CString formatID(long id) {
    // A double holds each 32-bit int exactly, so the cast loses no digit. Where long is as wide as
    // int, this branch takes every ID.
    if (id >= INT_MIN && id <= INT_MAX) {
        return convertToGString(static_cast<double>(id), kMessagePrecision);
    }
    CString text;
    text.Format("%ld", id);
    return text;
}

// The variable at a location that findLocation gave; null for -1.
CVariableData* variableAt(const Array<CVariableData*>& variables, int location) {
    // Only a negative location is caught, so the index has to come from findLocation on the same
    // list, with no change to the list in between.
    return location < 0 ? nullptr : variables[location];
}

// The variable, or a new variable's answers when there is none.
const CVariableData& orNewVariable(const CVariableData* variable) {
    return variable != nullptr ? *variable : newVariable();
}

// Hands a new variable over to the list; it is deleted if the list cannot
// take it.
void adopt(std::unique_ptr<CVariableData> variable, Array<CVariableData*>& variables) {
    // The pointer is added before it is released: if add throws, the unique_ptr still owns the
    // object and deletes it. Released first, it would leak.
    variables.add(variable.get());
    static_cast<void>(variable.release());  // the list owns it now
}

// Appends a separate copy of each variable of `source` to `target`.
void appendCopies(const Array<CVariableData*>& source, Array<CVariableData*>& target) {
    for (int i = 0; i < source.getSize(); ++i) {
        // Each entry is dereferenced without a test, so the list must never hold null. Fresh
        // objects are needed because both managers delete their own.
        adopt(std::make_unique<CVariableData>(*source[i]), target);
    }
}

// The access object held in `pointer`, made on first need.
CInterfaceVariableData& madeOnDemand(CInterfaceVariableData*& pointer) {
    if (pointer == nullptr) {
        // The parameter is a reference to the member pointer, so the new object is stored in the
        // manager, which deletes it on assignment or destruction.
        pointer = new CInterfaceVariableData();
    }
    return *pointer;
}

}  // namespace

CVariableMgr::CVariableMgr() : m_pVariableDataInterface(nullptr) {}

// The access pointer starts as null instead of being copied; two managers sharing it would both
// delete it.
CVariableMgr::CVariableMgr(const CVariableMgr& other) : m_pVariableDataInterface(nullptr) {
    appendCopies(other.m_variables, m_variables);
}

const CVariableMgr& CVariableMgr::operator=(const CVariableMgr& other) {
    // Without this test, self-assignment would delete the variables and then copy from the list it
    // had just emptied.
    if (this != &other) {
        delete m_pVariableDataInterface;
        // Null makes the next read create a new access object and keeps the destructor from
        // deleting the old one twice.
        m_pVariableDataInterface = nullptr;
        cleanupVariablesArray();
        appendCopies(other.m_variables, m_variables);
    }
    return *this;
}

CVariableMgr::~CVariableMgr() {
    cleanupVariablesArray();
    delete m_pVariableDataInterface;
}

bool CVariableMgr::operator==(const CVariableMgr& other) const {
    if (m_variables.getSize() != other.m_variables.getSize()) {
        return false;
    }
    for (int i = 0; i < m_variables.getSize(); ++i) {
        if (m_variables[i] != other.m_variables[i]) {
            return false;
        }
    }
    return true;
}

bool CVariableMgr::operator!=(const CVariableMgr& other) const {
    return !(*this == other);
}

bool CVariableMgr::readSignatureFromDBUsingStateID(long stateID) {
    cleanupVariablesArray();
    if (stateID == kNoID) {
        return false;
    }
    Array<CDataExchangeVariableSignature> signatures;
    // The records are gathered in a local array first, so a failed read leaves the list empty even
    // if some records had already arrived.
    if (!madeOnDemand(m_pVariableDataInterface).getAllVariableDataForState(stateID, signatures)) {
        return false;
    }
    for (int i = 0; i < signatures.getSize(); ++i) {
        const CDataExchangeVariableSignature& signature = signatures[i];
        auto variable =
            std::make_unique<CVariableData>(signature.getVariableID(), signature.getVariableName(),
                                            ruleFromStore(signature.getValidationRule()));
        variable->setUOMBasis(signature.getVariableUOMBasis());
        variable->setDropDownList(signature.getDropDownChoices());
        // The setters have to run before this move, which leaves `variable` null.
        adopt(std::move(variable), m_variables);
    }
    return true;
}

bool CVariableMgr::initializeVariableValuesUsingStateID(long stateID) {
    resetVariableData();
    if (stateID == kNoID) {
        return false;
    }
    Array<CDataExchangeVariableValues> values;
    if (!madeOnDemand(m_pVariableDataInterface)
             .getAllVariableInitialValuesForState(stateID, values)) {
        return false;
    }
    // Variables for which the state has no record keep the cleared value from the reset above.
    setVariableData(values);
    return true;
}

bool CVariableMgr::setVariableData(const CDataExchangeVariableValues& values) {
    CVariableData* variable = variableAt(m_variables, findLocation(values.getVariableID()));
    if (variable == nullptr) {
        return false;
    }
    variable->resetData();
    variable->setVariableValues(values);
    return true;
}

// If two records carry the ID 7, both go to the first variable 7, and the later one wins because
// each record replaces the whole value.
void CVariableMgr::setVariableData(Array<CDataExchangeVariableValues>& values) {
    for (int i = 0; i < values.getSize(); ++i) {
        setVariableData(values[i]);
    }
}

void CVariableMgr::setVariableData(Array<CDataExchangeVariableValues*>& values) {
    for (int i = 0; i < values.getSize(); ++i) {
        if (values[i] != nullptr) {
            setVariableData(*values[i]);
        }
    }
}

int CVariableMgr::getNumberOfVariablesManaged() const {
    return m_variables.getSize();
}

Array<long> CVariableMgr::getIDsOfVariablesManaged() const {
    Array<long> ids;
    for (int i = 0; i < m_variables.getSize(); ++i) {
        ids.add(m_variables[i]->getVariableID());
    }
    return ids;
}

CVariableData* CVariableMgr::getVariableData(long variableID) const {
    return variableAt(m_variables, findLocation(variableID));
}

const CVariableData* CVariableMgr::getVariableDataAt(int index) const {
    return index >= 0 && index < m_variables.getSize() ? m_variables[index] : nullptr;
}

// The answer for an unknown ID can equal that of a held variable, for example rule 1 and an empty
// basis, so a caller that must tell them apart asks getVariableData for null.
CString CVariableMgr::getVariableName(long variableID) const {
    return orNewVariable(variableAt(m_variables, findLocation(variableID))).getVariableName();
}

long CVariableMgr::getValidationRule(long variableID) const {
    return orNewVariable(variableAt(m_variables, findLocation(variableID))).getValidationRule();
}

int CVariableMgr::getVariableType(long variableID) const {
    return orNewVariable(variableAt(m_variables, findLocation(variableID))).getVariableType();
}

CString CVariableMgr::getUOMBasis(long variableID) const {
    return orNewVariable(variableAt(m_variables, findLocation(variableID))).getUOMBasis();
}

CString CVariableMgr::getDropDownList(long variableID) const {
    return orNewVariable(variableAt(m_variables, findLocation(variableID))).getDropDownList();
}

bool CVariableMgr::isUserDefined(long variableID) const {
    return orNewVariable(variableAt(m_variables, findLocation(variableID))).isUserDefined();
}

bool CVariableMgr::valueIsANumber(long variableID) const {
    return orNewVariable(variableAt(m_variables, findLocation(variableID))).valueIsANumber();
}

bool CVariableMgr::variableDataIsSpecified(long variableID) const {
    // The ID -1 has to be handled before the lookup, because findLocation never matches it.
    if (variableID != kNoID) {
        const CVariableData* variable = variableAt(m_variables, findLocation(variableID));
        return variable != nullptr && variable->containsData();
    }
    for (int i = 0; i < m_variables.getSize(); ++i) {
        if (m_variables[i]->containsData()) {
            return true;
        }
    }
    return false;
}

bool CVariableMgr::getVariableDisplayData(long variableID, CString& valueText, CString& unitText,
                                          bool /*flag*/) const {
    const CVariableData* variable = variableAt(m_variables, findLocation(variableID));
    if (variable == nullptr) {
        valueText.Empty();
        unitText.Empty();
        return false;
    }
    // The variable's own answer, whether the value is numeric, is dropped. True here means only
    // that the ID is held, so a variable without a value also gives true.
    variable->getVariableDisplayData(valueText, unitText);
    return true;
}

bool CVariableMgr::isValidDataForThisVariable(long variableID, CString valueText, CString unitText,
                                              CString& message) const {
    const CVariableData* variable = variableAt(m_variables, findLocation(variableID));
    if (variable == nullptr) {
        message = "Variable with ID: " + formatID(variableID) + " was not found!";
        return false;
    }
    return variable->isValidDataForThisVariable(valueText, unitText, message);
}

bool CVariableMgr::saveVariableData(long variableID, CString valueText, CString unitText) {
    CVariableData* variable = variableAt(m_variables, findLocation(variableID));
    if (variable == nullptr) {
        return false;
    }
    // The true that follows says the variable was found, not that the text made a usable value: a
    // material tag that matches nothing also ends in true.
    variable->saveVariableData(valueText, unitText);
    return true;
}

bool CVariableMgr::saveMaterialOrEquipmentData(long variableID, unsigned long id) {
    CVariableData* variable = variableAt(m_variables, findLocation(variableID));
    if (variable == nullptr) {
        return false;
    }
    variable->saveMaterialOrEquipmentData(id);
    return true;
}

int CVariableMgr::findLocation(long variableID) const {
    // A signature may itself carry the ID -1. This test keeps such a variable out of reach by ID,
    // though it is still counted and listed.
    if (variableID == kNoID) {
        return -1;
    }
    for (int i = 0; i < m_variables.getSize(); ++i) {
        if (m_variables[i]->getVariableID() == variableID) {
            return i;
        }
    }
    return -1;
}

// Works by position, not by ID, so duplicates and variables with the ID -1 are cleared too.
void CVariableMgr::resetVariableData() {
    for (int i = 0; i < m_variables.getSize(); ++i) {
        m_variables[i]->resetData();
    }
}

void CVariableMgr::cleanupVariablesArray() {
    for (int i = 0; i < m_variables.getSize(); ++i) {
        delete m_variables[i];
    }
    // Between the deletes and this call the entries point to deleted objects, so nothing may read
    // the list before it is emptied.
    m_variables.removeAll();
}
