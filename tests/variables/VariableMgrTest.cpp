// SPDX-License-Identifier: Apache-2.0
#include "variables/VariableMgr.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "catalogue/CatalogueFixture.h"
#include "foundation/UndefinedValues.h"
#include "support/MessageBoxCapture.h"
#include "support/ModelFixture.h"
#include "support/ScriptedBackend.h"

namespace {

// Variable answers scripted per state for a zrtest::ScriptedBackend; it
// records which states were asked for. A state without a script answers
// false. With `failAfterFilling` it fills the array and still answers false.
struct VariableScript {
    // Answers by state ID. A state that is present with an empty list is a successful read of
    // nothing, unlike an absent state, which is a failed one.
    std::map<long, std::vector<CDataExchangeVariableSignature>> signatures;
    std::map<long, std::vector<CDataExchangeVariableValues>> values;
    // Imitates a read that breaks off late, so that tests can check that records delivered by a
    // failed read are not used.
    bool failAfterFilling = false;
    // A state is recorded before its script is looked up, so requests that end in failure are
    // listed too.
    std::vector<long> signatureCalls;
    std::vector<long> valueCalls;

    // Makes the backend answer from this script.
    void serveThrough(zrtest::ScriptedBackend& backend) {
        // The callbacks keep a pointer to this script, so it must stay at its address for as long
        // as the backend may call them.
        backend.onGetSignatures = [this](long stateID, Array<CDataExchangeVariableSignature>& out) {
            signatureCalls.push_back(stateID);
            return answer(signatures, stateID, out);
        };
        backend.onGetInitialValues = [this](long stateID, Array<CDataExchangeVariableValues>& out) {
            valueCalls.push_back(stateID);
            return answer(values, stateID, out);
        };
    }

    // Serves both kinds of record. It appends to the array in script order and does not empty it
    // first; for an unknown state the array is left untouched.
    template <class Record>
    bool answer(const std::map<long, std::vector<Record>>& script, long stateID,
                Array<Record>& out) const {
        const auto found = script.find(stateID);
        if (found == script.end()) {
            return false;
        }
        for (const Record& record : found->second) {
            out.add(record);
        }
        return !failAfterFilling;
    }
};

// A scripted backend, installed while it lives, that answers from a script.
class ScriptedVariables {
  public:
    ScriptedVariables() { script.serveThrough(m_installed); }
    VariableScript script;

  private:
    // Declared after script, so it is destroyed first and its callbacks do not outlive the script
    // they point to. Swapping the two members would break that order.
    zrtest::ScriptedBackend m_installed;
};

// The rule is a long here, so tests can pass values that do not fit an int.
CDataExchangeVariableSignature signature(long id, const char* name, long rule,
                                         const char* basis = "", const char* choices = "") {
    return CDataExchangeVariableSignature(id, name, rule, basis, choices);
}

// Lists the IDs in the order in which the manager holds them, with duplicates and -1 kept, so a
// comparison checks order and count at once.
std::vector<long> idsOf(const CVariableMgr& manager) {
    const Array<long> ids = manager.getIDsOfVariablesManaged();
    std::vector<long> result;
    for (int i = 0; i < ids.getSize(); ++i) {
        result.push_back(ids[i]);
    }
    return result;
}

constexpr long kState = 500;

// Gives each test a fresh backend whose script describes kState. Tests change the script through
// m_script, which refers to the script inside m_scripted, so m_scripted has to be declared first.
class VariableMgrTest : public ::testing::Test {
  protected:
    VariableMgrTest() : m_script(m_scripted.script) {
        // The IDs leave gaps, such as 5, which tests use as IDs not held. The rules cover the five
        // types: text, number with unit, plain number, material and equipment.
        m_script.signatures[kState] = {
            signature(1, "Note", 1, "", "yes;no"),
            signature(2, "Mass", 2, "Mass"),
            signature(6, "Factor", 6),
            signature(8, "Solvent", 8),
            signature(9, "Vessel", 9),
        };
        // Variables 6 and 9 get no record and so stay empty after loading; several tests depend on
        // that.
        m_script.values[kState] = {
            CDataExchangeVariableValues(1, "stir", UNDEFINED_DOUBLE, "", -1),
            CDataExchangeVariableValues(2, "", 12.5, "kg", -1),
            CDataExchangeVariableValues(8, "", UNDEFINED_DOUBLE, "", 3),
        };
    }

    // A manager loaded with the signatures and values of kState.
    void load(CVariableMgr& manager) {
        // The signatures must be read first, because a value whose ID is not yet held is skipped.
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(manager.readSignatureFromDBUsingStateID(kState));
        ASSERT_TRUE(manager.initializeVariableValuesUsingStateID(kState));
    }

    ScriptedVariables m_scripted;
    VariableScript& m_script;
};

TEST_F(VariableMgrTest, ANewManagerAnswersAsForAnIDItDoesNotHold) {
    CVariableMgr manager;
    EXPECT_EQ(manager.getNumberOfVariablesManaged(), 0);
    EXPECT_TRUE(idsOf(manager).empty());
    // For this call, -1 is not an ID but asks whether at least one held variable has data, which
    // is false for an empty manager.
    EXPECT_FALSE(manager.variableDataIsSpecified(-1));
    // Construction and these queries must not read from the backend.
    EXPECT_TRUE(m_script.signatureCalls.empty());
}

TEST_F(VariableMgrTest, IDsNotHeldGetTheAnswersOfANewVariable) {
    CVariableMgr loaded;
    load(loaded);
    CVariableMgr empty;
    for (const CVariableMgr* manager : {&empty, &loaded}) {
        // None of these is held, even in the loaded manager: 5 falls in a gap between its IDs, and
        // the others lie outside them.
        for (long id : {5L, -1L, 0L, 42L}) {
            SCOPED_TRACE("id " + std::to_string(id));
            EXPECT_EQ(manager->getVariableData(id), nullptr);
            EXPECT_TRUE(manager->getVariableName(id).IsEmpty());
            EXPECT_EQ(manager->getValidationRule(id), 1);
            EXPECT_EQ(manager->getVariableType(id), 0);
            EXPECT_TRUE(manager->getUOMBasis(id).IsEmpty());
            EXPECT_TRUE(manager->getDropDownList(id).IsEmpty());
            EXPECT_TRUE(manager->isUserDefined(id));
            EXPECT_FALSE(manager->valueIsANumber(id));
            // The loaded manager answers true for -1, because some of its variables hold data, so
            // that ID is left out of this check.
            if (id != -1) {
                EXPECT_FALSE(manager->variableDataIsSpecified(id));
            }
            CString value = "left over";
            CString unit = "left over";
            // False here means that the ID is not held. The outputs must still be cleared, so a
            // caller does not go on showing old text.
            EXPECT_FALSE(manager->getVariableDisplayData(id, value, unit, true));
            EXPECT_TRUE(value.IsEmpty());
            EXPECT_TRUE(unit.IsEmpty());
        }
    }
}

TEST_F(VariableMgrTest, SavingToAnIDNotHeldChangesNothing) {
    CVariableMgr manager;
    load(manager);
    for (long id : {5L, -1L}) {
        EXPECT_FALSE(manager.saveVariableData(id, "3", "kg"));
        EXPECT_FALSE(manager.saveMaterialOrEquipmentData(id, 4));
        EXPECT_FALSE(manager.setVariableData(CDataExchangeVariableValues(id, "x", 1, "kg", 1)));
    }
    // Neither the list nor the stored values may have changed. Variable 6 had no value before and
    // must still have none, which shows that nothing was redirected to it.
    EXPECT_EQ(idsOf(manager), (std::vector<long>{1, 2, 6, 8, 9}));
    EXPECT_EQ(manager.getVariableData(1)->getStringValue(), "stir");
    EXPECT_EQ(manager.getVariableData(2)->getDoubleValue(), 12.5);
    EXPECT_EQ(manager.getVariableData(6)->getDoubleValue(), UNDEFINED_DOUBLE);
    EXPECT_EQ(manager.getVariableData(8)->getLongValue(), 3);
}

TEST_F(VariableMgrTest, ValidatingForAnIDNotHeldNamesTheID) {
    struct Case {
        long id;
        const char* message;
    };
    // The ID is printed in full, up to the ends of the int range and beyond. The last row needs a
    // long wider than 32 bits.
    const std::vector<Case> cases = {
        {42, "Variable with ID: 42 was not found!"},
        {-1, "Variable with ID: -1 was not found!"},
        {0, "Variable with ID: 0 was not found!"},
        {-42, "Variable with ID: -42 was not found!"},
        {INT_MAX, "Variable with ID: 2147483647 was not found!"},
        {INT_MIN, "Variable with ID: -2147483648 was not found!"},
        {10000000000L, "Variable with ID: 10000000000 was not found!"},
    };
    CVariableMgr manager;
    load(manager);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        CString message = "left over";
        // Empty value and unit are acceptable for each rule of the loaded variables, so the
        // refusal can only come from the missing ID.
        EXPECT_FALSE(manager.isValidDataForThisVariable(c.id, "", "", message));
        EXPECT_EQ(message.str(), c.message);
    }
}

TEST_F(VariableMgrTest, SignaturesBecomeVariablesWithoutValueInStoredOrder) {
    std::vector<CDataExchangeVariableSignature> every;
    for (long rule = -1; rule <= 12; ++rule) {
        // The IDs fall as the rules rise, from 101 for rule -1 to 88 for rule 12. Stored order
        // therefore differs from sorted order, and a manager that sorted by ID would fail.
        every.push_back(signature(100 - rule, ("V" + std::to_string(rule)).c_str(), rule,
                                  ("basis " + std::to_string(rule)).c_str(),
                                  ("a;b;" + std::to_string(rule)).c_str()));
    }
    m_script.signatures[7] = every;
    CVariableMgr manager;
    ASSERT_TRUE(manager.readSignatureFromDBUsingStateID(7));
    EXPECT_EQ(m_script.signatureCalls, std::vector<long>{7});
    ASSERT_EQ(manager.getNumberOfVariablesManaged(), static_cast<int>(every.size()));
    std::vector<long> expectedIDs;
    for (const CDataExchangeVariableSignature& s : every) {
        const long id = s.getVariableID();
        const long rule = s.getValidationRule();
        SCOPED_TRACE("rule " + std::to_string(rule));
        expectedIDs.push_back(id);
        EXPECT_EQ(manager.getVariableName(id), s.getVariableName());
        EXPECT_EQ(manager.getValidationRule(id), rule);
        EXPECT_EQ(manager.getVariableType(id),
                  CVariableData::determineTypeFromValidationRule(static_cast<int>(rule)));
        EXPECT_EQ(manager.getUOMBasis(id), s.getVariableUOMBasis());
        EXPECT_EQ(manager.getDropDownList(id), s.getDropDownChoices());
        EXPECT_TRUE(manager.isUserDefined(id));
        EXPECT_FALSE(manager.variableDataIsSpecified(id));
        // Reading signatures gives definitions only; values need the separate initializing call.
        EXPECT_EQ(manager.getVariableData(id)->getDoubleValue(), UNDEFINED_DOUBLE);
    }
    EXPECT_EQ(idsOf(manager), expectedIDs);
    EXPECT_FALSE(manager.variableDataIsSpecified(-1));
}

TEST_F(VariableMgrTest, ARuleBeyondTheRangeOfIntStaysFreeText) {
    // 2^32 + 2 would wrap onto rule 2 if it were cut to 32 bits.
    const long wide = 4294967298L;
    m_script.signatures[7] = {signature(1, "Wide", wide), signature(2, "Low", -wide)};
    CVariableMgr manager;
    ASSERT_TRUE(manager.readSignatureFromDBUsingStateID(7));
    EXPECT_EQ(manager.getVariableType(1), 0);
    EXPECT_EQ(manager.getVariableType(2), 0);
    // The rule is clamped to the nearest int, so a very large one ends at INT_MAX and a very low
    // one at INT_MIN. Both lie outside the rules 2 to 10 and therefore give text.
    EXPECT_EQ(manager.getValidationRule(1), INT_MAX);
    EXPECT_EQ(manager.getValidationRule(2), INT_MIN);
}

TEST_F(VariableMgrTest, InitialValuesGoToTheirVariablesByType) {
    CVariableMgr manager;
    load(manager);
    EXPECT_EQ(m_script.valueCalls, std::vector<long>{kState});
    CString value;
    CString unit;
    // The result is true for this text variable because the manager reports whether the ID is
    // held, not whether the value is a number.
    EXPECT_TRUE(manager.getVariableDisplayData(1, value, unit, false));
    EXPECT_EQ(value, "stir");
    EXPECT_TRUE(manager.getVariableDisplayData(2, value, unit, false));
    EXPECT_EQ(value, "12.5");
    EXPECT_EQ(unit, "kg");
    EXPECT_TRUE(manager.valueIsANumber(2));
    EXPECT_TRUE(manager.valueIsANumber(6));
    EXPECT_FALSE(manager.valueIsANumber(8));
    EXPECT_EQ(manager.getVariableData(8)->getLongValue(), 3);
    EXPECT_TRUE(manager.variableDataIsSpecified(1));
    EXPECT_TRUE(manager.variableDataIsSpecified(2));
    // No record names variables 6 and 9, so they stay empty, yet the question for -1 below is
    // still answered with true because one filled variable is enough.
    EXPECT_FALSE(manager.variableDataIsSpecified(6));
    EXPECT_FALSE(manager.variableDataIsSpecified(9));
    EXPECT_TRUE(manager.variableDataIsSpecified(-1));
}

TEST_F(VariableMgrTest, ValuesForIDsNotHeldAreSkippedAndLaterRecordsWin) {
    // The first two records have no variable to go to and are skipped without failing the read.
    // Variable 2 gets two: the later one replaces the whole value, so the "kg" of the first is
    // gone and 2 without a unit does not count as data.
    m_script.values[kState] = {
        CDataExchangeVariableValues(77, "nobody", 1, "kg", 1),
        CDataExchangeVariableValues(-1, "nobody", 1, "kg", 1),
        CDataExchangeVariableValues(2, "", 1, "kg", -1),
        CDataExchangeVariableValues(2, "", 2, "", -1),
        CDataExchangeVariableValues(6, "", 0.25, "", -1),
    };
    CVariableMgr manager;
    load(manager);
    EXPECT_EQ(manager.getNumberOfVariablesManaged(), 5);
    EXPECT_EQ(manager.getVariableData(2)->getDoubleValue(), 2);
    EXPECT_TRUE(manager.getVariableData(2)->getUOM().IsEmpty());
    EXPECT_FALSE(manager.variableDataIsSpecified(2));
    EXPECT_EQ(manager.getVariableData(6)->getDoubleValue(), 0.25);
}

TEST_F(VariableMgrTest, ReloadingReplacesEveryVariable) {
    m_script.signatures[8] = {signature(30, "Other", 6)};
    CVariableMgr manager;
    load(manager);
    const CVariableData* before = manager.getVariableData(1);
    ASSERT_NE(before, nullptr);
    // The second read replaces the list instead of adding to it: five variables become the single
    // one with ID 30. The pointer fetched before is not used again after this call.
    ASSERT_TRUE(manager.readSignatureFromDBUsingStateID(8));
    EXPECT_EQ(idsOf(manager), std::vector<long>{30});
    EXPECT_EQ(manager.getVariableData(1), nullptr);
    // The new variable has only been defined, and the values of the previous state must not
    // survive the reload.
    EXPECT_FALSE(manager.variableDataIsSpecified(-1));
}

TEST_F(VariableMgrTest, AFailedReadLeavesTheManagerEmpty) {
    struct Case {
        const char* what;
        long stateID;
        bool failAfterFilling;
        std::vector<long> asked;
    };
    // State -1 is refused without asking the backend, hence its empty list. The other two do reach
    // the backend, and the last shows that signatures delivered by a failed read are dropped.
    const std::vector<Case> cases = {
        {"no state", -1, false, {}},
        {"state unknown to the data library", 999, false, {999}},
        {"data library fills and fails", kState, true, {kState}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVariableMgr manager;
        load(manager);
        // Loading has already recorded a request for kState; without the clearing it would be
        // counted with the ones checked below.
        m_script.signatureCalls.clear();
        m_script.failAfterFilling = c.failAfterFilling;
        EXPECT_FALSE(manager.readSignatureFromDBUsingStateID(c.stateID));
        EXPECT_EQ(m_script.signatureCalls, c.asked);
        EXPECT_EQ(manager.getNumberOfVariablesManaged(), 0);
        EXPECT_TRUE(idsOf(manager).empty());
        // The script is shared by all rounds, so the flag has to be lowered again or the next load
        // would fail.
        m_script.failAfterFilling = false;
    }
}

TEST_F(VariableMgrTest, AFailedValueReadLeavesEveryValueCleared) {
    struct Case {
        const char* what;
        long stateID;
        bool failAfterFilling;
    };
    const std::vector<Case> cases = {
        {"no state", -1, false},
        {"state unknown to the data library", 999, false},
        {"data library fills and fails", kState, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVariableMgr manager;
        load(manager);
        // Confirms that there are values to lose; otherwise the checks after the failed read would
        // prove nothing.
        ASSERT_TRUE(manager.variableDataIsSpecified(-1));
        m_script.failAfterFilling = c.failAfterFilling;
        EXPECT_FALSE(manager.initializeVariableValuesUsingStateID(c.stateID));
        // Unlike a failed read of signatures, a failed read of values keeps the five variables and
        // only empties them. In the third case the backend delivers good records before it fails,
        // and none of them may be applied.
        EXPECT_EQ(manager.getNumberOfVariablesManaged(), 5);
        EXPECT_FALSE(manager.variableDataIsSpecified(-1));
        EXPECT_TRUE(manager.getVariableData(1)->getStringValue().IsEmpty());
        EXPECT_EQ(manager.getVariableData(2)->getDoubleValue(), UNDEFINED_DOUBLE);
        EXPECT_EQ(manager.getVariableData(8)->getLongValue(), -1);
        m_script.failAfterFilling = false;
    }
}

TEST_F(VariableMgrTest, ValuesWithoutSignaturesAddNoVariables) {
    CVariableMgr manager;
    // The backend delivers three records and all of them are skipped, since no variable is held.
    // The result reports that the read worked, not that a value was stored.
    EXPECT_TRUE(manager.initializeVariableValuesUsingStateID(kState));
    EXPECT_EQ(manager.getNumberOfVariablesManaged(), 0);
}

TEST_F(VariableMgrTest, DuplicateIDsAreHeldButOnlyTheFirstIsReached) {
    // ID 4 comes twice with different rules and bases, so each answer below shows which of the two
    // variables was reached.
    m_script.signatures[7] = {signature(4, "First", 2, "Mass"), signature(5, "Between", 1),
                              signature(4, "Second", 6, "None")};
    m_script.values[7] = {CDataExchangeVariableValues(4, "", 3, "kg", -1)};
    CVariableMgr manager;
    ASSERT_TRUE(manager.readSignatureFromDBUsingStateID(7));
    ASSERT_TRUE(manager.initializeVariableValuesUsingStateID(7));
    // The count and the list include both holders of ID 4, so the number of variables can be
    // larger than the number of IDs that can be addressed.
    EXPECT_EQ(manager.getNumberOfVariablesManaged(), 3);
    EXPECT_EQ(idsOf(manager), (std::vector<long>{4, 5, 4}));
    EXPECT_EQ(manager.getVariableName(4), "First");
    EXPECT_EQ(manager.getValidationRule(4), 2);
    EXPECT_EQ(manager.getUOMBasis(4), "Mass");
    EXPECT_TRUE(manager.variableDataIsSpecified(4));

    // Saving follows the same first match as reading. Variable "First" has rule 2 and keeps the
    // unit, while the second, with rule 6, would have dropped "lb".
    ASSERT_TRUE(manager.saveVariableData(4, "9", "lb"));
    CVariableData* first = manager.getVariableData(4);
    EXPECT_EQ(first->getVariableName(), "First");
    EXPECT_EQ(first->getDoubleValue(), 9);
    EXPECT_EQ(first->getUOM(), "lb");
}

TEST_F(VariableMgrTest, EachHeldVariableIsReachedByItsPosition) {
    m_script.signatures[7] = {signature(4, "First", 2, "Mass"), signature(-1, "Nameless", 1),
                              signature(4, "Second", 6, "None")};
    m_script.values[7] = {CDataExchangeVariableValues(4, "", 3, "kg", -1)};
    CVariableMgr manager;
    // A position in an empty manager gives null instead of reading past the list.
    EXPECT_EQ(manager.getVariableDataAt(0), nullptr);
    ASSERT_TRUE(manager.readSignatureFromDBUsingStateID(7));
    ASSERT_TRUE(manager.initializeVariableValuesUsingStateID(7));
    const char* const names[] = {"First", "Nameless", "Second"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(manager.getVariableDataAt(i), nullptr);
        EXPECT_EQ(manager.getVariableDataAt(i)->getVariableName(), names[i]);
    }
    // Position 0 and ID 4 lead to the same object, not to a copy. Positions are the only way shown
    // here to the second holder of ID 4 and to the variable with ID -1.
    EXPECT_EQ(manager.getVariableDataAt(0), manager.getVariableData(4));
    EXPECT_EQ(manager.getVariableDataAt(2)->getValidationRule(), 6);
    EXPECT_FALSE(manager.getVariableDataAt(2)->containsData()) << "values go to the first only";
    // The valid positions are 0 to 2 for three variables; one step outside at either end gives
    // null.
    EXPECT_EQ(manager.getVariableDataAt(-1), nullptr);
    EXPECT_EQ(manager.getVariableDataAt(3), nullptr);
}

TEST_F(VariableMgrTest, AVariableWithoutIDIsHeldButNeverAddressed) {
    m_script.signatures[7] = {signature(-1, "Nameless", 1), signature(3, "Named", 1)};
    // The record's ID equals that of the nameless variable, yet the value is not stored there,
    // because -1 is not accepted as an address.
    m_script.values[7] = {CDataExchangeVariableValues(-1, "hidden", UNDEFINED_DOUBLE, "", -1)};
    CVariableMgr manager;
    ASSERT_TRUE(manager.readSignatureFromDBUsingStateID(7));
    ASSERT_TRUE(manager.initializeVariableValuesUsingStateID(7));
    EXPECT_EQ(idsOf(manager), (std::vector<long>{-1, 3}));
    EXPECT_EQ(manager.getVariableData(-1), nullptr);
    EXPECT_TRUE(manager.getVariableName(-1).IsEmpty());
    // Here -1 asks about the whole list and not about the nameless variable. It is false until
    // variable 3 gets its text below.
    EXPECT_FALSE(manager.variableDataIsSpecified(-1));
    ASSERT_TRUE(manager.saveVariableData(3, "shown", ""));
    EXPECT_TRUE(manager.variableDataIsSpecified(-1));
}

TEST_F(VariableMgrTest, TheArrayFormsApplyEachRecordInOrder) {
    CDataExchangeVariableValues mass(2, "", 4, "kg", -1);
    CDataExchangeVariableValues unknown(77, "", 1, "kg", -1);
    CDataExchangeVariableValues factor(6, "", -3, "", -1);
    CDataExchangeVariableValues massAgain(2, "", 5, "lb", -1);

    CVariableMgr byValue;
    ASSERT_TRUE(byValue.readSignatureFromDBUsingStateID(kState));
    Array<CDataExchangeVariableValues> records;
    // Variable 2 is written twice, first with 4 kg and then with 5 lb, so the result shows that
    // records are applied in order. The unknown ID between them must not stop the rest.
    for (const auto* record : {&mass, &unknown, &factor, &massAgain}) {
        records.add(*record);
    }
    byValue.setVariableData(records);

    CVariableMgr byPointer;
    ASSERT_TRUE(byPointer.readSignatureFromDBUsingStateID(kState));
    Array<CDataExchangeVariableValues*> pointers;
    // The null entry must be skipped and the records after it still applied. The cast gives it the
    // same type as the other entries, without which the type of the braced list could not be
    // deduced.
    for (auto* record : {&mass, &unknown, static_cast<CDataExchangeVariableValues*>(nullptr),
                         &factor, &massAgain}) {
        pointers.add(record);
    }
    byPointer.setVariableData(pointers);

    for (const CVariableMgr* manager : {&byValue, &byPointer}) {
        EXPECT_EQ(manager->getVariableData(2)->getDoubleValue(), 5);
        EXPECT_EQ(manager->getVariableData(2)->getUOM(), "lb");
        EXPECT_EQ(manager->getVariableData(6)->getDoubleValue(), -3);
        EXPECT_EQ(manager->getNumberOfVariablesManaged(), 5);
    }
}

TEST_F(VariableMgrTest, CallsForAHeldIDReachItsVariable) {
    CVariableMgr manager;
    load(manager);
    CString message = "left over";
    EXPECT_FALSE(manager.isValidDataForThisVariable(2, "0", "kg", message));
    EXPECT_EQ(message, "Please enter a number greater than 0!");
    EXPECT_TRUE(manager.isValidDataForThisVariable(2, "1", "kg", message));
    EXPECT_TRUE(message.IsEmpty());
    EXPECT_TRUE(manager.isValidDataForThisVariable(1, "anything", "", message));

    // Rule 6 is a plain number, so the unit passed along is dropped and the save still succeeds.
    ASSERT_TRUE(manager.saveVariableData(6, "2.5", "ignored"));
    EXPECT_EQ(manager.getVariableData(6)->getDoubleValue(), 2.5);
    EXPECT_TRUE(manager.getVariableData(6)->getUOM().IsEmpty());

    ASSERT_TRUE(manager.saveMaterialOrEquipmentData(9, 14));
    EXPECT_EQ(manager.getVariableData(9)->getLongValue(), 14);
    // True means only that the variable was found. A text variable takes no ID, and the call
    // clears its text "stir", so it holds no data afterwards.
    ASSERT_TRUE(manager.saveMaterialOrEquipmentData(1, 14));
    EXPECT_FALSE(manager.variableDataIsSpecified(1));

    ASSERT_TRUE(manager.setVariableData(CDataExchangeVariableValues(1, "again", 0, "", -1)));
    EXPECT_EQ(manager.getVariableData(1)->getStringValue(), "again");
}

TEST_F(VariableMgrTest, DisplayReportsWhetherTheIDIsHeld) {
    CVariableMgr manager;
    load(manager);
    CString value;
    CString unit = "left over";
    // The text variable's own answer is false; the manager's is that it holds it.
    EXPECT_TRUE(manager.getVariableDisplayData(1, value, unit, false));
    EXPECT_EQ(value, "stir");
    EXPECT_TRUE(unit.IsEmpty());
    // Variable 6 has no value, so the text comes back empty, but the result stays true because the
    // ID is held.
    EXPECT_TRUE(manager.getVariableDisplayData(6, value, unit, true));
    EXPECT_TRUE(value.IsEmpty());
}

TEST_F(VariableMgrTest, CopiesHoldSeparateEqualVariables) {
    CVariableMgr source;
    load(source);
    // Changes a value after loading, so a copy that read the state again instead of taking the
    // current values would be caught.
    ASSERT_TRUE(source.saveVariableData(6, "0.5", ""));

    CVariableMgr copied(source);
    CVariableMgr assigned;
    assigned = source;
    // This target already holds the same five variables, so the assignment has to replace them and
    // not append to them: the ID lists are compared below.
    CVariableMgr replaced;
    load(replaced);
    replaced = source;

    for (CVariableMgr* copy : {&copied, &assigned, &replaced}) {
        EXPECT_EQ(idsOf(*copy), idsOf(source));
        for (long id : idsOf(source)) {
            SCOPED_TRACE("id " + std::to_string(id));
            const CVariableData* mine = copy->getVariableData(id);
            const CVariableData* theirs = source.getVariableData(id);
            // The addresses must differ although the contents match; the loop at the end of each
            // round and the source checks after it rely on that separation.
            ASSERT_NE(mine, theirs);
            EXPECT_EQ(mine->getVariableName(), theirs->getVariableName());
            EXPECT_EQ(mine->getValidationRule(), theirs->getValidationRule());
            EXPECT_EQ(mine->getUOMBasis(), theirs->getUOMBasis());
            EXPECT_EQ(mine->getDropDownList(), theirs->getDropDownList());
            EXPECT_EQ(mine->getStringValue(), theirs->getStringValue());
            EXPECT_EQ(mine->getDoubleValue(), theirs->getDoubleValue());
            EXPECT_EQ(mine->getUOM(), theirs->getUOM());
            EXPECT_EQ(mine->getLongValue(), theirs->getLongValue());
        }
        // Equality compares which variable objects are held, so a copy with equal contents is
        // still unequal to its source.
        EXPECT_FALSE(*copy == source);
        EXPECT_TRUE(*copy != source);
        ASSERT_TRUE(copy->saveVariableData(2, "99", "t"));
    }
    EXPECT_EQ(source.getVariableData(2)->getDoubleValue(), 12.5);
    EXPECT_EQ(source.getVariableData(2)->getUOM(), "kg");
}

TEST_F(VariableMgrTest, EqualityIsIdentityOfTheHeldVariables) {
    CVariableMgr empty;
    CVariableMgr otherEmpty;
    // Two managers without variables are equal, because there is no held object in which they
    // could differ.
    EXPECT_TRUE(empty == otherEmpty);
    EXPECT_TRUE(CVariableMgr(empty) == empty);
    EXPECT_FALSE(empty != otherEmpty);

    CVariableMgr loaded;
    load(loaded);
    EXPECT_TRUE(loaded == loaded);
    EXPECT_FALSE(loaded != loaded);
    EXPECT_FALSE(loaded == empty);

    CVariableMgr sameState;
    load(sameState);
    // Both were loaded from the same state and hold equal data, but in objects of their own, so
    // they are unequal.
    EXPECT_FALSE(loaded == sameState);
}

TEST_F(VariableMgrTest, AssigningAManagerToItselfKeepsItsVariablesAndAccessObject) {
    CVariableMgr manager;
    load(manager);
    const CVariableData* first = manager.getVariableData(1);

    // Access objects talk to the backend that was current when they were
    // made: a later backend is seen only by a new access object.
    ScriptedVariables laterBackend;
    VariableScript& later = laterBackend.script;
    const CVariableMgr& self = manager;
    const CVariableMgr& result = (manager = self);
    EXPECT_EQ(&result, &manager);
    // The variable must still be the same object, not merely an equal one: self-assignment may
    // neither free the list nor build it anew.
    EXPECT_EQ(manager.getVariableData(1), first);
    EXPECT_EQ(idsOf(manager), (std::vector<long>{1, 2, 6, 8, 9}));
    EXPECT_EQ(manager.getVariableData(1)->getStringValue(), "stir");

    // The read still goes to the fixture's backend. Had the assignment dropped the access object,
    // a new one would have been made here and the request would appear in the later script.
    EXPECT_TRUE(manager.readSignatureFromDBUsingStateID(kState));
    EXPECT_TRUE(later.signatureCalls.empty());
}

TEST_F(VariableMgrTest, TheAccessObjectIsNeverShared) {
    CVariableMgr source;
    load(source);
    CVariableMgr assigned;
    // Loading gives this manager an access object made under the first backend, so the assignment
    // below has to discard one and not just leave an empty place.
    load(assigned);

    ScriptedVariables laterBackend;
    VariableScript& later = laterBackend.script;
    // The same state ID has other contents in the later backend, so the IDs read tell which
    // backend answered: 40 for the later one, five IDs for the first.
    later.signatures[kState] = {signature(40, "Later", 1)};

    // A copy and an assigned manager have no access object until they need one.
    CVariableMgr copied(source);
    assigned = source;
    for (CVariableMgr* manager : {&copied, &assigned}) {
        EXPECT_TRUE(manager->readSignatureFromDBUsingStateID(kState));
        EXPECT_EQ(idsOf(*manager), std::vector<long>{40});
    }
    // One request from each of the two managers. The count must stay at 2 after the source reads
    // again, since the source still talks to the first backend.
    EXPECT_EQ(later.signatureCalls.size(), 2u);

    // The source keeps its own.
    EXPECT_TRUE(source.readSignatureFromDBUsingStateID(kState));
    EXPECT_EQ(idsOf(source), (std::vector<long>{1, 2, 6, 8, 9}));
    EXPECT_EQ(later.signatureCalls.size(), 2u);
}

// The manager over the model store: signatures and initial values as stored.
class VariableMgrStoreTest : public ::testing::Test {
  protected:
    // Fails a test in which a message box came up, so even the reads from an unreadable store have
    // to report failure through their result alone.
    void TearDown() override { EXPECT_TRUE(m_boxes.texts().empty()); }

    zrtest::ModelFixture m_model;
    zrtest::MessageBoxCapture m_boxes;
};

// State 10 holds a variable of every rule, a rule beyond the range of int,
// a duplicate ID and a value for an ID without signature.
constexpr char kEveryRuleState[] =
    "INSERT INTO variable_signatures (state_id, position, variable_id, name, validation_rule, "
    "uom_basis, drop_down_choices) VALUES "
    "(10, 1, 100, 'Rule 0', 0, '', 'one;two'), (10, 2, 101, 'Rule 1', 1, '', ''), "
    "(10, 3, 102, 'Mass', 2, 'Mass', ''), (10, 4, 103, 'Volume', 3, 'Volume', ''), "
    "(10, 5, 104, 'Temperature', 4, 'Temperature', ''), (10, 6, 105, 'Fraction', 5, '', ''), "
    "(10, 7, 106, 'Offset', 6, '', ''), (10, 8, 107, 'Count', 7, '', ''), "
    "(10, 9, 108, 'Solvent', 8, '', ''), (10, 10, 109, 'Vessel', 9, '', ''), "
    "(10, 11, 110, 'Pressure', 10, 'Pressure', ''), (10, 12, 111, 'Rule 11', 11, '', ''), "
    "(10, 13, 112, 'Rule -3', -3, '', ''), (10, 14, 113, 'Wide rule', 4294967298, '', ''), "
    "(10, 15, 102, 'Mass again', 6, '', '');"
    "INSERT INTO variable_initial_values (state_id, position, variable_id, string_value, "
    "double_value, uom, long_value) VALUES "
    "(10, 1, 100, 'first', NULL, '', -1), (10, 2, 102, 'ignored', 12.5, 'kg', 7), "
    "(10, 3, 104, '', 25, 'C', -1), (10, 4, 105, '', 0.25, 'kg', -1), "
    "(10, 5, 106, '', NULL, '', -1), (10, 6, 108, '', NULL, '', 3), "
    "(10, 7, 109, '', NULL, '', 501), (10, 8, 110, '', 1.5, 'bar(g)', -1), "
    "(10, 9, 111, 'eleven', 4, 'kg', 9), (10, 10, 999, 'nobody', 1, 'kg', 1), "
    "(10, 11, 103, '', 2, '', -1);";

TEST_F(VariableMgrStoreTest, TheStoredStateBecomesVariablesWithValues) {
    m_model.exec(kEveryRuleState);
    CVariableMgr manager;
    ASSERT_TRUE(manager.readSignatureFromDBUsingStateID(10));
    ASSERT_TRUE(manager.initializeVariableValuesUsingStateID(10));
    // All fifteen stored signatures are held in order of position, with 102 at the start and again
    // at the end.
    EXPECT_EQ(idsOf(manager), (std::vector<long>{100, 101, 102, 103, 104, 105, 106, 107, 108, 109,
                                                 110, 111, 112, 113, 102}));
    struct Case {
        long id;
        int type;
        bool specified;
        const char* value;
        const char* unit;
    };
    // Variable 103 has the value 2 but no unit, so it is shown and yet not specified. Variable 105
    // drops its stored "kg" because rule 5 keeps no unit, and 106 shows that a NULL number is read
    // as no value. Rules -3, 11 and the wide one behave as text.
    const std::vector<Case> cases = {
        {100, 0, true, "first", ""},  {101, 0, false, "", ""},   {102, 1, true, "12.5", "kg"},
        {103, 1, false, "2", ""},     {104, 1, true, "25", "C"}, {105, 2, true, "0.25", ""},
        {106, 2, false, "", ""},      {107, 2, false, "", ""},   {110, 1, true, "1.5", "bar(g)"},
        {111, 0, true, "eleven", ""}, {112, 0, false, "", ""},   {113, 0, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("id " + std::to_string(c.id));
        EXPECT_EQ(manager.getVariableType(c.id), c.type);
        EXPECT_EQ(manager.variableDataIsSpecified(c.id), c.specified);
        CString value;
        CString unit;
        EXPECT_TRUE(manager.getVariableDisplayData(c.id, value, unit, false));
        EXPECT_EQ(value.str(), c.value);
        EXPECT_EQ(unit.str(), c.unit);
    }
    EXPECT_EQ(manager.getVariableName(102), "Mass");
    EXPECT_EQ(manager.getUOMBasis(102), "Mass");
    EXPECT_EQ(manager.getDropDownList(100), "one;two");
    // The record for 102 also carries the text "ignored" and the number 7. A number with unit
    // takes only 12.5 and "kg", so the other two fields stay empty.
    EXPECT_EQ(manager.getVariableData(102)->getLongValue(), -1);
    EXPECT_TRUE(manager.getVariableData(102)->getStringValue().IsEmpty());
    // The IDs are checked directly because this fixture has no materials database from which a tag
    // could be shown.
    EXPECT_EQ(manager.getVariableData(108)->getLongValue(), 3);
    EXPECT_EQ(manager.getVariableData(109)->getLongValue(), 501);
    EXPECT_EQ(manager.getVariableType(108), 3);
    EXPECT_EQ(manager.getVariableType(109), 4);
    // The stored value for 999 has no signature and must not create a variable.
    EXPECT_EQ(manager.getVariableData(999), nullptr);
}

TEST_F(VariableMgrStoreTest, EditedUserInputValidatesAndSaves) {
    m_model.exec(kEveryRuleState);
    CVariableMgr manager;
    ASSERT_TRUE(manager.readSignatureFromDBUsingStateID(10));
    CString message;
    // 2000 would be within the limits in K, but in C the upper limit is 1726.85. Only the
    // signatures have been read so far, which is enough for validation.
    EXPECT_FALSE(manager.isValidDataForThisVariable(104, "2000", "C", message));
    EXPECT_EQ(message, "The valid temperature range is from -272.15 to 1726.85 C");
    EXPECT_FALSE(manager.isValidDataForThisVariable(110, "-2", "bar(g)", message));
    EXPECT_EQ(message, "Please specify pressure greater than -1.01325 bar(g) !");
    EXPECT_TRUE(manager.isValidDataForThisVariable(110, "-1", "BAR(G)", message));
    EXPECT_TRUE(message.IsEmpty());
    // The unit matches whatever its case but is stored as typed, so it is shown as "BAR(G)" again
    // and not in the spelling of the messages.
    ASSERT_TRUE(manager.saveVariableData(110, "-1", "BAR(G)"));
    CString value;
    CString unit;
    manager.getVariableDisplayData(110, value, unit, false);
    EXPECT_EQ(value, "-1");
    EXPECT_EQ(unit, "BAR(G)");
}

TEST_F(VariableMgrStoreTest, EachReadSeesTheStoreAsItIsThen) {
    m_model.exec(kEveryRuleState);
    CVariableMgr manager;
    ASSERT_TRUE(manager.readSignatureFromDBUsingStateID(10));
    ASSERT_TRUE(manager.initializeVariableValuesUsingStateID(10));
    m_model.exec(
        "DELETE FROM variable_signatures WHERE state_id = 10 AND position > 2;"
        "UPDATE variable_initial_values SET string_value = 'second' WHERE variable_id = 100;");
    // The manager works on what it has read: the thirteen deleted signatures still count until the
    // next read of signatures.
    EXPECT_EQ(manager.getNumberOfVariablesManaged(), 15);
    // Reading only the values again picks up the new text "second" while the list keeps its
    // fifteen variables. The next read of signatures then finds positions 1 and 2 only.
    ASSERT_TRUE(manager.initializeVariableValuesUsingStateID(10));
    EXPECT_EQ(manager.getVariableData(100)->getStringValue(), "second");
    ASSERT_TRUE(manager.readSignatureFromDBUsingStateID(10));
    EXPECT_EQ(idsOf(manager), (std::vector<long>{100, 101}));
}

TEST_F(VariableMgrStoreTest, AStateWithoutVariablesIsReadAsEmpty) {
    m_model.exec(kEveryRuleState);
    CVariableMgr manager;
    ASSERT_TRUE(manager.readSignatureFromDBUsingStateID(10));
    // A state without rows is a successful read with no result here, so the list becomes empty but
    // the call returns true. A caller cannot take true to mean that there are variables.
    EXPECT_TRUE(manager.readSignatureFromDBUsingStateID(11));
    EXPECT_EQ(manager.getNumberOfVariablesManaged(), 0);
    EXPECT_TRUE(manager.initializeVariableValuesUsingStateID(11));
}

TEST_F(VariableMgrStoreTest, AStoreThatCannotBeReadEmptiesTheManager) {
    m_model.exec(kEveryRuleState);
    CVariableMgr manager;
    ASSERT_TRUE(manager.readSignatureFromDBUsingStateID(10));
    ASSERT_TRUE(manager.initializeVariableValuesUsingStateID(10));
    CVariableMgr copy(manager);

    // The manager has already read from the store, so the failures below show that a changed path
    // also affects a manager in use.
    zrdataio::setModelPath(m_model.folder().file("missing.zrmodel"));
    // The order of the two reads matters for the test: a failed read of values clears the fifteen
    // variables but keeps them, and a failed read of signatures then removes them.
    EXPECT_FALSE(manager.initializeVariableValuesUsingStateID(10));
    EXPECT_EQ(manager.getNumberOfVariablesManaged(), 15);
    EXPECT_FALSE(manager.variableDataIsSpecified(-1));
    EXPECT_FALSE(manager.readSignatureFromDBUsingStateID(10));
    EXPECT_EQ(manager.getNumberOfVariablesManaged(), 0);

    // The copy made before holds its own variables and values.
    EXPECT_EQ(copy.getNumberOfVariablesManaged(), 15);
    EXPECT_EQ(copy.getVariableData(100)->getStringValue(), "first");
    // Points the path back to the fixture's own model, which the two failed reads above needed to
    // be out of reach.
    zrdataio::setModelPath(m_model.path());
}

// The manager over the model store and a materials database.
class VariableMgrCatalogueTest : public zrtest::CatalogueTest {
  protected:
    // Equipment 501 is the one that the stored value of variable 109 refers to. The stored value 3
    // of variable 108 has no matching material here, so the test sets an ID of its own.
    void SetUp() override {
        CatalogueTest::SetUp();
        materials.addMaterial("Water", "101");
        materials.addMaterial("Ethanol", "102");
        model.exec(kEveryRuleState);
        model.exec(
            "INSERT INTO equipment (equipment_id, tag) VALUES (501, 'R-101'), (503, 'TK-200')");
    }

    zrtest::ModelFixture model;
};

TEST_F(VariableMgrCatalogueTest, MaterialAndEquipmentVariablesShowAndTakeTags) {
    CVariableMgr manager;
    ASSERT_TRUE(manager.readSignatureFromDBUsingStateID(10));
    ASSERT_TRUE(manager.initializeVariableValuesUsingStateID(10));
    // Replaces the stored ID 3, which belongs to no material in this database, with the ID of
    // Ethanol.
    manager.setVariableData(CDataExchangeVariableValues(108, "", UNDEFINED_DOUBLE, "", 102));

    CString value;
    CString unit = "left over";
    EXPECT_TRUE(manager.getVariableDisplayData(108, value, unit, false));
    EXPECT_EQ(value, "Ethanol");
    EXPECT_TRUE(unit.IsEmpty());
    EXPECT_TRUE(manager.getVariableDisplayData(109, value, unit, false));
    EXPECT_EQ(value, "R-101");

    // The lower-case name is matched to ID 101. Only the ID is kept, so the display below gives
    // the catalogue's spelling "Water".
    ASSERT_TRUE(manager.saveVariableData(108, "water", ""));
    ASSERT_TRUE(manager.saveVariableData(109, "TK-200", ""));
    EXPECT_EQ(manager.getVariableData(108)->getLongValue(), 101);
    EXPECT_EQ(manager.getVariableData(109)->getLongValue(), 503);
    EXPECT_TRUE(manager.getVariableDisplayData(108, value, unit, false));
    EXPECT_EQ(value, "Water");

    // The save returns true because the variable is held, although the tag is unknown. The ID 503
    // stored before must be gone, so callers need variableDataIsSpecified to notice an unmatched
    // tag.
    ASSERT_TRUE(manager.saveVariableData(109, "No such vessel", ""));
    EXPECT_FALSE(manager.variableDataIsSpecified(109));
    ASSERT_TRUE(manager.saveMaterialOrEquipmentData(109, 501));
    EXPECT_TRUE(manager.getVariableDisplayData(109, value, unit, false));
    EXPECT_EQ(value, "R-101");

    // A copy shows the same tags from values of its own.
    CVariableMgr copy(manager);
    ASSERT_TRUE(copy.saveMaterialOrEquipmentData(108, 102));
    EXPECT_TRUE(copy.getVariableDisplayData(108, value, unit, false));
    EXPECT_EQ(value, "Ethanol");
    EXPECT_EQ(manager.getVariableData(108)->getLongValue(), 101);
    EXPECT_TRUE(boxes.texts().empty());
}

// The stream iterators copy the text unchanged, with its white space. A file that cannot be opened
// gives an empty string instead of an error, so the caller has to check for that.
std::string textOfFile(const char* path) {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The manager over the sample model and the sample materials database.
class VariableMgrSampleTest : public zrtest::CatalogueTest {
  protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        const std::string sampleMaterials = textOfFile(ZR_SAMPLE_MATERIALS);
        const std::string sampleModel = textOfFile(ZR_SAMPLE_MODEL);
        // An empty string means that the file was not read. A fatal failure in SetUp keeps the
        // test body from running on empty databases.
        ASSERT_FALSE(sampleMaterials.empty());
        ASSERT_FALSE(sampleModel.empty());
        materials.exec(sampleMaterials);
        model.exec(sampleModel);
    }

    // Value and unit text of each variable, "value|unit", in list order.
    static std::vector<std::string> shown(const CVariableMgr& manager) {
        std::vector<std::string> texts;
        // Each text is fetched by ID, so a duplicate ID shows the value of its first holder twice,
        // as with 13 in state 2.
        for (long id : idsOf(manager)) {
            CString value;
            CString unit;
            EXPECT_TRUE(manager.getVariableDisplayData(id, value, unit, false));
            texts.push_back(value.str() + "|" + unit.str());
        }
        return texts;
    }

    zrtest::ModelFixture model;
};

TEST_F(VariableMgrSampleTest, EachStateShowsItsInitialValues) {
    struct Case {
        long state;
        std::vector<long> ids;
        std::vector<std::string> shown;
    };
    // The expected texts cover each type: state 1 has text, numbers with units, a material and an
    // equipment shown by tag, and a volume of 0 that appears as "0" and not as missing. Plain
    // numbers such as 0.95 in state 2 have nothing after the bar.
    const std::vector<Case> cases = {
        {1,
         {1, 2, 3, 4, 5, 8, 9, 10},
         {"Water first|", "None|", "500|kg", "0|L", "25|C", "Water|", "R-101|", "0.5|bar(g)"}},
        // The second variable 13 is unreachable, and the value for 99 has no
        // variable to go to.
        {2,
         {5, 6, 7, 11, 12, 13, 13},
         {"78.3|C", "0.95|", "-45.2|", "1.5|", "120|rpm", "Ethanol|", "Ethanol|"}},
        {3, {14, 15, 16, 17, 18}, {"TK-201|", "L-12|", "Sodium Chloride|", "1.2|bar(g)", "15|L"}},
    };
    // One manager goes through all three states, so variables or values left over from the state
    // before would spoil the lists of the next.
    CVariableMgr manager;
    for (const Case& c : cases) {
        SCOPED_TRACE("state " + std::to_string(c.state));
        ASSERT_TRUE(manager.readSignatureFromDBUsingStateID(c.state));
        ASSERT_TRUE(manager.initializeVariableValuesUsingStateID(c.state));
        EXPECT_EQ(idsOf(manager), c.ids);
        EXPECT_EQ(shown(manager), c.shown);
        EXPECT_TRUE(manager.variableDataIsSpecified(-1));
        EXPECT_EQ(manager.getVariableData(99), nullptr);
    }
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(VariableMgrSampleTest, EveryRuleChecksTheInputOfItsVariable) {
    struct Case {
        long state;
        long id;
        const char* value;
        const char* unit;
        bool accepted;
        const char* message;
    };
    // The rows lie at or just beyond the limits: 0 fails for variable 3 but passes for variable 4,
    // and 1 fails for variable 6, whose range leaves out both ends. Unknown tags pass, since
    // validation makes no lookup. ID 99 has a stored value in state 2 but no variable, so it is
    // reported as not found.
    const std::vector<Case> cases = {
        {1, 1, "Ethanol first", "", true, ""},
        {1, 2, "anything", "kg", true, ""},
        {1, 3, "0", "kg", false, "Please enter a number greater than 0!"},
        {1, 3, "10", "", false, "Please enter a unit of measure!"},
        {1, 4, "0", "L", true, ""},
        {1, 4, "-1", "L", false, "Please enter a number greater than or equal to 0!"},
        {1, 5, "-300", "C", false, "The valid temperature range is from -272.15 to 1726.85 C"},
        {1, 8, "No such material", "", true, ""},
        {1, 9, "No such vessel", "", true, ""},
        {1, 10, "-1.5", "bar(g)", false, "Please specify pressure greater than -1.01325 bar(g) !"},
        {2, 6, "1", "", false, "Please enter a number greater than 0 and less than 1!"},
        {2, 7, "abc", "", false, "Please enter a number!"},
        {2, 11, "0", "", false, "Please enter a number greater than 0!"},
        {2, 99, "42", "", false, "Variable with ID: 99 was not found!"},
    };
    CVariableMgr manager;
    for (const Case& c : cases) {
        SCOPED_TRACE("state " + std::to_string(c.state) + " id " + std::to_string(c.id));
        // Reading the signatures is enough, because the verdict depends on the rule and the input
        // and not on a stored value.
        ASSERT_TRUE(manager.readSignatureFromDBUsingStateID(c.state));
        CString message = "left over";
        EXPECT_EQ(manager.isValidDataForThisVariable(c.id, c.value, c.unit, message), c.accepted);
        EXPECT_EQ(message.str(), c.message);
    }
}

TEST_F(VariableMgrSampleTest, MaterialAndEquipmentVariablesTakeTagsOfTheSampleCatalogues) {
    struct Case {
        long id;
        const char* tag;
        long stored;
        const char* shown;
    };
    // Both catalogues match whatever the case: "dr-401" finds 505 and is shown as "DR-401". Argon
    // and R-999 are unknown and must replace the ID left by the row before with -1.
    const std::vector<Case> cases = {
        {8, "acetone", 104, "Acetone"},
        {8, "Activated Carbon", 109, "Activated Carbon"},
        // A material without ID is found by its name but has no ID to show.
        {8, "Nitrogen", UNDEFINED_LONG, ""},
        {8, "Argon", -1, ""},
        {9, "dr-401", 505, "DR-401"},
        {9, "R-999", -1, ""},
    };
    CVariableMgr manager;
    ASSERT_TRUE(manager.readSignatureFromDBUsingStateID(1));
    ASSERT_TRUE(manager.initializeVariableValuesUsingStateID(1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        ASSERT_TRUE(manager.saveVariableData(c.id, c.tag, ""));
        EXPECT_EQ(manager.getVariableData(c.id)->getLongValue(), c.stored);
        EXPECT_EQ(manager.variableDataIsSpecified(c.id), c.stored != -1);
        CString value;
        CString unit;
        // True for each row, even where the text is empty, because variables 8 and 9 are held.
        EXPECT_TRUE(manager.getVariableDisplayData(c.id, value, unit, false));
        EXPECT_EQ(value.str(), c.shown);
    }
    // Unknown tags and a material without an ID are ordinary results here and must not raise a
    // message box, unlike a database that cannot be opened.
    EXPECT_TRUE(boxes.texts().empty());
}

}  // namespace
