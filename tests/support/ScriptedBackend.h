// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dataio/Backend.h"

namespace zrtest {

// A data library whose every answer a test scripts: each operation calls its
// hook, and an operation without a hook answers false and writes nothing.
// Every call is logged as text, "name(arg, arg, ...)", with the outputs left
// out. The backend installs itself for interface objects constructed while
// it lives and puts the previous backend back when it goes.
class ScriptedBackend : public zrdataio::Backend {
  public:
    ScriptedBackend();
    ~ScriptedBackend() override;
    // A copy would not be the installed object, yet its destructor would install m_previous as
    // well.
    ScriptedBackend(const ScriptedBackend&) = delete;
    ScriptedBackend& operator=(const ScriptedBackend&) = delete;

    // A hook takes the parameters of its override in the same order, with outputs as non-const
    // references, and its result becomes the operation's. Tests may set or replace it between
    // calls.
    std::function<bool(long, long, const CString&, Array<CDataExchangeTextRecipe>&)>
        onGetAllRecipeData;
    // The texts are description, then secondText, and the numbers firstNumber, then secondNumber;
    // swapping two of the same type still compiles.
    std::function<bool(long, long, const CString&, CString&, CString&, long&, long&)>
        onGetDescription;
    // The last parameter receives the sequence number.
    std::function<bool(long, long, const CString&, long&)> onGetRecipeSequenceNumber;
    // Takes the step ID, then the operation ID; the answer goes into the bool reference, apart
    // from the result.
    std::function<bool(long, long, bool&)> onIsOperationAvailable;
    // Same shape as the hook above, with a unit procedure ID in second place.
    std::function<bool(long, long, bool&)> onIsUnitProcedureAvailable;
    std::function<bool(long, long, const CString&, bool&)> onGetIsBreakpoint;
    // The long is the state ID, here and in the next hook.
    std::function<bool(long, Array<CDataExchangeVariableSignature>&)> onGetSignatures;
    std::function<bool(long, Array<CDataExchangeVariableValues>&)> onGetInitialValues;
    // Takes previous, then the set ID; there is no output, so the result is all a test can script.
    std::function<bool(bool, long)> onOpenSet;
    std::function<bool(bool, long, Array<long>&)> onGetSet;
    // Takes previous, the set ID and the operation ID. Since bool and long convert to each other
    // silently, a lambda with them in the wrong order still compiles.
    std::function<bool(bool, long, long)> onIsScaleInvariant;
    std::function<bool(bool)> onIsSetEmpty;
    // Both arrays are const inputs; a test that wants to keep them has to copy them in the hook.
    std::function<bool(bool, long, const Array<long>&, const Array<CString>&)> onUpdateSet;
    std::function<bool(unsigned long, CString&)> onGetEquipmentName;
    // Runs opposite to onGetEquipmentName: the tag comes in and the ID goes out.
    std::function<bool(const CString&, unsigned long&)> onGetEquipmentID;
    std::function<bool(unsigned long, CString&)> onGetEqStateName;

    // Every call so far, oldest first.
    const std::vector<std::string>& calls() const { return m_calls; }

    bool getAllRecipeData(long stepID, long itemID, const CString& selector,
                          Array<CDataExchangeTextRecipe>& rows) override;
    bool getDescription(long stepID, long itemID, const CString& selector, CString& description,
                        CString& secondText, long& firstNumber, long& secondNumber) override;
    bool getRecipeSequenceNumber(long stepID, long itemID, const CString& selector,
                                 long& number) override;
    bool isOperationAvailableOnTextRecipe(long stepID, long operationID, bool& available) override;
    bool isUnitProcedureAvailableOnTextRecipe(long stepID, long unitProcedureID,
                                              bool& available) override;
    bool getIsBreakpoint(long stepID, long itemID, const CString& selector,
                         bool& isBreakpoint) override;
    bool getAllVariableDataForState(long stateID,
                                    Array<CDataExchangeVariableSignature>& signatures) override;
    bool getAllVariableInitialValuesForState(long stateID,
                                             Array<CDataExchangeVariableValues>& values) override;
    bool openScaleInvariantSet(bool previous, long setID) override;
    bool getScaleInvariantSet(bool previous, long setID, Array<long>& operationIDs) override;
    bool isScaleInvariant(bool previous, long setID, long operationID) override;
    bool isScaleInvariantSetEmpty(bool previous) override;
    bool updateScaleInvariantSet(bool previous, long setID, const Array<long>& operationIDs,
                                 const Array<CString>& names) override;
    bool getEquipmentName(unsigned long equipmentID, CString& name) override;
    bool getEquipmentID(const CString& tag, unsigned long& equipmentID) override;
    bool getEqStateName(unsigned long stateID, CString& name) override;

  private:
    // calls() returns a reference to this same vector, so a test that holds it sees later calls
    // too. Nothing empties it while the backend lives.
    void log(const std::string& call) { m_calls.push_back(call); }

    // Not owned, and it must outlive this object, whose destructor installs it again. It is
    // declared after the hooks, so they already exist, empty, when its initialiser installs the
    // backend.
    zrdataio::Backend* m_previous;
    std::vector<std::string> m_calls;
};

}  // namespace zrtest
