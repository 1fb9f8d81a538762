// SPDX-License-Identifier: Apache-2.0
#include "support/ScriptedBackend.h"

#include <sstream>

namespace zrtest {

namespace {

// Logs each backend call as text and then lets a test's hook answer it. Every override passes its
// name and inputs to describe, which picks an append overload by the type of each argument, and
// only then turns to the hook. The hook is tested before it is called, because calling an empty
// std::function throws; without one the && stops at false and the outputs stay as the caller left
// them. The constructor and destructor bracket all this by installing the object and restoring its
// predecessor.
void append(std::ostringstream& out, long value) {
    out << value;
}
// Needed beside the long overload: an unsigned long converts equally well to long and to bool, so
// the call would be ambiguous.
void append(std::ostringstream& out, unsigned long value) {
    out << value;
}
// A stream would print 1 or 0 here; the log says true or false.
void append(std::ostringstream& out, bool value) {
    out << (value ? "true" : "false");
}
// The text goes in without quotes, so a comma inside it looks like the end of an argument in the
// log.
void append(std::ostringstream& out, const CString& value) {
    out << value.str();
}
// Elements are parted by a space, which leaves ", " to part the arguments: 3 and 5 give [3 5], and
// an empty array gives [].
void append(std::ostringstream& out, const Array<long>& values) {
    out << '[';
    for (int i = 0; i < values.getSize(); ++i) {
        out << (i > 0 ? " " : "") << values[i];
    }
    out << ']';
}
void append(std::ostringstream& out, const Array<CString>& values) {
    out << '[';
    for (int i = 0; i < values.getSize(); ++i) {
        out << (i > 0 ? " " : "") << values[i].str();
    }
    out << ']';
}

// First stands apart from Rest so that the separator comes only before later arguments, and a call
// needs at least one. The fold runs left to right: "getIsBreakpoint" with 4, 9 and "all" gives
// "getIsBreakpoint(4, 9, all)".
template <class First, class... Rest>
std::string describe(const char* name, const First& first, const Rest&... rest) {
    std::ostringstream out;
    out << name << '(';
    append(out, first);
    ((out << ", ", append(out, rest)), ...);
    out << ')';
    return out.str();
}

}  // namespace

// The pointer that installBackend returns is kept for the destructor to install again.
ScriptedBackend::ScriptedBackend() : m_previous(zrdataio::installBackend(this)) {}

// Restores unconditionally, so scripted backends that overlap must end in reverse order.
ScriptedBackend::~ScriptedBackend() {
    zrdataio::installBackend(m_previous);
}

// Logging comes before the hook, so a call is on record even if the hook throws, and it precedes
// any calls the hook itself makes.
bool ScriptedBackend::getAllRecipeData(long stepID, long itemID, const CString& selector,
                                       Array<CDataExchangeTextRecipe>& rows) {
    log(describe("getAllRecipeData", stepID, itemID, selector));
    return onGetAllRecipeData && onGetAllRecipeData(stepID, itemID, selector, rows);
}

// Only the three inputs are logged; the hook fills the four outputs by reference.
bool ScriptedBackend::getDescription(long stepID, long itemID, const CString& selector,
                                     CString& description, CString& secondText, long& firstNumber,
                                     long& secondNumber) {
    log(describe("getDescription", stepID, itemID, selector));
    return onGetDescription && onGetDescription(stepID, itemID, selector, description, secondText,
                                                firstNumber, secondNumber);
}

bool ScriptedBackend::getRecipeSequenceNumber(long stepID, long itemID, const CString& selector,
                                              long& number) {
    log(describe("getRecipeSequenceNumber", stepID, itemID, selector));
    return onGetRecipeSequenceNumber && onGetRecipeSequenceNumber(stepID, itemID, selector, number);
}

bool ScriptedBackend::isOperationAvailableOnTextRecipe(long stepID, long operationID,
                                                       bool& available) {
    log(describe("isOperationAvailableOnTextRecipe", stepID, operationID));
    return onIsOperationAvailable && onIsOperationAvailable(stepID, operationID, available);
}

bool ScriptedBackend::isUnitProcedureAvailableOnTextRecipe(long stepID, long unitProcedureID,
                                                           bool& available) {
    log(describe("isUnitProcedureAvailableOnTextRecipe", stepID, unitProcedureID));
    return onIsUnitProcedureAvailable &&
           onIsUnitProcedureAvailable(stepID, unitProcedureID, available);
}

// The result and the answer are separate: a hook can return true and set isBreakpoint to false.
bool ScriptedBackend::getIsBreakpoint(long stepID, long itemID, const CString& selector,
                                      bool& isBreakpoint) {
    log(describe("getIsBreakpoint", stepID, itemID, selector));
    return onGetIsBreakpoint && onGetIsBreakpoint(stepID, itemID, selector, isBreakpoint);
}

bool ScriptedBackend::getAllVariableDataForState(
    long stateID, Array<CDataExchangeVariableSignature>& signatures) {
    log(describe("getAllVariableDataForState", stateID));
    return onGetSignatures && onGetSignatures(stateID, signatures);
}

bool ScriptedBackend::getAllVariableInitialValuesForState(
    long stateID, Array<CDataExchangeVariableValues>& values) {
    log(describe("getAllVariableInitialValuesForState", stateID));
    return onGetInitialValues && onGetInitialValues(stateID, values);
}

bool ScriptedBackend::openScaleInvariantSet(bool previous, long setID) {
    log(describe("openScaleInvariantSet", previous, setID));
    return onOpenSet && onOpenSet(previous, setID);
}

bool ScriptedBackend::getScaleInvariantSet(bool previous, long setID, Array<long>& operationIDs) {
    log(describe("getScaleInvariantSet", previous, setID));
    return onGetSet && onGetSet(previous, setID, operationIDs);
}

// Here the returned value is itself the answer, so a missing hook looks the same as a hook that
// says no.
bool ScriptedBackend::isScaleInvariant(bool previous, long setID, long operationID) {
    log(describe("isScaleInvariant", previous, setID, operationID));
    return onIsScaleInvariant && onIsScaleInvariant(previous, setID, operationID);
}

// Without a hook the set counts as not empty; a test that needs an empty one has to script it.
bool ScriptedBackend::isScaleInvariantSetEmpty(bool previous) {
    log(describe("isScaleInvariantSetEmpty", previous));
    return onIsSetEmpty && onIsSetEmpty(previous);
}

// Both arrays are inputs, so they are logged in full: false, 7, IDs 3 and 5 and names A and B give
// "updateScaleInvariantSet(false, 7, [3 5], [A B])".
bool ScriptedBackend::updateScaleInvariantSet(bool previous, long setID,
                                              const Array<long>& operationIDs,
                                              const Array<CString>& names) {
    log(describe("updateScaleInvariantSet", previous, setID, operationIDs, names));
    return onUpdateSet && onUpdateSet(previous, setID, operationIDs, names);
}

// The unsigned overload of append keeps IDs above the range of long from showing as negative.
bool ScriptedBackend::getEquipmentName(unsigned long equipmentID, CString& name) {
    log(describe("getEquipmentName", equipmentID));
    return onGetEquipmentName && onGetEquipmentName(equipmentID, name);
}

// The tag is the only input, so the log shows it and not the ID the hook finds.
bool ScriptedBackend::getEquipmentID(const CString& tag, unsigned long& equipmentID) {
    log(describe("getEquipmentID", tag));
    return onGetEquipmentID && onGetEquipmentID(tag, equipmentID);
}

bool ScriptedBackend::getEqStateName(unsigned long stateID, CString& name) {
    log(describe("getEqStateName", stateID));
    return onGetEqStateName && onGetEqStateName(stateID, name);
}

}  // namespace zrtest
