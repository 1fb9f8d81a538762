// The store functions: making a model store, naming the model in use,
// writing a step's rows and listing the steps.
#include "dataio/ModelStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include "dataio/DataIOInterfaces.h"
#include "support/ModelFixture.h"
#include "support/TempDir.h"
#include "textrecipe/SharedTextRecipeFunctions.h"

namespace {

using zrtest::ModelFixture;
using zrtest::readStep;
using zrtest::rowsFromNotation;
using zrtest::TempDir;

// Restores ZRDATAIO_MODEL and the named model when a test ends.
class ModelChoiceGuard {
  public:
    ModelChoiceGuard() {
        const char* value = std::getenv("ZRDATAIO_MODEL");
        m_hadEnvironment = value != nullptr;
        m_environment = value != nullptr ? value : "";
        unsetenv("ZRDATAIO_MODEL");
    }
    ~ModelChoiceGuard() {
        zrdataio::setModelPath("");
        if (m_hadEnvironment) {
            setenv("ZRDATAIO_MODEL", m_environment.c_str(), 1);
        } else {
            unsetenv("ZRDATAIO_MODEL");
        }
    }

  private:
    bool m_hadEnvironment = false;
    std::string m_environment;
};

TEST(ModelStoreTest, EmptyModelHasEveryTableAndTakesRowsByTheFiveColumns) {
    ModelChoiceGuard guard;
    ModelFixture model;
    model.exec(
        "INSERT INTO text_recipe_rows (step_id, position, row_id, row_type, hidden) "
        "VALUES (1, 2, 20, 'Operation', 0), (1, 1, 10, 'Unit Procedure', 1)");
    EXPECT_EQ(readStep(1), "Unit Procedure 10 (hidden), Operation 20");

    for (const char* table : {"text_recipe_rows", "text_recipe_row_details", "variable_signatures",
                              "variable_initial_values", "equipment", "equipment_states",
                              "scale_invariant_sets", "scale_invariant_members", "steps"}) {
        SCOPED_TRACE(table);
        model.exec(std::string("SELECT * FROM ") + table);
    }
}

TEST(ModelStoreTest, CreateRefusesAnExistingFileAndAnUnwritablePlace) {
    TempDir folder;
    const std::string path = folder.file("model.zrmodel");
    std::string error;
    ASSERT_TRUE(zrdataio::createEmptyModel(path, &error)) << error;
    EXPECT_FALSE(zrdataio::createEmptyModel(path, &error));
    EXPECT_NE(error.find("exists"), std::string::npos) << error;

    error.clear();
    EXPECT_FALSE(zrdataio::createEmptyModel(folder.file("no-such-folder/model.zrmodel"), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(zrdataio::createEmptyModel("", &error));
}

TEST(ModelStoreTest, ModelPathComesFromTheCallThenTheEnvironmentThenNothing) {
    ModelChoiceGuard guard;
    TempDir folder;
    const std::string named = folder.file("named.zrmodel");
    const std::string fromEnvironment = folder.file("environment.zrmodel");
    ASSERT_TRUE(zrdataio::createEmptyModel(named));
    ASSERT_TRUE(zrdataio::createEmptyModel(fromEnvironment));
    ASSERT_TRUE(zrdataio::replaceStepRows(named, 1, rowsFromNotation("Operation 1")));
    ASSERT_TRUE(zrdataio::replaceStepRows(fromEnvironment, 1, rowsFromNotation("Operation 2")));

    EXPECT_EQ(zrdataio::modelPath(), "");
    EXPECT_EQ(readStep(1), "<read failed>");

    setenv("ZRDATAIO_MODEL", fromEnvironment.c_str(), 1);
    EXPECT_EQ(zrdataio::modelPath(), fromEnvironment);
    EXPECT_EQ(readStep(1), "Operation 2");

    zrdataio::setModelPath(named);
    EXPECT_EQ(zrdataio::modelPath(), named);
    EXPECT_EQ(readStep(1), "Operation 1");

    zrdataio::setModelPath("");
    EXPECT_EQ(readStep(1), "Operation 2");
}

TEST(ModelStoreTest, ReplaceStepRowsReplacesOnlyThatStepInOrder) {
    ModelChoiceGuard guard;
    ModelFixture model;
    model.setRows(1, "Unit Procedure 10, Operation 11, Operation 12 (hidden)");
    model.setRows(2, "Operation 21");
    model.setRows(1, "Start Parallel 100, Series, Operation 11, End Parallel");
    EXPECT_EQ(readStep(1), "Start Parallel 100, Series, Operation 11, End Parallel");
    EXPECT_EQ(readStep(2), "Operation 21");

    model.setRows(2, std::vector<zrdataio::StoredRow>{});
    EXPECT_EQ(readStep(2), "");

    std::vector<zrdataio::StepSummary> steps;
    std::string error;
    ASSERT_TRUE(zrdataio::listSteps(model.path(), steps, &error)) << error;
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].stepID, 1);
    EXPECT_EQ(steps[0].rowCount, 4);
}

// "1:3:Reaction 2:1:" for the steps a store lists, with their row counts
// and names.
std::string listed(const std::string& path) {
    std::vector<zrdataio::StepSummary> steps;
    std::string error;
    if (!zrdataio::listSteps(path, steps, &error)) {
        return "<failed: " + error + ">";
    }
    std::string text;
    for (const zrdataio::StepSummary& step : steps) {
        text += (text.empty() ? "" : " ") + std::to_string(step.stepID) + ":" +
                std::to_string(step.rowCount) + ":" + step.name;
    }
    return text;
}

// The same for the steps looked up one by one, "-" for one not found.
std::string lookedUp(const std::string& path, const std::vector<long>& stepIDs) {
    std::string text;
    for (const long stepID : stepIDs) {
        zrdataio::StepSummary step;
        bool found = true;
        std::string error;
        if (!zrdataio::findStep(path, stepID, step, found, &error)) {
            return "<failed: " + error + ">";
        }
        text +=
            (text.empty() ? "" : " ") + (found ? std::to_string(step.stepID) + ":" +
                                                     std::to_string(step.rowCount) + ":" + step.name
                                               : std::string("-"));
    }
    return text;
}

TEST(ModelStoreTest, StepsAreListedWithTheNamesTheStoreGivesThem) {
    ModelChoiceGuard guard;
    ModelFixture model;
    model.setRows(1, "Operation 1, Operation 2, Operation 3");
    model.setRows(2, "Operation 4");
    model.setRows(3, "Operation 5");
    // Step 9 has a name and no rows: a step is listed by its rows.
    model.exec("INSERT INTO steps (step_id, name) VALUES (1, 'Reaction'), (3, ''), (9, 'Spare')");
    EXPECT_EQ(listed(model.path()), "1:3:Reaction 2:1: 3:1:");
    EXPECT_EQ(lookedUp(model.path(), {1, 2, 3, 9, 4}), "1:3:Reaction 2:1: 3:1: - -");

    // A store made before steps had names lists them without.
    model.exec("DROP TABLE steps");
    EXPECT_EQ(listed(model.path()), "1:3: 2:1: 3:1:");
    EXPECT_EQ(lookedUp(model.path(), {1, 9}), "1:3: -");

    model.exec("PRAGMA user_version = 2");
    EXPECT_EQ(lookedUp(model.path(), {1}),
              "<failed: the store has schema version 2; this version of the data library "
              "reads versions up to 1>");
}

TEST(ModelStoreTest, RefusedReplaceKeepsTheOldRows) {
    ModelChoiceGuard guard;
    ModelFixture model;
    model.setRows(1, "Operation 1, Operation 2");
    model.exec(
        "CREATE TRIGGER refuse_row BEFORE INSERT ON text_recipe_rows WHEN NEW.row_id = 666 "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    std::string error;
    EXPECT_FALSE(zrdataio::replaceStepRows(model.path(), 1,
                                           rowsFromNotation("Operation 3, Operation 666"), &error));
    EXPECT_NE(error.find("refused"), std::string::npos) << error;
    EXPECT_EQ(readStep(1), "Operation 1, Operation 2");
}

// Every read refuses a store holding an ID outside 32 bits as damaged, so
// no writer of rows may put one there.
TEST(ModelStoreTest, IDsOutsideThirtyTwoBitsAreRefusedByEveryWriter) {
    ModelChoiceGuard guard;
    ModelFixture model;
    model.setRows(1, "Operation 1, Operation 2");
    const long wide = 2147483648L;
    const std::vector<zrdataio::StoredRow> wideRow = {{"Operation", 3, false},
                                                      {"Operation", -wide - 1, false}};
    const std::vector<zrdataio::StoredRow> narrowRows = rowsFromNotation("Operation 3");
    struct Write {
        const char* what;
        std::function<bool(std::string*)> write;
        const char* reason;
    };
    const std::vector<Write> writes = {
        {"a wide row ID",
         [&](std::string* error) {
             return zrdataio::replaceStepRows(model.path(), 1, wideRow, error);
         },
         "the ID -2147483649 of row 2 is not a whole number between"},
        {"a wide step ID",
         [&](std::string* error) {
             return zrdataio::replaceStepRows(model.path(), wide, narrowRows, error);
         },
         "step ID 2147483648 is not"},
        {"a wide row ID, with descriptions",
         [&](std::string* error) {
             return zrdataio::replaceStepRowsAndDescriptions(model.path(), 1, wideRow, {}, error);
         },
         "of row 2 is not"},
        {"a wide row ID, if unchanged",
         [&](std::string* error) {
             return zrdataio::replaceStepRowsIfUnchanged(
                 model.path(), 1, rowsFromNotation("Operation 1, Operation 2"), wideRow, error);
         },
         "of row 2 is not"},
    };
    for (const Write& write : writes) {
        SCOPED_TRACE(write.what);
        std::string error;
        EXPECT_FALSE(write.write(&error));
        EXPECT_NE(error.find(write.reason), std::string::npos) << error;
        EXPECT_EQ(readStep(1), "Operation 1, Operation 2");
    }
}

TEST(ModelStoreTest, AConditionalReplaceWritesOnlyOverTheRowsItWasGiven) {
    ModelChoiceGuard guard;
    ModelFixture model;
    model.setRows(1, "Start Parallel, Series, Operation 1");
    const auto expected = rowsFromNotation("Start Parallel, Series, Operation 1");
    const auto fixed = rowsFromNotation("Start Parallel, Series, Operation 1, End Parallel");
    struct Case {
        const char* stored;  // the step's rows when the write comes
        bool written;
    };
    const Case cases[] = {
        {"Start Parallel, Series, Operation 1", true},
        {"Start Parallel, Series, Operation 2", false},           // another ID
        {"Start Parallel, Series (hidden), Operation 1", false},  // another mark
        {"Start Parallel, Series, Operation 1, Operation 3", false},
        {"Start Parallel, Series", false},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.stored);
        model.setRows(1, one.stored);
        std::string error;
        EXPECT_EQ(zrdataio::replaceStepRowsIfUnchanged(model.path(), 1, expected, fixed, &error),
                  one.written);
        if (one.written) {
            EXPECT_EQ(readStep(1), "Start Parallel, Series, Operation 1, End Parallel");
        } else {
            EXPECT_EQ(error, "the step changed since it was read; nothing was written");
            EXPECT_EQ(readStep(1), one.stored);
        }
    }
    std::string error;
    EXPECT_FALSE(zrdataio::replaceStepRowsIfUnchanged("", 1, expected, fixed, &error));
    EXPECT_EQ(error, "no model store file is named");
}

// "Operation 1=Fill" for each row of the step that has a description.
std::string descriptionsOf(long stepID) {
    CInterfaceTextRecipe recipe;
    Array<CDataExchangeTextRecipe> rows;
    recipe.getAllRecipeData(stepID, -1, "all", rows);
    std::string text;
    for (int i = 0; i < rows.getSize(); ++i) {
        if (!rows[i].getDescription().str().empty()) {
            text += (text.empty() ? "" : ", ") + rows[i].getType().str() + " " +
                    std::to_string(rows[i].getID()) + "=" + rows[i].getDescription().str();
        }
    }
    return text;
}

TEST(ModelStoreTest, RowsAndDescriptionsAreReplacedTogetherOrNotAtAll) {
    ModelChoiceGuard guard;
    ModelFixture model;
    model.exec(
        "INSERT INTO text_recipe_row_details (step_id, row_type, row_id, description) VALUES "
        "(1, 'Operation', 1, 'old'), (1, 'Operation', 9, 'stale'), (2, 'Operation', 1, 'other "
        "step')");
    model.setRows(1, "Operation 1, Operation 9");
    model.setRows(2, "Operation 1");
    std::string error;
    ASSERT_TRUE(zrdataio::replaceStepRowsAndDescriptions(
        model.path(), 1, rowsFromNotation("Start Or 5, Operation 1, Series 2, Operation 2, End Or"),
        {{"operation", 1, "Fill"},
         {"Start Or", 5, "pH < 7"},
         {"Series", 2, "pH >= 7"},
         {"Operation", 1, "Fill again"}},
        &error))
        << error;
    // The step's old details are gone, a second description for one row
    // replaced the first, and another step keeps its own.
    EXPECT_EQ(descriptionsOf(1), "Start Or 5=pH < 7, Operation 1=Fill again, Series 2=pH >= 7");
    EXPECT_EQ(descriptionsOf(2), "Operation 1=other step");

    model.exec(
        "CREATE TRIGGER refuse_row BEFORE INSERT ON text_recipe_rows WHEN NEW.row_id = 666 "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_FALSE(zrdataio::replaceStepRowsAndDescriptions(
        model.path(), 1, rowsFromNotation("Operation 666"), {{"Operation", 666, "new"}}, &error));
    EXPECT_NE(error.find("refused"), std::string::npos) << error;
    EXPECT_EQ(readStep(1), "Start Or 5, Operation 1, Series 2, Operation 2, End Or");
    EXPECT_EQ(descriptionsOf(1), "Start Or 5=pH < 7, Operation 1=Fill again, Series 2=pH >= 7");
}

TEST(ModelStoreTest, StoreFunctionsNeverCreateAMissingFile) {
    TempDir folder;
    const std::string missing = folder.file("missing.zrmodel");
    std::string error;
    std::vector<zrdataio::StepSummary> steps;
    EXPECT_FALSE(zrdataio::replaceStepRows(missing, 1, rowsFromNotation("Operation 1"), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(zrdataio::listSteps(missing, steps, &error));
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(ModelStoreTest, InMemoryModelIsReadUntilAnotherModelIsNamed) {
    ModelChoiceGuard guard;
    std::string error;
    ASSERT_TRUE(zrdataio::useInMemoryModel(
        "INSERT INTO text_recipe_rows (step_id, position, row_id, row_type, hidden) "
        "VALUES (5, 1, 50, 'Operation', 0);",
        &error))
        << error;
    EXPECT_EQ(readStep(5), "Operation 50");
    EXPECT_EQ(zrdataio::modelPath(), "");

    EXPECT_FALSE(zrdataio::useInMemoryModel("INSERT INTO no_such_table VALUES (1);", &error));
    EXPECT_NE(error.find("no_such_table"), std::string::npos) << error;
    EXPECT_EQ(readStep(5), "Operation 50");

    // An empty path writes to and lists the model in use; the rows kept for
    // the read above are dropped by the write.
    ASSERT_TRUE(
        zrdataio::replaceStepRows("", 5, rowsFromNotation("Operation 51, Operation 52"), &error))
        << error;
    EXPECT_EQ(readStep(5), "Operation 51, Operation 52");
    std::vector<zrdataio::StepSummary> steps;
    ASSERT_TRUE(zrdataio::listSteps("", steps, &error)) << error;
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].rowCount, 2);

    zrdataio::setModelPath("");
    EXPECT_EQ(readStep(5), "<read failed>");
    error.clear();
    EXPECT_FALSE(zrdataio::replaceStepRows("", 5, rowsFromNotation("Operation 1"), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(zrdataio::listSteps("", steps, &error));
}

std::string sampleModelText() {
    std::ifstream file(ZR_SAMPLE_MODEL);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(SampleModelTest, LoadsIntoAnEmptyInMemoryStoreAndIntoAStoreFile) {
    ModelChoiceGuard guard;
    const std::string sample = sampleModelText();
    ASSERT_FALSE(sample.empty());
    std::string error;
    ASSERT_TRUE(zrdataio::useInMemoryModel(sample, &error)) << error;
    EXPECT_EQ(readStep(3),
              "Unit Procedure 600, Operation 601, Operation 602, Unit Procedure 700 (hidden), "
              "Operation 701 (hidden), Unit Procedure 800, Operation 801");

    ModelFixture model;
    model.exec(sample);
    std::vector<zrdataio::StepSummary> steps;
    ASSERT_TRUE(zrdataio::listSteps(model.path(), steps, &error)) << error;
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[0].stepID, 1);
    EXPECT_EQ(steps[0].name, "Reaction");
    EXPECT_EQ(steps[3].stepID, 4);
}

TEST(SampleModelTest, HoldsWhatTheOtherUnitsAreTriedOn) {
    ModelChoiceGuard guard;
    ASSERT_TRUE(zrdataio::useInMemoryModel(sampleModelText()));

    long found = -1;
    EXPECT_TRUE(CSharedTextRecipeFunctions::getFirstOperationInParallelBlock(1, 9101, found));
    EXPECT_EQ(found, 102);
    EXPECT_TRUE(CSharedTextRecipeFunctions::getParallelBlockIDFromOperation(1, 204, found));
    EXPECT_EQ(found, 9103);
    EXPECT_TRUE(CSharedTextRecipeFunctions::getFirstOperationInParallelBlock(2, 9202, found));
    EXPECT_EQ(found, 502);
    EXPECT_TRUE(CSharedTextRecipeFunctions::getFirstUpInParallelBlock(2, 9201, found));
    EXPECT_EQ(found, 300);
    EXPECT_TRUE(CSharedTextRecipeFunctions::getFirstUpInParallelBlock(4, 9401, found));
    EXPECT_EQ(found, 900);

    std::set<long> rules;
    bool twiceInOneState = false;
    for (long state : {1, 2, 3}) {
        Array<CDataExchangeVariableSignature> signatures;
        ASSERT_TRUE(CInterfaceVariableData().getAllVariableDataForState(state, signatures));
        std::set<long> ids;
        for (int i = 0; i < signatures.getSize(); ++i) {
            rules.insert(signatures[i].getValidationRule());
            twiceInOneState |= !ids.insert(signatures[i].getVariableID()).second;
        }
    }
    EXPECT_EQ(rules, (std::set<long>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_TRUE(twiceInOneState);

    Array<CDataExchangeVariableValues> values;
    ASSERT_TRUE(CInterfaceVariableData().getAllVariableInitialValuesForState(1, values));
    long material = -1;
    long equipmentID = -1;
    for (int i = 0; i < values.getSize(); ++i) {
        material = values[i].getVariableID() == 8 ? values[i].getLongValue() : material;
        equipmentID = values[i].getVariableID() == 9 ? values[i].getLongValue() : equipmentID;
    }
    EXPECT_EQ(material, 101);
    CString tag;
    EXPECT_TRUE(
        CInterfaceEquipmentData().getEquipmentName(static_cast<unsigned long>(equipmentID), tag));
    EXPECT_EQ(tag, "R-101");
    EXPECT_TRUE(CInterfaceEqStatesData().getEqStateName(1, tag));
    EXPECT_EQ(tag, "Clean");

    Array<long> set;
    EXPECT_TRUE(CInterfaceScaleInvariantOperation().getScaleInvariantOperationSet(1, set));
    EXPECT_EQ(set.getSize(), 3);
    EXPECT_TRUE(CInterfacePrevScaleInvariantOperation().openPrevScaleInvariantOperationSet(2));
    EXPECT_TRUE(CInterfacePrevScaleInvariantOperation().isEmpty());
}

}  // namespace
