// SPDX-License-Identifier: Apache-2.0
// A copy of a data library interface object, assigned or constructed, talks
// to the backend of the object it copies, whatever backend is installed now.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dataio/DataIOInterfaces.h"
#include "support/ScriptedBackend.h"

namespace {

TEST(InterfaceCopy, AnAssignedObjectAsksTheBackendOfTheOneItCopies) {
    auto first = std::make_unique<zrtest::ScriptedBackend>();
    // The first backend answers that both sets are empty and gives one state name and one
    // equipment name; the second gets no script at all.
    first->onIsSetEmpty = [](bool) { return true; };
    first->onGetEqStateName = [](unsigned long, CString& name) {
        name = "Clean";
        return true;
    };
    first->onGetEquipmentName = [](unsigned long, CString& name) {
        name = "R-101";
        return true;
    };
    // These six are built while the first backend is the installed one, which is what ties them to
    // it; declared after the second, they would prove nothing.
    CInterfaceTextRecipe recipe;
    CInterfaceVariableData variables;
    CInterfaceScaleInvariantOperation current;
    CInterfacePrevScaleInvariantOperation previous;
    CInterfaceEquipmentData equipment;
    CInterfaceEqStatesData states;

    zrtest::ScriptedBackend second;  // installed over the first
    // Built under the second backend, so only the assignments below can turn these objects to the
    // first.
    CInterfaceTextRecipe otherRecipe;
    CInterfaceVariableData otherVariables;
    CInterfaceScaleInvariantOperation otherCurrent;
    CInterfacePrevScaleInvariantOperation otherPrevious;
    CInterfaceEquipmentData otherEquipment;
    CInterfaceEqStatesData otherStates;
    otherRecipe = recipe;
    otherVariables = variables;
    otherCurrent = current;
    otherPrevious = previous;
    otherEquipment = equipment;
    otherStates = states;
    // Assigning an object to itself changes nothing.
    CInterfaceEqStatesData& same = otherStates;
    // The getEqStateName check further down uses this object, so a self-assignment that lost its
    // backend would show there.
    otherStates = same;

    Array<CDataExchangeTextRecipe> rows;
    Array<CDataExchangeVariableSignature> signatures;
    CString name;
    otherRecipe.getAllRecipeData(1, -1, "all", rows);
    otherVariables.getAllVariableDataForState(2, signatures);
    EXPECT_TRUE(otherCurrent.isEmpty());
    EXPECT_TRUE(otherPrevious.isEmpty());
    EXPECT_TRUE(otherEquipment.getEquipmentName(501, name));
    EXPECT_EQ(name, "R-101");
    EXPECT_TRUE(otherStates.getEqStateName(3, name));
    EXPECT_EQ(name, "Clean");
    // The log is compared in call order. The flag tells the two sets apart: false comes from the
    // current operation object, true from the previous one.
    const std::vector<std::string> asked = {
        "getAllRecipeData(1, -1, all)",    "getAllVariableDataForState(2)",
        "isScaleInvariantSetEmpty(false)", "isScaleInvariantSetEmpty(true)",
        "getEquipmentName(501)",           "getEqStateName(3)"};
    EXPECT_EQ(first->calls(), asked);
    // An empty log shows that neither building, assigning nor querying the objects reached the
    // second backend.
    EXPECT_TRUE(second.calls().empty());
}

}  // namespace
