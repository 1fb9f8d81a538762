// SPDX-License-Identifier: Apache-2.0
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
#include "dataio/ReadStatus.h"
#include "support/FileHeader.h"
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
    // Takes the variable out of the environment, so a test starts from no model choice whatever
    // the shell had set. Tests declare the guard before their fixture; it is then destroyed after
    // the fixture, and the choice comes back last.
    ModelChoiceGuard() {
        const char* value = std::getenv("ZRDATAIO_MODEL");
        // An unset variable and one set to an empty text are different states, and this flag lets
        // the destructor restore the right one.
        m_hadEnvironment = value != nullptr;
        // Copied into a string because the pointer from getenv may not outlive the unsetenv below.
        m_environment = value != nullptr ? value : "";
        unsetenv("ZRDATAIO_MODEL");
    }
    ~ModelChoiceGuard() {
        // The named model goes first: while a name is set it outranks the variable, which would
        // hide the restored value from later tests.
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

// Writes with plain SQL instead of the library, as another tool filling a store would, so the
// column names and the table names are part of what is checked.
TEST(ModelStoreTest, EmptyModelHasEveryTableAndTakesRowsByTheFiveColumns) {
    ModelChoiceGuard guard;
    ModelFixture model;
    // Position 2 is inserted before position 1. The expected text starts with row 10, so the read
    // has to sort by position and not by insertion.
    model.exec(
        "INSERT INTO text_recipe_rows (step_id, position, row_id, row_type, hidden) "
        "VALUES (1, 2, 20, 'Operation', 0), (1, 1, 10, 'Unit Procedure', 1)");
    EXPECT_EQ(readStep(1), "Unit Procedure 10 (hidden), Operation 20");

    // Selecting from a table that does not exist is an SQL error, so an empty result is enough to
    // show that the table is there.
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
    // The file made one line above is still there, so the second call must refuse rather than
    // overwrite it.
    EXPECT_FALSE(zrdataio::createEmptyModel(path, &error));
    EXPECT_NE(error.find("exists"), std::string::npos) << error;

    // Cleared so that the check for a non-empty text proves a new message and not the one left
    // from the refusal above.
    error.clear();
    EXPECT_FALSE(zrdataio::createEmptyModel(folder.file("no-such-folder/model.zrmodel"), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(zrdataio::createEmptyModel("", &error));
}

// The row IDs tell the stores apart: a read of "Operation 1" came from the named store, "Operation
// 2" from the store in the environment.
TEST(ModelStoreTest, ModelPathComesFromTheCallThenTheEnvironmentThenNothing) {
    ModelChoiceGuard guard;
    TempDir folder;
    const std::string named = folder.file("named.zrmodel");
    const std::string fromEnvironment = folder.file("environment.zrmodel");
    ASSERT_TRUE(zrdataio::createEmptyModel(named));
    ASSERT_TRUE(zrdataio::createEmptyModel(fromEnvironment));
    ASSERT_TRUE(zrdataio::replaceStepRows(named, 1, rowsFromNotation("Operation 1")));
    ASSERT_TRUE(zrdataio::replaceStepRows(fromEnvironment, 1, rowsFromNotation("Operation 2")));

    // With neither a name nor the variable the read fails. It does not pass for a step without
    // rows, which reads as an empty text.
    EXPECT_EQ(zrdataio::modelPath(), "");
    EXPECT_EQ(readStep(1), "<read failed>");

    // The variable is set after a read has already failed, so the library has to look at it again
    // rather than keep its first answer.
    setenv("ZRDATAIO_MODEL", fromEnvironment.c_str(), 1);
    EXPECT_EQ(zrdataio::modelPath(), fromEnvironment);
    EXPECT_EQ(readStep(1), "Operation 2");

    zrdataio::setModelPath(named);
    EXPECT_EQ(zrdataio::modelPath(), named);
    EXPECT_EQ(readStep(1), "Operation 1");

    // An empty name takes the choice back, and the variable, which is still set, counts again.
    zrdataio::setModelPath("");
    EXPECT_EQ(readStep(1), "Operation 2");
}

// Step 1 is written twice with step 2 written in between, so a replace that deleted too much would
// take step 2's row with it.
TEST(ModelStoreTest, ReplaceStepRowsReplacesOnlyThatStepInOrder) {
    ModelChoiceGuard guard;
    ModelFixture model;
    model.setRows(1, "Unit Procedure 10, Operation 11, Operation 12 (hidden)");
    model.setRows(2, "Operation 21");
    model.setRows(1, "Start Parallel 100, Series, Operation 11, End Parallel");
    EXPECT_EQ(readStep(1), "Start Parallel 100, Series, Operation 11, End Parallel");
    EXPECT_EQ(readStep(2), "Operation 21");

    // Writing an empty list is allowed and deletes the step's rows. The read then succeeds with
    // nothing, unlike the "<read failed>" of a store that cannot be read.
    model.setRows(2, std::vector<zrdataio::StoredRow>{});
    EXPECT_EQ(readStep(2), "");

    std::vector<zrdataio::StepSummary> steps;
    std::string error;
    ASSERT_TRUE(zrdataio::listSteps(model.path(), steps, &error)) << error;
    // Step 2 has dropped out of the list with its last row. The count of 4 for step 1 includes the
    // block marks: Start Parallel, Series, Operation and End Parallel.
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
        // The failure is returned as text, so a test can compare a refusal the same way as a list,
        // and an unexpected one shows its reason in the output.
        return "<failed: " + error + ">";
    }
    std::string text;
    for (const zrdataio::StepSummary& step : steps) {
        // A step without a name ends in its colon: step 2 with one row gives "2:1:".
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
        // Starts as true so that the lookup itself has to report an absent step. That is a success
        // with `found` false; a false return means that the store could not be read.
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
    // An empty name in the table (step 3) and no entry at all (step 2) give the same answer.
    EXPECT_EQ(listed(model.path()), "1:3:Reaction 2:1: 3:1:");
    // Step 9, which has just a name, and step 4, which the store does not know at all, are both
    // not found.
    EXPECT_EQ(lookedUp(model.path(), {1, 2, 3, 9, 4}), "1:3:Reaction 2:1: 3:1: - -");

    // A store made before steps had names lists them without.
    model.exec("DROP TABLE steps");
    EXPECT_EQ(listed(model.path()), "1:3: 2:1: 3:1:");
    EXPECT_EQ(lookedUp(model.path(), {1, 9}), "1:3: -");

    // SQLite keeps this number in the file for the application and gives it no meaning of its own.
    // At 2 it is one past the highest version read, so the lookup must refuse before it looks for
    // the step.
    model.exec("PRAGMA user_version = 2");
    EXPECT_EQ(lookedUp(model.path(), {1}),
              "<failed: the store has schema version 2; this version of the data library "
              "reads versions up to 1>");
}

TEST(ModelStoreTest, RefusedReplaceKeepsTheOldRows) {
    ModelChoiceGuard guard;
    ModelFixture model;
    model.setRows(1, "Operation 1, Operation 2");
    // RAISE(ABORT) undoes the statement that failed but leaves the transaction open with its
    // earlier changes. The old rows therefore survive only if the whole replace is rolled back.
    model.exec(
        "CREATE TRIGGER refuse_row BEFORE INSERT ON text_recipe_rows WHEN NEW.row_id = 666 "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    std::string error;
    // The first new row passes the trigger and the second is refused, so the failure comes in the
    // middle of the write.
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
    // 2147483648 is 2 to the power 31, one more than the largest 32-bit value, 2147483647. Below,
    // -wide - 1 gives -2147483649, one less than the smallest, so both ends of the range are
    // tried.
    const long wide = 2147483648L;
    // The first row is within range, so the refusal must point at the second one; messages count
    // rows from 1.
    const std::vector<zrdataio::StoredRow> wideRow = {{"Operation", 3, false},
                                                      {"Operation", -wide - 1, false}};
    const std::vector<zrdataio::StoredRow> narrowRows = rowsFromNotation("Operation 3");
    // `reason` is a part of the expected message and is searched for, not compared whole.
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
             // The rows are fine here and the step ID alone is out of range.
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
             // The expected rows equal the stored ones, so the refusal can come only from the ID
             // and not from a changed step.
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
        // Holds after each refusal, and the last case depends on it: its expected rows must still
        // be what the step holds.
        EXPECT_EQ(readStep(1), "Operation 1, Operation 2");
    }
}

// The condition compares the step's rows with the ones the caller read earlier, and any difference
// stops the write.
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
    // The first case matches the expected rows. The others differ from them in one way each: an
    // ID, a hidden mark, a row too many, a row too few.
    const Case cases[] = {
        {"Start Parallel, Series, Operation 1", true},
        {"Start Parallel, Series, Operation 2", false},           // another ID
        {"Start Parallel, Series (hidden), Operation 1", false},  // another mark
        {"Start Parallel, Series, Operation 1, Operation 3", false},
        {"Start Parallel, Series", false},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.stored);
        // Stored anew for each case, because a case that is written leaves the corrected rows
        // behind.
        model.setRows(1, one.stored);
        std::string error;
        EXPECT_EQ(zrdataio::replaceStepRowsIfUnchanged(model.path(), 1, expected, fixed, &error),
                  one.written);
        if (one.written) {
            EXPECT_EQ(readStep(1), "Start Parallel, Series, Operation 1, End Parallel");
        } else {
            EXPECT_EQ(error, "the step changed since it was read; nothing was written");
            // A refusal keeps the rows that somebody else stored, neither the expected nor the
            // corrected ones.
            EXPECT_EQ(readStep(1), one.stored);
        }
    }
    std::string error;
    // This function does not take an empty path as the model in use, although the fixture's store
    // is in use here; it asks for a file by name.
    EXPECT_FALSE(zrdataio::replaceStepRowsIfUnchanged("", 1, expected, fixed, &error));
    EXPECT_EQ(error, "no model store file is named");
}

// "Operation 1=Fill" for each row of the step that has a description.
std::string descriptionsOf(long stepID) {
    // Reads through the recipe interface, which joins the details to the rows. A detail whose row
    // is not in the step therefore does not appear.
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
    // The details go in by SQL, before their rows exist. Step 2 gets a detail for the same type
    // and ID as step 1, so a delete that forgot the step ID would be caught.
    model.exec(
        "INSERT INTO text_recipe_row_details (step_id, row_type, row_id, description) VALUES "
        "(1, 'Operation', 1, 'old'), (1, 'Operation', 9, 'stale'), (2, 'Operation', 1, 'other "
        "step')");
    model.setRows(1, "Operation 1, Operation 9");
    model.setRows(2, "Operation 1");
    std::string error;
    // "operation" and "Operation" name the same row, as types match without regard to case. Row 1
    // is thus given twice, "Fill" and then "Fill again", and the later text stands. Operation 2 is
    // given none and does not show.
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
    // Both the row and its description are new, and the trigger refuses the row. Neither may
    // remain, and the step's former rows and descriptions must both come back, which takes one
    // transaction around all of it.
    EXPECT_FALSE(zrdataio::replaceStepRowsAndDescriptions(
        model.path(), 1, rowsFromNotation("Operation 666"), {{"Operation", 666, "new"}}, &error));
    EXPECT_NE(error.find("refused"), std::string::npos) << error;
    EXPECT_EQ(readStep(1), "Start Or 5, Operation 1, Series 2, Operation 2, End Or");
    EXPECT_EQ(descriptionsOf(1), "Start Or 5=pH < 7, Operation 1=Fill again, Series 2=pH >= 7");
}

// A null pointer for the descriptions or the name means "leave what is stored"; a pointer to a
// value, even an empty one, means "replace it".
TEST(ModelStoreTest, ARecipeWritesItsNameWithItsRowsAndLeavesWhatItDoesNotGive) {
    ModelChoiceGuard guard;
    ModelFixture model;
    model.setRows(1, "Operation 1");
    // The detail is for Operation 2, which the step does not hold yet; it shows once the first
    // case has written that row. Step 2 gets a name and no rows, so it must stay unlisted
    // throughout.
    model.exec(
        "INSERT INTO text_recipe_row_details (step_id, row_type, row_id, description) VALUES "
        "(1, 'Operation', 2, 'old'); INSERT INTO steps VALUES (1, 'Old'), (2, 'Other')");
    const std::vector<zrdataio::StoredRowDescription> heat = {{"Operation", 2, "Heat"}};
    const std::string charge = "Charge";
    const std::string none;
    // The cases run in order on one store and build on each other: "Charge" from the second is
    // still the name in the third, and "Heat" from the third is still there in the fourth.
    // Reordering them changes the expected texts.
    const struct {
        const char* what;
        const std::vector<zrdataio::StoredRowDescription>* descriptions;
        const std::string* name;
        const char* listed;
        const char* descriptionsOfStep;
    } cases[] = {
        {"neither: both stay", nullptr, nullptr, "1:1:Old", "Operation 2=old"},
        {"a name", nullptr, &charge, "1:1:Charge", "Operation 2=old"},
        {"descriptions", &heat, nullptr, "1:1:Charge", "Operation 2=Heat"},
        {"an empty name takes it away", nullptr, &none, "1:1:", "Operation 2=Heat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        // The same row is written each time, so a change in the listing or the descriptions comes
        // from the two pointers alone.
        ASSERT_TRUE(zrdataio::replaceStepRecipe(model.path(), 1, rowsFromNotation("Operation 2"),
                                                c.descriptions, c.name, &error))
            << error;
        EXPECT_EQ(listed(model.path()), c.listed);
        EXPECT_EQ(descriptionsOf(1), c.descriptionsOfStep);
        EXPECT_EQ(lookedUp(model.path(), {2}), "-") << "step 2 has a name and no rows";
    }

    // A store made before steps had names gains the table with the name.
    model.exec("DROP TABLE steps");
    std::string error;
    // The missing table must not make the write fail: it is made on the way, and the name can be
    // listed afterwards.
    ASSERT_TRUE(zrdataio::replaceStepRecipe(model.path(), 1, rowsFromNotation("Operation 3"),
                                            nullptr, &charge, &error))
        << error;
    EXPECT_EQ(listed(model.path()), "1:1:Charge");
}

// The rows of the step as the file holds them, read past the library's
// checks: "10 Operation, 20 Operation".
std::string storedRows(const std::string& path, long stepID) {
    // Opened with SQLite itself, so the tests can see what a file holds even when the library
    // refuses to read it. The read-only flag also keeps SQLite from creating a file that is
    // missing.
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT row_id || ' ' || row_type FROM text_recipe_rows WHERE step_id = ?1 "
                       "ORDER BY position",
                       -1, &query, nullptr);
    sqlite3_bind_int64(query, 1, stepID);
    std::string text;
    while (sqlite3_step(query) == SQLITE_ROW) {
        // Copied at once, because SQLite's pointer is valid only until the next step or the
        // finalize.
        text += (text.empty() ? "" : ", ") +
                std::string(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
    }
    // The statement goes before the connection: sqlite3_close refuses to close while a statement
    // is still open.
    sqlite3_finalize(query);
    sqlite3_close(db);
    return text;
}

// Each write function of the store, writing "Operation 7" as step 1.
const struct {
    const char* name;
    // A plain function pointer, which works because the lambdas below capture nothing. The path
    // comes in as an argument for the same reason.
    bool (*write)(const std::string& path, std::string* error);
} kWrites[] = {
    {"replaceStepRows",
     [](const std::string& path, std::string* error) {
         return zrdataio::replaceStepRows(path, 1, rowsFromNotation("Operation 7"), error);
     }},
    {"replaceStepRowsIfUnchanged",
     [](const std::string& path, std::string* error) {
         // Expects exactly "Operation 1", so a test that wants this write to succeed must store
         // that row and no other.
         return zrdataio::replaceStepRowsIfUnchanged(path, 1, rowsFromNotation("Operation 1"),
                                                     rowsFromNotation("Operation 7"), error);
     }},
    {"replaceStepRowsAndDescriptions",
     [](const std::string& path, std::string* error) {
         return zrdataio::replaceStepRowsAndDescriptions(path, 1, rowsFromNotation("Operation 7"),
                                                         {{"Operation", 7, "Heat"}}, error);
     }},
    {"replaceStepRecipe",
     [](const std::string& path, std::string* error) {
         // The name is passed by address and has to live until the call returns.
         const std::string name = "Heat";
         return zrdataio::replaceStepRecipe(path, 1, rowsFromNotation("Operation 7"), nullptr,
                                            &name, error);
     }},
};

// A store of a version the library cannot read is never written either:
// a write would leave a store that every read then refuses.
TEST(ModelStoreTest, WritesRefuseAStoreOfAVersionTheReadsRefuse) {
    ModelChoiceGuard guard;
    const std::string reason =
        "the store has schema version 999; this version of the data library reads versions up "
        "to 1";
    for (const auto& write : kWrites) {
        SCOPED_TRACE(write.name);
        // Each write function gets a fresh store, as the last part of the loop changes its rows.
        ModelFixture model;
        model.setRows(1, "Operation 1");
        model.exec("PRAGMA user_version = 999");
        std::string readError;
        std::vector<zrdataio::StepSummary> steps;
        EXPECT_FALSE(zrdataio::listSteps(model.path(), steps, &readError));
        EXPECT_EQ(readError, reason);
        std::string error;
        EXPECT_FALSE(write.write(model.path(), &error));
        // The write must give the same reason as the read, so a user sees one message whichever
        // comes first.
        EXPECT_EQ(error, readError);
        EXPECT_FALSE(write.write("", &error)) << "the model in use";
        // Read past the library, because readStep would be refused at this version as well.
        EXPECT_EQ(storedRows(model.path(), 1), "1 Operation");

        // Back at a known version the same write succeeds, which shows that the number was the
        // sole cause of the refusal.
        model.exec("PRAGMA user_version = 1");
        EXPECT_TRUE(write.write(model.path(), &error)) << error;
        EXPECT_EQ(storedRows(model.path(), 1), "7 Operation");
    }
}

// What `file` reads at offset 68 names a new store; a store made before
// stores carried the number still reads and takes writes, and keeps none.
TEST(ModelStoreTest, AStoreCarriesItsApplicationIdAndOneMadeWithoutStillOpens) {
    ModelChoiceGuard guard;
    for (const auto& write : kWrites) {
        SCOPED_TRACE(write.name);
        ModelFixture model;
        EXPECT_EQ(zrtest::applicationTagOf(model.path()), "ZRMS");
        model.setRows(1, "Operation 1");
        // 0 is what SQLite gives a database whose application ID was never set, so the store now
        // looks like one made without the number.
        model.exec("PRAGMA application_id = 0");
        std::vector<zrdataio::StepSummary> steps;
        std::string error;
        EXPECT_TRUE(zrdataio::listSteps(model.path(), steps, &error)) << error;
        EXPECT_EQ(readStep(1), "Operation 1");
        EXPECT_TRUE(write.write(model.path(), &error)) << error;
        EXPECT_EQ(storedRows(model.path(), 1), "7 Operation");
        // The write does not add the number. The length is given because a string built from a
        // literal of zero bytes would stop at the first and come out empty.
        EXPECT_EQ(zrtest::applicationTagOf(model.path()), std::string(4, '\0'));
    }
}

// A materials database, or another program's SQLite file, is neither read
// nor written as a model store, and the refusal names what it is.
TEST(ModelStoreTest, ReadsAndWritesRefuseAFileOfAnotherApplication) {
    ModelChoiceGuard guard;
    // An ID the library knows is answered in words. Another is printed in hexadecimal, so
    // 1179603792 appears as 0x464F5350, whose bytes spell the tag in the comment beside it.
    const struct {
        const char* sql;
        const char* reason;
    } cases[] = {
        {"PRAGMA application_id = 1515343172",  // "ZRMD"
         "the file is a materials database, not a model store"},
        {"PRAGMA application_id = 1179603792",  // "FOSP"
         "the file is an SQLite database of another application (application_id 0x464F5350), "
         "not a model store"},
    };
    for (const auto& c : cases) {
        for (const auto& write : kWrites) {
            SCOPED_TRACE(std::string(c.sql) + " " + write.name);
            ModelFixture model;
            model.setRows(1, "Operation 1");
            // Changed after the row is stored, since the library takes no more writes once the ID
            // is foreign.
            model.exec(c.sql);
            std::vector<zrdataio::StepSummary> steps;
            std::string error;
            EXPECT_FALSE(zrdataio::listSteps(model.path(), steps, &error));
            EXPECT_EQ(error, c.reason);
            // Cleared so that the text compared below is the write's own and not the one from
            // listSteps.
            error.clear();
            EXPECT_FALSE(write.write(model.path(), &error));
            EXPECT_EQ(error, c.reason);
            EXPECT_FALSE(write.write("", &error)) << "the model in use";
            EXPECT_EQ(storedRows(model.path(), 1), "1 Operation");
        }
    }
}

// `table` and `key` are put into the expected message as they stand, so `key` must list the
// columns in the order and spelling the refusal uses.
struct LostKeyCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
    const char* sql;    // run on a store whose step 1 holds "Operation 1, Operation 2"
    const char* table;  // named by the refusal
    const char* key;
};

class LostKeyTest : public testing::TestWithParam<LostKeyCase> {};

// A table rebuilt without its key may hold a row twice, and every read would
// take it twice: the store is refused by every read and write, naming the table.
TEST_P(LostKeyTest, AStoreWhoseTableLostItsKeyIsRefusedNamingTheTable) {
    ModelChoiceGuard guard;
    const LostKeyCase& c = GetParam();
    ModelFixture model;
    model.setRows(1, "Operation 1, Operation 2");
    model.exec(c.sql);
    // Taken after the SQL has run, as the rebuild may itself change the rows. "RowsWithoutKey"
    // fills the table twice from the copy, so this holds "1 Operation, 1 Operation, 2 Operation, 2
    // Operation", and the refused writes must leave just that.
    const std::string before = storedRows(model.path(), 1);
    // For the case of the step names this ends in "table steps is not keyed by (step_id)".
    const std::string reason =
        std::string(
            "the store is not a model store this version of the data library reads: "
            "table ") +
        c.table + " is not keyed by (" + c.key + ")";

    std::string error;
    EXPECT_FALSE(zrdataio::checkModelStore(model.path(), &error));
    EXPECT_EQ(error, reason);
    std::vector<zrdataio::StepSummary> steps;
    EXPECT_FALSE(zrdataio::listSteps(model.path(), steps, &error));
    EXPECT_EQ(error, reason);
    zrdataio::StepSummary step;
    bool found = false;
    // The refusal is the false return; `found` says nothing about a store that cannot be read.
    EXPECT_FALSE(zrdataio::findStep(model.path(), 1, step, found, &error));
    EXPECT_EQ(error, reason);
    for (const auto& write : kWrites) {
        SCOPED_TRACE(write.name);
        error.clear();
        // The conditional write expects "Operation 1" alone, which in these stores often is not
        // what the step holds. It still must name the key, so the key is checked before the rows
        // are compared.
        EXPECT_FALSE(write.write(model.path(), &error));
        EXPECT_EQ(error, reason);
    }
    EXPECT_EQ(storedRows(model.path(), 1), before);

    // The model in use: every question and the model's own checks.
    const zrdataio::ReadFailureWatch watch;
    Array<CDataExchangeTextRecipe> rows;
    // The interface returns just true or false. The reason is picked up by the watch, which
    // therefore has to exist before the read.
    EXPECT_FALSE(CInterfaceTextRecipe().getAllRecipeData(1, -1, "all", rows));
    EXPECT_EQ(rows.getSize(), 0);
    EXPECT_EQ(watch.status().message(), reason);
    // An empty path checks the model in use, which here is the damaged store.
    EXPECT_FALSE(zrdataio::checkModelStore("", &error));
}

// Each case spoils one table: no key at all, a key on too few columns, a key on the wrong column,
// or a view in the table's place. The view returns equipment 501 twice, which a keyed table could
// not. Tables that hold no rows of a step are included, since a step read refuses the store for
// those too.
INSTANTIATE_TEST_SUITE_P(
    Tables, LostKeyTest,
    testing::Values(
        LostKeyCase{"RowsWithoutKey",
                    "CREATE TABLE copy AS SELECT * FROM text_recipe_rows;"
                    "DROP TABLE text_recipe_rows;"
                    "CREATE TABLE text_recipe_rows (step_id INTEGER, position INTEGER, row_id "
                    "INTEGER, row_type TEXT, hidden INTEGER DEFAULT 0);"
                    "INSERT INTO text_recipe_rows SELECT * FROM copy;"
                    "INSERT INTO text_recipe_rows SELECT * FROM copy; DROP TABLE copy",
                    "text_recipe_rows", "step_id, position"},
        LostKeyCase{"RowsKeyedByStepAlone",
                    "DROP TABLE text_recipe_rows;"
                    "CREATE TABLE text_recipe_rows (step_id, position, row_id, row_type, hidden, "
                    "PRIMARY KEY (step_id));"
                    "INSERT INTO text_recipe_rows VALUES (1, 1, 1, 'Operation', 0);"
                    "INSERT INTO text_recipe_rows VALUES (2, 1, 2, 'Operation', 0)",
                    "text_recipe_rows", "step_id, position"},
        LostKeyCase{"DetailsWithoutKey",
                    "DROP TABLE text_recipe_row_details;"
                    "CREATE TABLE text_recipe_row_details (step_id, row_type, row_id, "
                    "description, second_text, first_number, second_number, sequence_number, "
                    "breakpoint)",
                    "text_recipe_row_details", "step_id, row_type, row_id"},
        LostKeyCase{"StepNamesWithoutKey",
                    "DROP TABLE steps; CREATE TABLE steps (step_id INTEGER, name TEXT)", "steps",
                    "step_id"},
        LostKeyCase{"EquipmentAsAView",
                    "DROP TABLE equipment;"
                    "CREATE VIEW equipment AS SELECT 501 AS equipment_id, 'R-101' AS tag "
                    "UNION ALL SELECT 501, 'R-102'",
                    "equipment", "equipment_id"},
        LostKeyCase{"MembersWithoutPosition",
                    "DROP TABLE scale_invariant_members;"
                    "CREATE TABLE scale_invariant_members (set_kind, set_id, position, "
                    "operation_id, operation_name, PRIMARY KEY (set_kind, set_id, operation_id))",
                    "scale_invariant_members", "set_kind, set_id, position"}),
    [](const testing::TestParamInfo<LostKeyCase>& one) { return one.param.name; });

// A store made before steps had names lacks that table, keyed or not; the
// check passes over a table that the store does not hold.
TEST(ModelStoreTest, TheKeyCheckPassesOverATableTheStoreLacks) {
    ModelChoiceGuard guard;
    ModelFixture model;
    model.setRows(1, "Operation 1");
    model.exec("DROP TABLE steps");
    std::string error;
    EXPECT_TRUE(zrdataio::checkModelStore(model.path(), &error)) << error;
    // The first entry of the list is replaceStepRows, which needs no step names; the read below
    // relies on its "Operation 7".
    EXPECT_TRUE(kWrites[0].write(model.path(), &error)) << error;
    EXPECT_EQ(readStep(1), "Operation 7");
}

// A value past the bound on a model store's values is refused, naming the
// bound, whether a write brings it or a crafted store makes it; a long
// description within it is written and read as any other.
TEST(ModelStoreTest, AValuePastTheBoundIsRefusedNamingIt) {
    ModelChoiceGuard guard;
    // 1048576 bytes is 1024 times 1024. The write and the read must both give this same text.
    const std::string tooLong =
        "a value would be longer than 1048576 bytes, the most a model store holds";
    ModelFixture model;
    model.setRows(1, "Operation 1");
    std::string error;
    // One byte over the bound, 1048577. The row is refused along with its description, so the old
    // row is still there afterwards.
    EXPECT_FALSE(zrdataio::replaceStepRowsAndDescriptions(
        model.path(), 1, rowsFromNotation("Operation 7"),
        {{"Operation", 7, std::string(1048577, 'd')}}, &error));
    EXPECT_EQ(error, tooLong);
    EXPECT_EQ(storedRows(model.path(), 1), "1 Operation");
    // 100000 bytes is well within the bound and must come back whole, not cut short.
    ASSERT_TRUE(zrdataio::replaceStepRowsAndDescriptions(
        model.path(), 1, rowsFromNotation("Operation 7"),
        {{"Operation", 7, std::string(100000, 'd')}}, &error))
        << error;
    EXPECT_EQ(descriptionsOf(1), "Operation 7=" + std::string(100000, 'd'));

    // The description becomes a virtual generated column, worked out when it is read: the file
    // stays small while a read would produce 999999999 bytes. The table keeps its key, so the key
    // check lets it through and the bound is what stops the read. The insert leaves the
    // description out, as a generated column cannot be written.
    model.exec(
        "DROP TABLE text_recipe_row_details;"
        "CREATE TABLE text_recipe_row_details (step_id INTEGER NOT NULL, row_type TEXT NOT NULL "
        "COLLATE NOCASE, row_id INTEGER NOT NULL, description TEXT GENERATED ALWAYS AS "
        "(zeroblob(999999999)) VIRTUAL, second_text TEXT NOT NULL DEFAULT '', first_number "
        "INTEGER NOT NULL DEFAULT -1, second_number INTEGER NOT NULL DEFAULT -1, sequence_number "
        "INTEGER DEFAULT NULL, breakpoint INTEGER DEFAULT NULL, PRIMARY KEY (step_id, row_type, "
        "row_id)) WITHOUT ROWID;"
        "INSERT INTO text_recipe_row_details (step_id, row_type, row_id) VALUES (1, "
        "'Operation', 7)");
    const zrdataio::ReadFailureWatch watch;
    Array<CDataExchangeTextRecipe> rows;
    EXPECT_FALSE(CInterfaceTextRecipe().getAllRecipeData(1, -1, "all", rows));
    EXPECT_EQ(watch.status().message(), tooLong);
}

// SQLite by default creates a database that it is asked to open. The folder exists here, so a file
// would appear if the store functions opened it that way.
TEST(ModelStoreTest, StoreFunctionsNeverCreateAMissingFile) {
    TempDir folder;
    const std::string missing = folder.file("missing.zrmodel");
    std::string error;
    std::vector<zrdataio::StepSummary> steps;
    EXPECT_FALSE(zrdataio::replaceStepRows(missing, 1, rowsFromNotation("Operation 1"), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(zrdataio::listSteps(missing, steps, &error));
    // Checked after both the write and the listing, so neither may have left an empty file.
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// A model in memory has no path: it is reached through the reads and through an empty path, and it
// lasts until another choice replaces it.
TEST(ModelStoreTest, InMemoryModelIsReadUntilAnotherModelIsNamed) {
    ModelChoiceGuard guard;
    std::string error;
    ASSERT_TRUE(zrdataio::useInMemoryModel(
        "INSERT INTO text_recipe_rows (step_id, position, row_id, row_type, hidden) "
        "VALUES (5, 1, 50, 'Operation', 0);",
        &error))
        << error;
    EXPECT_EQ(readStep(5), "Operation 50");
    // Stays empty while the model in memory is in use, so an empty path does not mean that there
    // is no model.
    EXPECT_EQ(zrdataio::modelPath(), "");

    // The SQL fails on the new model, and the one loaded before must stay in use. The new model
    // may replace the old one only after its SQL has run.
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

    // Naming nothing drops the model in memory too. The guard has unset the variable, so no model
    // is left, and the read and both store functions must fail.
    zrdataio::setModelPath("");
    EXPECT_EQ(readStep(5), "<read failed>");
    error.clear();
    EXPECT_FALSE(zrdataio::replaceStepRows("", 5, rowsFromNotation("Operation 1"), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(zrdataio::listSteps("", steps, &error));
}

// The stream iterators take each character as it is, white space included. A file that cannot be
// opened gives an empty text, which the first test using it checks for.
std::string sampleModelText() {
    std::ifstream file(ZR_SAMPLE_MODEL);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The same SQL text has to load both ways, into a model in memory and into a store file, so it may
// hold nothing that works in just one of them.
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
    // The path is given, so the list comes from the file and not from the model loaded in memory
    // above.
    ASSERT_TRUE(zrdataio::listSteps(model.path(), steps, &error)) << error;
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[0].stepID, 1);
    EXPECT_EQ(steps[0].name, "Reaction");
    EXPECT_EQ(steps[3].stepID, 4);
}

// Pins down the contents of the sample that other tests count on. Changing an ID, a rule or a name
// in the sample means changing it here as well.
TEST(SampleModelTest, HoldsWhatTheOtherUnitsAreTriedOn) {
    ModelChoiceGuard guard;
    ASSERT_TRUE(zrdataio::useInMemoryModel(sampleModelText()));

    // Reused for each question. The expected answers all differ from one another and from -1, so a
    // call that left it untouched would fail the next check.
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

    // Collected over the three states together: no single state has to use all the rules from 0 to
    // 10, but between them they must.
    std::set<long> rules;
    bool twiceInOneState = false;
    for (long state : {1, 2, 3}) {
        Array<CDataExchangeVariableSignature> signatures;
        ASSERT_TRUE(CInterfaceVariableData().getAllVariableDataForState(state, signatures));
        // Made anew for each state, so an ID that two states share does not count as a repeat.
        std::set<long> ids;
        for (int i = 0; i < signatures.getSize(); ++i) {
            rules.insert(signatures[i].getValidationRule());
            // insert reports false in `second` for an ID already in the set, and |= keeps that
            // finding through the later rows and states.
            twiceInOneState |= !ids.insert(signatures[i].getVariableID()).second;
        }
    }
    EXPECT_EQ(rules, (std::set<long>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_TRUE(twiceInOneState);

    Array<CDataExchangeVariableValues> values;
    ASSERT_TRUE(CInterfaceVariableData().getAllVariableInitialValuesForState(1, values));
    long material = -1;
    // The sample stores this ID as a variable's long value; it is looked up as equipment further
    // down, which ties the two tables together.
    long equipmentID = -1;
    for (int i = 0; i < values.getSize(); ++i) {
        // Variable 8 holds the material and variable 9 the equipment. Other rows leave both
        // results as they are, and -1 at the end means that the variable was not there.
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
