// SPDX-License-Identifier: Apache-2.0
#include "variables/VariableData.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "catalogue/CatalogueFixture.h"
#include "foundation/UndefinedValues.h"
#include "support/ModelFixture.h"

namespace {

// Type codes as callers see them.
constexpr int kText = 0;
// Types 1 and 2 both count as numbers for valueIsANumber, but only type 1 keeps a unit and needs
// one before its data counts as complete.
constexpr int kNumberWithUnit = 1;
constexpr int kNumber = 2;
constexpr int kMaterial = 3;
constexpr int kEquipment = 4;

// The value slot of a variable, compared as a whole.
struct Slot {
    std::string stringValue;
    // UNDEFINED_DOUBLE marks a missing number.
    double doubleValue;
    // Filled only for type kNumberWithUnit; the other types leave it empty even when a unit is
    // passed in.
    std::string uom;
    // ID of the chosen material or equipment, with -1 for none.
    long longValue;
};

// The state after construction, after resetData and after taking a blank record. Zero could not
// mark emptiness, because 0 is both a valid number and an ID that gets stored as it is.
const Slot kEmptySlot{"", UNDEFINED_DOUBLE, "", -1};

// Compares all four fields whatever the type of the variable, so a leftover in a field that the
// type does not use also fails. The doubles are compared exactly, without tolerance.
void expectSlot(const CVariableData& variable, const Slot& expected) {
    EXPECT_EQ(variable.getStringValue().str(), expected.stringValue);
    EXPECT_EQ(variable.getDoubleValue(), expected.doubleValue);
    EXPECT_EQ(variable.getUOM().str(), expected.uom);
    EXPECT_EQ(variable.getLongValue(), expected.longValue);
}

// The fixed ID 7 matters to the tests that check that a change of value leaves the ID alone.
CVariableData variableWithRule(int rule) {
    return CVariableData(7, "Charge", rule);
}

TEST(VariableData, EachRuleGivesItsType) {
    struct Case {
        int rule;
        int type;
    };
    // Rules 2 to 4 and 10 give a number with unit, 5 to 7 a plain number, 8 a material and 9 an
    // equipment. Whatever lies outside 2 to 10, negative rules and INT_MAX included, falls back to
    // text instead of failing.
    const std::vector<Case> cases = {
        {INT_MIN, kText},      {-1, kText},          {0, kText},           {1, kText},
        {2, kNumberWithUnit},  {3, kNumberWithUnit}, {4, kNumberWithUnit}, {5, kNumber},
        {6, kNumber},          {7, kNumber},         {8, kMaterial},       {9, kEquipment},
        {10, kNumberWithUnit}, {11, kText},          {100, kText},         {INT_MAX, kText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("rule " + std::to_string(c.rule));
        EXPECT_EQ(CVariableData::determineTypeFromValidationRule(c.rule), c.type);
        const CVariableData variable = variableWithRule(c.rule);
        EXPECT_EQ(variable.getValidationRule(), c.rule);
        EXPECT_EQ(variable.getVariableType(), c.type);
        EXPECT_EQ(variable.valueIsANumber(), c.type == kNumberWithUnit || c.type == kNumber);
    }
}

TEST(VariableData, NewVariablesHaveNoValueAndAreUserDefined) {
    const CVariableData blank;
    EXPECT_EQ(blank.getVariableID(), -1);
    EXPECT_TRUE(blank.getVariableName().IsEmpty());
    EXPECT_EQ(blank.getValidationRule(), 1);
    EXPECT_EQ(blank.getVariableType(), kText);

    const CVariableData named(12, "Mass", 2);
    EXPECT_EQ(named.getVariableID(), 12);
    EXPECT_EQ(named.getVariableName(), "Mass");
    EXPECT_EQ(named.getValidationRule(), 2);
    EXPECT_EQ(named.getVariableType(), kNumberWithUnit);

    // The two constructors differ in the definition they give, but both must leave the slot empty
    // and mark the variable as user defined.
    for (const CVariableData* variable : {&blank, &named}) {
        EXPECT_TRUE(variable->isUserDefined());
        EXPECT_TRUE(variable->getUOMBasis().IsEmpty());
        EXPECT_TRUE(variable->getDropDownList().IsEmpty());
        expectSlot(*variable, kEmptySlot);
        EXPECT_FALSE(variable->containsData());
    }
}

TEST(VariableData, DefinitionSettersKeepTheValue) {
    CVariableData variable(3, "Temperature", 4);
    // A value is stored before the setters run, so a setter that reset the slot would lose the 25
    // C checked at the end.
    variable.saveVariableData("25", "C");
    variable.setVariableID(30);
    variable.setIsUserDefined(false);
    variable.setUOMBasis("Temperature;Absolute");
    variable.setDropDownList("A|B|;C");
    EXPECT_EQ(variable.getVariableID(), 30);
    EXPECT_FALSE(variable.isUserDefined());
    EXPECT_EQ(variable.getUOMBasis(), "Temperature;Absolute");
    EXPECT_EQ(variable.getDropDownList(), "A|B|;C");
    expectSlot(variable, {"", 25, "C", -1});
}

// One input with its expected verdict and exact message. An empty message does not by itself mean
// acceptance: a pressure with a unit but no value is refused without any text.
struct ValidationCase {
    int rule;
    const char* value;
    const char* unit;
    bool accepted;
    const char* message;
};

constexpr char kNotANumber[] = "Please enter a number!";
constexpr char kAboveZero[] = "Please enter a number greater than 0!";
constexpr char kAtLeastZero[] = "Please enter a number greater than or equal to 0!";
constexpr char kOpenUnitRange[] = "Please enter a number greater than 0 and less than 1!";
constexpr char kNoUnit[] = "Please enter a unit of measure!";

TEST(VariableData, ValidationByRule) {
    // The text is parsed first, then the bound is checked, then the unit: for rule 2, "abc" is not
    // a number, "0" without a unit gets the bound message, and "3" without a unit gets the unit
    // message. Rules 4 and 10 take their range and unit messages from the temperature and pressure
    // checks, so their wording for a missing unit differs from kNoUnit. Zero passes rule 10 in
    // bar(g) but not in bar.
    const std::vector<ValidationCase> cases = {
        // Text rules, other numbers, material and equipment take any text.
        {0, "anything at all", "", true, ""},
        {1, "abc", "kg", true, ""},
        {-1, "abc", "", true, ""},
        {11, "abc", "", true, ""},
        {8, "no such material", "", true, ""},
        {8, "12", "kg", true, ""},
        {9, "no such equipment", "", true, ""},
        // Rule 2: greater than 0, with a unit.
        {2, "0", "kg", false, kAboveZero},
        {2, "-1", "kg", false, kAboveZero},
        {2, "0.001", "kg", true, ""},
        {2, "3", "", false, kNoUnit},
        {2, "0", "", false, kAboveZero},
        {2, "abc", "kg", false, kNotANumber},
        {2, "12abc", "kg", false, kNotANumber},
        // Rule 3: greater than or equal to 0, with a unit.
        {3, "0", "kg", true, ""},
        {3, "-0.5", "kg", false, kAtLeastZero},
        {3, "2", "", false, kNoUnit},
        {3, "-0", "kg", false, kNotANumber},
        // Rule 4: a temperature within its unit's range.
        {4, "25", "C", true, ""},
        {4, "1", "K", true, ""},
        {4, "0.999", "K", false, "The valid temperature range is from 1 to 2000 K"},
        {4, "-272.16", "C", false, "The valid temperature range is from -272.15 to 1726.85 C"},
        {4, "25", "", false, "Please specify the unit of measure!"},
        {4, "25", "c", false, "Invalid temperature unit of measure!"},
        {4, "warm", "C", false, kNotANumber},
        // Rule 5: strictly between 0 and 1; the unit is not looked at.
        {5, "0.5", "", true, ""},
        {5, "0.5", "kg", true, ""},
        {5, "1", "", false, kOpenUnitRange},
        {5, "0", "", false, kOpenUnitRange},
        {5, "0.9999999", "", true, ""},
        // Rule 6: any number.
        {6, "-7", "", true, ""},
        {6, "1e300", "", true, ""},
        {6, "abc", "", false, kNotANumber},
        // Rule 7: greater than 0; the unit is not looked at.
        {7, "0", "", false, kAboveZero},
        {7, "2", "", true, ""},
        {7, "-2", "kg", false, kAboveZero},
        // Rule 10: pressure.
        {10, "abc", "bar(g)", false, kNotANumber},
        {10, "5", "bar", true, ""},
        {10, "5", "", false, "Please specify pressure unit !"},
        {10, "0", "bar(g)", true, ""},
        {10, "-1.01325", "bar(g)", false, "Please specify pressure greater than -1.01325 bar(g) !"},
        {10, "0", "bar", false, "Please specify pressure (greater than 0) !"},
        {10, "-5", "", false, "Please specify pressure (greater than 0) !"},
    };
    for (const ValidationCase& c : cases) {
        SCOPED_TRACE("rule " + std::to_string(c.rule) + " value '" + c.value + "' unit '" + c.unit +
                     "'");
        const CVariableData variable = variableWithRule(c.rule);
        // The old text shows that an accepted input clears the message, since the expected text is
        // then empty.
        CString message = "left over";
        EXPECT_EQ(variable.isValidDataForThisVariable(c.value, c.unit, message), c.accepted);
        EXPECT_EQ(message.str(), c.message);
    }
}

TEST(VariableData, NotANumberFailsEveryBoundedRule) {
    // Whether or not the parser takes "nan" for a number, a bounded rule never
    // accepts it as a value.
    for (int rule : {2, 3, 5, 7}) {
        SCOPED_TRACE("rule " + std::to_string(rule));
        CString message;
        // The exact message is left open because it depends on the parser: if "nan" is refused as
        // a number one text appears, and if it is parsed the bound gives another. NaN compares
        // false with everything, so a bound written as "refuse if value <= 0" would accept it.
        EXPECT_FALSE(variableWithRule(rule).isValidDataForThisVariable("nan", "kg", message));
        EXPECT_FALSE(message.IsEmpty());
    }
}

TEST(VariableData, AnEmptyEntryIsAcceptableForEveryRule) {
    // Rules -1 to 11 take in those with a check of their own and some free-text rules on both
    // sides. Value and unit are both empty here; giving a unit alone changes the outcome for some
    // rules.
    for (int rule = -1; rule <= 11; ++rule) {
        SCOPED_TRACE("rule " + std::to_string(rule));
        CString message = "left over";
        EXPECT_TRUE(variableWithRule(rule).isValidDataForThisVariable("", "", message));
        EXPECT_TRUE(message.IsEmpty());
    }
}

// A value of 1e35 is above 0 and passes rules 2, 3 and 7. It is not below 1, so rule 5 refuses it,
// and it exceeds 1726.85, so rule 4 does too. Rule 10 recognises the marker and refuses it without
// a message.
TEST(VariableData, AnEmptyValueWithAUnitMeetsTheChecksAsNoValue) {
    // The empty value text parses to UNDEFINED_DOUBLE without complaint, so the
    // checks see 1e35.
    const std::vector<ValidationCase> cases = {
        {2, "", "kg", true, ""},
        {3, "", "kg", true, ""},
        {4, "", "C", false, "The valid temperature range is from -272.15 to 1726.85 C"},
        {5, "", "kg", false, kOpenUnitRange},
        {6, "", "kg", true, ""},
        {7, "", "kg", true, ""},
        {10, "", "bar(g)", false, ""},
        {1, "", "kg", true, ""},
    };
    for (const ValidationCase& c : cases) {
        SCOPED_TRACE("rule " + std::to_string(c.rule));
        CString message = "left over";
        EXPECT_EQ(variableWithRule(c.rule).isValidDataForThisVariable(c.value, c.unit, message),
                  c.accepted);
        EXPECT_EQ(message.str(), c.message);
    }
}

TEST(VariableData, ValidationStoresNothing) {
    CVariableData variable = variableWithRule(2);
    variable.saveVariableData("4", "kg");
    CString message;
    // Acceptance of 9 lb leaves the stored 4 kg in place. A caller has to save the input in a
    // separate step after validating it.
    EXPECT_TRUE(variable.isValidDataForThisVariable("9", "lb", message));
    expectSlot(variable, {"", 4, "kg", -1});
}

TEST(VariableData, SavingUserInputByType) {
    struct Case {
        int rule;
        const char* value;
        const char* unit;
        Slot slot;
        bool containsData;
    };
    // Saving does not validate: "abc" is stored as 0 and "12abc" as 12, although validation
    // refuses such text, so the check has to come before the save. For rule 2 the number and the
    // unit are both needed for containsData: 5 without a unit is stored but counts as no data, and
    // so does a unit whose value is empty.
    const std::vector<Case> cases = {
        {1, "free text", "kg", {"free text", UNDEFINED_DOUBLE, "", -1}, true},
        {0, "", "kg", kEmptySlot, false},
        {2, "12.5", "kg", {"", 12.5, "kg", -1}, true},
        {2, "5", "", {"", 5, "", -1}, false},
        {2, "", "kg", {"", UNDEFINED_DOUBLE, "kg", -1}, false},
        {10, " 3 ", "bar(g)", {"", 3, "bar(g)", -1}, true},
        {6, "-7", "kg", {"", -7, "", -1}, true},
        {6, "abc", "", {"", 0, "", -1}, true},
        {6, "12abc", "", {"", 12, "", -1}, true},
        {6, "", "", kEmptySlot, false},
        // An empty tag names no material or equipment.
        {8, "", "", kEmptySlot, false},
        {9, "", "", kEmptySlot, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("rule " + std::to_string(c.rule) + " value '" + c.value + "'");
        CVariableData variable = variableWithRule(c.rule);
        variable.saveVariableData(c.value, c.unit);
        expectSlot(variable, c.slot);
        EXPECT_EQ(variable.containsData(), c.containsData);
    }
}

TEST(VariableData, EveryChangeOfValueClearsTheWholeSlot) {
    // A record that carries something in every value field: each type takes
    // only its own members and nothing of the value before survives.
    const CDataExchangeVariableValues full(7, "text", 2.5, "kg", 42);
    struct Case {
        int rule;
        Slot slot;
    };
    const std::vector<Case> cases = {
        {1, {"text", UNDEFINED_DOUBLE, "", -1}},
        {2, {"", 2.5, "kg", -1}},
        {5, {"", 2.5, "", -1}},
        {8, {"", UNDEFINED_DOUBLE, "", 42}},
        {9, {"", UNDEFINED_DOUBLE, "", 42}},
        {11, {"text", UNDEFINED_DOUBLE, "", -1}},
    };
    const CDataExchangeVariableValues blank;
    for (const Case& c : cases) {
        SCOPED_TRACE("rule " + std::to_string(c.rule));
        CVariableData variable = variableWithRule(c.rule);
        variable.setVariableValues(full);
        expectSlot(variable, c.slot);

        // A blank record acts like a reset: its empty fields overwrite the value just stored.
        variable.setVariableValues(blank);
        expectSlot(variable, kEmptySlot);

        // The slot is filled again so that resetData has something to clear. The ID and the rule
        // must survive it.
        variable.setVariableValues(full);
        variable.resetData();
        expectSlot(variable, kEmptySlot);
        EXPECT_EQ(variable.getVariableID(), 7);
        EXPECT_EQ(variable.getValidationRule(), c.rule);
    }
}

TEST(VariableData, SavingAnotherInputDropsTheUnitOfTheOneBefore) {
    CVariableData variable = variableWithRule(3);
    variable.saveVariableData("5", "kg");
    // The second save passes no unit, and the old "kg" must not be carried over to the 6. Without
    // a unit the variable then counts as holding no data.
    variable.saveVariableData("6", "");
    expectSlot(variable, {"", 6, "", -1});
    EXPECT_FALSE(variable.containsData());
}

TEST(VariableData, TheRecordsVariableIDIsNotTaken) {
    CVariableData variable(7, "Charge", 6);
    // The record's ID is ignored and its value is taken all the same, so the caller has to pick
    // the variable that the record belongs to.
    variable.setVariableValues(CDataExchangeVariableValues(99, "", 1.5, "", -1));
    EXPECT_EQ(variable.getVariableID(), 7);
    EXPECT_EQ(variable.getDoubleValue(), 1.5);
}

TEST(VariableData, SavingAnIDStoresItOnlyInMaterialAndEquipmentVariables) {
    struct Case {
        int rule;
        unsigned long id;
        long stored;
    };
    // Converting -1 to unsigned long gives the largest value of that type. Stored as a long it
    // becomes -1 again, the mark for no ID.
    const unsigned long noID = static_cast<unsigned long>(-1L);
    const std::vector<Case> cases = {
        {8, 5, 5},     {9, 5, 5},  {8, 0, 0},  {8, noID, -1},
        {9, noID, -1}, {1, 5, -1}, {2, 5, -1}, {6, 5, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("rule " + std::to_string(c.rule) + " id " + std::to_string(c.id));
        CVariableData variable = variableWithRule(c.rule);
        // An old value is put in first, because the call clears the slot even where the type takes
        // no ID: a text variable loses "old" and ends up empty.
        variable.setVariableValues(CDataExchangeVariableValues(7, "old", 3, "kg", 77));
        variable.saveMaterialOrEquipmentData(c.id);
        expectSlot(variable, {"", UNDEFINED_DOUBLE, "", c.stored});
        EXPECT_EQ(variable.containsData(), c.stored != -1);
    }
}

TEST(VariableData, DisplayOfValuesThatNeedNoLookup) {
    struct Case {
        int rule;
        CDataExchangeVariableValues record;
        const char* value;
        const char* unit;
        bool numeric;
    };
    // Numbers are shown with eight significant digits and no trailing zeros: 1/3 becomes
    // 0.33333333, -12345678.9 becomes -12345679 and 3.0 becomes 3. An undefined number gives empty
    // text, while its unit is still shown. The result tells whether the type is numeric, not
    // whether there is a value.
    const std::vector<Case> cases = {
        {1, {7, "Stir gently", UNDEFINED_DOUBLE, "", -1}, "Stir gently", "", false},
        {1, {}, "", "", false},
        {2, {7, "", 0.1, "m3", -1}, "0.1", "m3", true},
        {2, {7, "", UNDEFINED_DOUBLE, "m3", -1}, "", "m3", true},
        {4, {7, "", 272.15, "K", -1}, "272.15", "K", true},
        {10, {7, "", 3.0, "bar(g)", -1}, "3", "bar(g)", true},
        {6, {7, "", 1.0 / 3.0, "kg", -1}, "0.33333333", "", true},
        {6, {7, "", -12345678.9, "", -1}, "-12345679", "", true},
        {6, {7, "", 1e-9, "", -1}, "1e-09", "", true},
        {6, {}, "", "", true},
        {8, {}, "", "", false},
        {9, {}, "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("rule " + std::to_string(c.rule) + " value " + c.value);
        CVariableData variable = variableWithRule(c.rule);
        variable.setVariableValues(c.record);
        // Both outputs start with old text, so a path that returned without writing them would
        // show up.
        CString value = "left over";
        CString unit = "left over";
        EXPECT_EQ(variable.getVariableDisplayData(value, unit), c.numeric);
        EXPECT_EQ(value.str(), c.value);
        EXPECT_EQ(unit.str(), c.unit);
    }
}

TEST(VariableData, CopiesCarryEveryMemberAndStaySeparate) {
    CVariableData source(21, "Pressure", 10);
    source.setUOMBasis("Pressure");
    source.setDropDownList("bar(g);psig");
    source.setIsUserDefined(false);
    source.saveVariableData("2.5", "bar(g)");

    CVariableData copied(source);
    CVariableData assigned(5, "Other", 8);
    // The target begins as a material variable with an ID in its slot, so the assignment has to
    // replace the type and clear the old ID as well as copy the new value.
    assigned.saveMaterialOrEquipmentData(3);
    assigned = source;

    for (const CVariableData* copy : {&copied, &assigned}) {
        EXPECT_EQ(copy->getVariableID(), 21);
        EXPECT_EQ(copy->getVariableName(), "Pressure");
        EXPECT_EQ(copy->getValidationRule(), 10);
        EXPECT_EQ(copy->getVariableType(), kNumberWithUnit);
        EXPECT_FALSE(copy->isUserDefined());
        EXPECT_EQ(copy->getUOMBasis(), "Pressure");
        EXPECT_EQ(copy->getDropDownList(), "bar(g);psig");
        expectSlot(*copy, {"", 2.5, "bar(g)", -1});
    }

    // One copy changes its value and the other its definition. The source must keep both, which
    // fails if a copy shares storage with it.
    copied.saveVariableData("7", "psig");
    assigned.setDropDownList("changed");
    expectSlot(source, {"", 2.5, "bar(g)", -1});
    EXPECT_EQ(source.getDropDownList(), "bar(g);psig");
}

TEST(VariableData, AssigningAVariableToItselfChangesNothing) {
    CVariableData variable(4, "Note", 1);
    variable.setUOMBasis("none");
    variable.saveVariableData("keep me", "");
    const CVariableData& self = variable;
    // An assignment that emptied the target before copying would lose "keep me" here, because
    // source and target are the same object.
    const CVariableData& result = (variable = self);
    EXPECT_EQ(&result, &variable);
    EXPECT_EQ(variable.getVariableID(), 4);
    EXPECT_EQ(variable.getVariableName(), "Note");
    EXPECT_EQ(variable.getUOMBasis(), "none");
    expectSlot(variable, {"keep me", UNDEFINED_DOUBLE, "", -1});
}

// Material variables against a materials database and equipment variables
// against the model store, both in temporary folders.
class MaterialAndEquipmentVariables : public zrtest::CatalogueTest {
  protected:
    void SetUp() override {
        // The base set-up runs before the rows are added to the inherited materials database. The
        // material added with a null ID is one that can be found by name but has no ID to store.
        CatalogueTest::SetUp();
        materials.addMaterial("Water", "101");
        materials.addMaterial("Ethanol", "102");
        materials.addMaterial("Nameless ID", nullptr);
        model.exec(
            "INSERT INTO equipment (equipment_id, tag) VALUES (501, 'R-101'), (503, 'TK-200')");
    }

    zrtest::ModelFixture model;
};

TEST_F(MaterialAndEquipmentVariables, SavingByTagStoresTheID) {
    struct Case {
        int rule;
        const char* tag;
        long id;
    };
    // Material names match whatever their case, but a trailing blank prevents a match. The rule
    // chooses the catalogue, so "R-101" is unknown as a material and "Water" as an equipment. A
    // material without an ID yields UNDEFINED_LONG instead of the -1 of a failed search.
    const std::vector<Case> cases = {
        {8, "Water", 101},  {8, "ETHANOL", 102}, {8, "Nameless ID", UNDEFINED_LONG},
        {8, "Unknown", -1}, {8, "Water ", -1},   {8, "R-101", -1},
        {9, "TK-200", 503}, {9, "R-101", 501},   {9, "Unknown", -1},
        {9, "Water", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("rule ") + std::to_string(c.rule) + " tag " + c.tag);
        CVariableData variable = variableWithRule(c.rule);
        // An ID is stored first so that a tag that is not found has to replace it: "Unknown" must
        // leave -1 and not the earlier 7.
        variable.saveMaterialOrEquipmentData(7);
        variable.saveVariableData(c.tag, "kg");
        expectSlot(variable, {"", UNDEFINED_DOUBLE, "", c.id});
        EXPECT_EQ(variable.containsData(), c.id != -1);
        CString message = "left over";
        // Validation does not look the tag up, so "Unknown" is accepted here although saving it
        // stores no ID.
        EXPECT_TRUE(variable.isValidDataForThisVariable(c.tag, "", message));
        EXPECT_TRUE(message.IsEmpty());
    }
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(MaterialAndEquipmentVariables, DisplayShowsTheTag) {
    struct Case {
        int rule;
        long id;
        const char* tag;
    };
    const std::vector<Case> cases = {
        {8, 101, "Water"},  {8, 102, "Ethanol"}, {8, 999, ""}, {8, -1, ""},
        {9, 503, "TK-200"}, {9, 501, "R-101"},   {9, 999, ""}, {9, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("rule " + std::to_string(c.rule) + " id " + std::to_string(c.id));
        CVariableData variable = variableWithRule(c.rule);
        variable.setVariableValues(CDataExchangeVariableValues(7, "", UNDEFINED_DOUBLE, "", c.id));
        CString value = "left over";
        CString unit = "left over";
        EXPECT_FALSE(variable.getVariableDisplayData(value, unit));
        EXPECT_EQ(value.str(), c.tag);
        EXPECT_TRUE(unit.IsEmpty());

        // What is shown saves back to the same value.
        CVariableData again = variableWithRule(c.rule);
        again.saveVariableData(value, "");
        // The round trip works only for an ID with a tag. The unknown 999 is shown as empty text,
        // and saving that text gives -1.
        EXPECT_EQ(again.getLongValue(), c.tag[0] != '\0' ? c.id : -1);
    }
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(MaterialAndEquipmentVariables, AMaterialsDatabaseThatCannotBeOpenedLeavesNoValue) {
    // The path now names a file that was not created. "Water" is in the real database, so the -1
    // below comes from the failed opening and not from a missing entry.
    zrdbconnection::setMaterialsDBPath(materials.folder().file("missing.db").c_str());
    CVariableData variable = variableWithRule(8);
    variable.saveVariableData("Water", "");
    EXPECT_EQ(variable.getLongValue(), -1);
    EXPECT_FALSE(variable.containsData());
    ASSERT_FALSE(boxes.texts().empty());
    EXPECT_EQ(boxes.texts().back(), "Can't open the Material table!");

    // Clearing the captured boxes makes sure that the last check sees a box raised by the display
    // and not the one raised by the save.
    boxes.clear();
    // Storing an ID needs no lookup and succeeds without the database. Showing it needs the tag,
    // so the text is empty while the stored 101 stays.
    variable.saveMaterialOrEquipmentData(101);
    CString value = "left over";
    CString unit;
    EXPECT_FALSE(variable.getVariableDisplayData(value, unit));
    EXPECT_TRUE(value.IsEmpty());
    EXPECT_EQ(variable.getLongValue(), 101);
    ASSERT_FALSE(boxes.texts().empty());
    EXPECT_EQ(boxes.texts().back(), "Can't open the Material table!");
}

}  // namespace
