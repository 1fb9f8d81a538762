// SPDX-License-Identifier: Apache-2.0
// The model store as the data library answers through its interface
// classes: text recipe rows, variables, equipment, scale-invariant sets,
// changes made by others, and stores that cannot be read.
#include "dataio/SqliteBackend.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "dataio/DataIOInterfaces.h"
#include "dataio/ModelStore.h"
#include "dataio/ReadSnapshot.h"
#include "dataio/ReadStatus.h"
#include "foundation/UndefinedValues.h"
#include "support/MessageBoxCapture.h"
#include "support/ModelFixture.h"

namespace {

using zrtest::ModelFixture;
using zrtest::notationOf;

// Joins the IDs with single spaces, so a whole set compares as one string and a mismatch prints
// readably: 11 and 12 give "11 12", an empty array gives "".
std::string idsOf(const Array<long>& ids) {
    std::string text;
    for (int i = 0; i < ids.getSize(); ++i) {
        text += (i > 0 ? " " : "") + std::to_string(ids[i]);
    }
    return text;
}

// Fills an Array through add in the order of the list, so a test can write a set of IDs inline as
// an argument.
Array<long> arrayOf(std::initializer_list<long> ids) {
    Array<long> array;
    for (long id : ids) {
        array.add(id);
    }
    return array;
}

// A connection of a test's own to the store, standing for another process.
class OtherConnection {
  public:
    explicit OtherConnection(const std::string& path) {
        // SQLITE_OPEN_CREATE is left out on purpose of the flags' meaning: with READWRITE alone
        // SQLite does not make a missing file, so opening this connection cannot bring a store
        // into being.
        sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        // A statement that meets a lock retries for up to 2000 ms before it fails with
        // SQLITE_BUSY, which keeps short writes by the library from failing a test's own
        // statement.
        sqlite3_busy_timeout(m_db, 2000);
    }
    // Closing rolls back a transaction still open on the handle. Destroying the object is
    // therefore also how a test lets go of a lock taken with BEGIN EXCLUSIVE.
    ~OtherConnection() { sqlite3_close(m_db); }
    // The object owns its handle. A copy would close the same handle a second time, so copying is
    // ruled out.
    OtherConnection(const OtherConnection&) = delete;
    OtherConnection& operator=(const OtherConnection&) = delete;

    // Runs each statement of the text in turn and stops at the first that fails. False covers
    // every error alike, a lock that outlasts the busy timeout as well as a refused or malformed
    // statement.
    bool exec(const std::string& sql) {
        return sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    // From here on a locked store fails a statement at once.
    void waitForNoLock() { sqlite3_busy_timeout(m_db, 0); }

    // The members of a set as one snapshot, "" when the set holds none.
    std::string members(const char* kind, long setID) {
        std::string text;
        sqlite3_stmt* query = nullptr;
        // The ORDER BY matters as much as the filter: callers compare the result with a fixed
        // string such as "1 2 3", so the members must come in stored order.
        sqlite3_prepare_v2(m_db,
                           "SELECT operation_id FROM scale_invariant_members WHERE set_kind = ?1 "
                           "AND set_id = ?2 ORDER BY position",
                           -1, &query, nullptr);
        // SQLITE_STATIC tells SQLite not to copy the text, so kind must stay valid until the query
        // is finalized. The callers pass string literals, which do.
        sqlite3_bind_text(query, 1, kind, -1, SQLITE_STATIC);
        sqlite3_bind_int64(query, 2, setID);
        // The last step code is kept after the loop because it tells a finished read from a broken
        // one: SQLITE_DONE means all rows came, anything else means the text may be only part of
        // the set.
        int code = sqlite3_step(query);
        for (; code == SQLITE_ROW; code = sqlite3_step(query)) {
            text += (text.empty() ? "" : " ") + std::to_string(sqlite3_column_int64(query, 0));
        }
        sqlite3_finalize(query);
        // Text gathered before a failure is dropped, so a half-read set cannot pass for a stored
        // one. Any failure gives "<busy>", not just a lock.
        return code == SQLITE_DONE ? text : "<busy>";
    }

  private:
    sqlite3* m_db = nullptr;
};

// The interface classes take no store path; they work on the model path set in the library, which
// creating a ModelFixture points at its own store. A test that makes a second ModelFixture must
// set the path back before it goes on with m_model.
class BackendTest : public testing::Test {
  protected:
    ModelFixture m_model;
    zrtest::MessageBoxCapture m_boxes;

    // Runs after each test of this fixture, while m_boxes still exists, so a read or update that
    // reports through a message box fails the test even when its results are right.
    void TearDown() override { EXPECT_TRUE(m_boxes.texts().empty()); }

    // Gives the picked rows in the same notation that setRows takes, so input and result compare
    // directly. A failed read gives "<read failed>", which keeps it apart from "", a read that
    // worked and picked nothing.
    std::string read(long stepID, long itemID, const char* selector) {
        CInterfaceTextRecipe recipe;
        Array<CDataExchangeTextRecipe> rows;
        if (!recipe.getAllRecipeData(stepID, itemID, selector, rows)) {
            return "<read failed>";
        }
        return notationOf(rows);
    }
};

// Text recipe rows.

TEST_F(BackendTest, ItemIDAndSelectorPickRows) {
    // Operation 11 stands twice and Operation 12 is hidden, so the cases below also show that
    // repeated rows are all picked and that hiding a row does not keep it out of the result.
    m_model.setRows(1,
                    "Unit Procedure 10, Operation 11, Start Parallel 100, Series, "
                    "Operation 12 (hidden), Series, Operation 11, End Parallel");
    struct Case {
        long itemID;
        const char* selector;
        const char* expected;
    };
    // Both filters must match. Item -1 leaves the item open and "all" leaves the row type open, in
    // either letter case; other selectors are compared with the row type, also without regard to
    // case. Item 100 with "Operation" picks nothing because row 100 is a Start Parallel. An empty
    // or unknown selector is a successful read of no rows, not an error.
    const Case cases[] = {
        {-1, "all",
         "Unit Procedure 10, Operation 11, Start Parallel 100, Series, Operation 12 "
         "(hidden), Series, Operation 11, End Parallel"},
        {-1, "ALL",
         "Unit Procedure 10, Operation 11, Start Parallel 100, Series, Operation 12 "
         "(hidden), Series, Operation 11, End Parallel"},
        {11, "all", "Operation 11, Operation 11"},
        {-1, "operation", "Operation 11, Operation 12 (hidden), Operation 11"},
        {-1, "Series", "Series, Series"},
        {12, "Operation", "Operation 12 (hidden)"},
        {100, "Start Parallel", "Start Parallel 100"},
        {100, "Operation", ""},
        {-1, "", ""},
        {-1, "Robert'); DROP TABLE text_recipe_rows;--", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.itemID << " " << c.selector);
        EXPECT_EQ(read(1, c.itemID, c.selector), c.expected);
    }
    // Step 2 has no rows and still reads successfully. The read of step 1 that follows also proves
    // the table is still there after the selector that contains a DROP TABLE: it was compared as a
    // value and not run as SQL.
    EXPECT_EQ(read(2, -1, "all"), "");
    EXPECT_EQ(read(1, 10, "Unit Procedure"), "Unit Procedure 10");
}

TEST_F(BackendTest, RowsAreAppendedAndCarryTheirStoredDetails) {
    m_model.setRows(3, "Operation 7, Operation 8");
    // The details are stored under 'OPERATION' while the row itself is an 'Operation'; they must
    // still be joined, so the row type is matched without regard to case. Row 8 gets no details on
    // purpose.
    m_model.exec(
        "INSERT INTO text_recipe_row_details (step_id, row_type, row_id, description, "
        "second_text, first_number, second_number, sequence_number, breakpoint) "
        "VALUES (3, 'OPERATION', 7, 'Charge water', 'R-101', 2, 4, 12, 1)");
    CInterfaceTextRecipe recipe;
    Array<CDataExchangeTextRecipe> rows;
    // A default row, whose ID is -1, is put in first. It must still be at index 0 afterwards, with
    // the two stored rows behind it at 1 and 2: the read appends and does not clear the caller's
    // array.
    rows.add(CDataExchangeTextRecipe());
    ASSERT_TRUE(recipe.getAllRecipeData(3, -1, "all", rows));
    ASSERT_EQ(rows.getSize(), 3);
    EXPECT_EQ(rows[0].getID(), -1);
    const CDataExchangeTextRecipe& detailed = rows[1];
    EXPECT_EQ(detailed.getID(), 7);
    EXPECT_EQ(detailed.getStepID(), 3);
    EXPECT_EQ(detailed.getDescription(), "Charge water");
    EXPECT_EQ(detailed.getSecondText(), "R-101");
    EXPECT_EQ(detailed.getFirstNumber(), 2);
    EXPECT_EQ(detailed.getSecondNumber(), 4);
    EXPECT_EQ(detailed.getSequenceNumber(), 12);
    EXPECT_EQ(detailed.getBreakpoint(), 1);
    // The selector handed back is the one the caller asked with, not the row type "Operation".
    EXPECT_EQ(detailed.getSelector(), "all");
    // Operation 8 has no details row, so its text is empty and its numbers are -1. Its breakpoint
    // value is neither 0 nor 1, and the breakpoint question in the next test answers false for
    // such a row.
    const CDataExchangeTextRecipe& plain = rows[2];
    EXPECT_EQ(plain.getDescription(), "");
    EXPECT_EQ(plain.getFirstNumber(), -1);
    EXPECT_EQ(plain.getSequenceNumber(), -1);
    EXPECT_EQ(plain.getBreakpoint(), 13825);
}

TEST_F(BackendTest, RowQuestionsAnswerFromTheFirstPickedRow) {
    m_model.setRows(3, "Unit Procedure 20, Operation 7, Operation 8 (hidden), Operation 9");
    // Three states of the details are set up: row 7 has all of them, row 9 has a row of details
    // with a NULL sequence number and breakpoint 0, and row 8 has none.
    m_model.exec(
        "INSERT INTO text_recipe_row_details (step_id, row_type, row_id, description, "
        "second_text, first_number, second_number, sequence_number, breakpoint) VALUES "
        "(3, 'Operation', 7, 'Charge', 'R-101', 2, 4, 12, 1), "
        "(3, 'Operation', 9, 'Heat', '', -1, -1, NULL, 0)");
    CInterfaceTextRecipe recipe;

    CString description = "unset";
    CString secondText = "unset";
    long first = 0;
    long second = 0;
    EXPECT_TRUE(recipe.getDescription(3, 7, "Operation", description, secondText, first, second));
    EXPECT_EQ(description, "Charge");
    EXPECT_EQ(secondText, "R-101");
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 4);
    // ID 7 exists, but as an Operation. Asked for as a Unit Procedure it picks no row, the call
    // answers false, and the marker "unset" shows that the output was left alone.
    description = "unset";
    EXPECT_FALSE(
        recipe.getDescription(3, 7, "Unit Procedure", description, secondText, first, second));
    EXPECT_EQ(description, "unset");

    long number = -5;
    EXPECT_TRUE(recipe.getRecipeSequenceNumber(3, 7, "Operation", number));
    EXPECT_EQ(number, 12);
    // Row 9 is found, but its sequence number is NULL. That counts as no answer: the call returns
    // false and -5 stays, so a caller is not handed a made-up number.
    number = -5;
    EXPECT_FALSE(recipe.getRecipeSequenceNumber(3, 9, "Operation", number));
    EXPECT_EQ(number, -5);

    struct FlagCase {
        long id;
        bool answered;
        bool flag;
    };
    // The return value says whether the row exists, the flag whether it has a breakpoint. Row 8
    // has no details and is hidden, yet it is answered with false; row 55 is not in the step at
    // all, so the question itself goes unanswered.
    for (const FlagCase& c : {FlagCase{7, true, true}, FlagCase{9, true, false},
                              FlagCase{8, true, false}, FlagCase{55, false, false}}) {
        SCOPED_TRACE(c.id);
        bool flag = false;
        EXPECT_EQ(recipe.getIsBreakpoint(3, c.id, "Operation", flag), c.answered);
        EXPECT_EQ(flag, c.flag);
    }

    struct AvailableCase {
        long id;
        bool operation;
        bool unitProcedure;
    };
    // Here an absent row is a valid answer: both calls return true for ID 1 and set the flag to
    // false. Row 8 is an Operation but hidden, which makes it unavailable even though a plain read
    // of the rows still lists it. Row 20 is available only as a Unit Procedure, since the type
    // must match as well as the ID.
    for (const AvailableCase& c :
         {AvailableCase{7, true, false}, AvailableCase{8, false, false},
          AvailableCase{20, false, true}, AvailableCase{1, false, false}}) {
        SCOPED_TRACE(c.id);
        // Each flag starts as the opposite of what is expected, so a call that returns true
        // without writing its output fails the check.
        bool operation = !c.operation;
        bool unitProcedure = !c.unitProcedure;
        EXPECT_TRUE(recipe.isOperationAvailableOnTextRecipe(3, c.id, operation));
        EXPECT_TRUE(recipe.isUnitProcedureAvailableOnTextRecipe(3, c.id, unitProcedure));
        EXPECT_EQ(operation, c.operation);
        EXPECT_EQ(unitProcedure, c.unitProcedure);
    }
}

TEST_F(BackendTest, ACommitOfAnotherConnectionIsSeenByTheNextRead) {
    m_model.setRows(1, "Operation 1, Operation 2");
    EXPECT_EQ(read(1, -1, "all"), "Operation 1, Operation 2");
    // The second read gives the library the chance to answer from rows it kept. Only then does the
    // read after the other connection's commit prove that a change is noticed.
    EXPECT_EQ(read(1, -1, "all"), "Operation 1, Operation 2");
    OtherConnection other(m_model.path());
    ASSERT_TRUE(other.exec("UPDATE text_recipe_rows SET hidden = 1 WHERE row_id = 2"));
    EXPECT_EQ(read(1, -1, "all"), "Operation 1, Operation 2 (hidden)");
    // This commit touches the details table alone. A check for changes that looked only at the
    // recipe rows would miss it and leave the description empty.
    ASSERT_TRUE(
        other.exec("INSERT INTO text_recipe_row_details (step_id, row_type, row_id, description) "
                   "VALUES (1, 'Operation', 1, 'Drain')"));
    CString description;
    CString secondText;
    long first = 0;
    long second = 0;
    CInterfaceTextRecipe recipe;
    EXPECT_TRUE(recipe.getDescription(1, 1, "Operation", description, secondText, first, second));
    EXPECT_EQ(description, "Drain");
}

// Readers of an unchanged step share one read; a commit by anyone, a write
// through the data library, or a store replaced by rename gives a new one.
TEST_F(BackendTest, ReadersOfAnUnchangedStepShareOneRead) {
    m_model.setRows(1, "Start Parallel 5, Series, Operation 1, End Parallel");
    m_model.setRows(2, "Operation 7");
    // Returns the handle the library gives out. Comparing two handles asks whether they are the
    // same read, not whether their rows are equal, which is what lets the test tell a shared read
    // from a repeated one.
    const auto readOf = [](long step) {
        CInterfaceTextRecipe recipe;
        zrdataio::StepSnapshot rows;
        EXPECT_TRUE(recipe.readStepRows(step, rows));
        return rows;
    };
    const zrdataio::StepSnapshot first = readOf(1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), 4);
    // kindAt counts from zero, so index 2 of Start Parallel 5, Series, Operation 1, End Parallel
    // is Operation 1, the row that the other connection hides below.
    EXPECT_EQ(first->kindAt(2), zrrows::RowKind::Operation);
    EXPECT_EQ(readOf(1), first);
    EXPECT_NE(readOf(2), first);

    OtherConnection other(m_model.path());
    ASSERT_TRUE(other.exec("UPDATE text_recipe_rows SET hidden = 1 WHERE row_id = 1"));
    const zrdataio::StepSnapshot committed = readOf(1);
    ASSERT_NE(committed, first);
    EXPECT_EQ(committed->kindAt(2), zrrows::RowKind::Hidden);
    // The read handed out before stays as it was.
    EXPECT_EQ(first->kindAt(2), zrrows::RowKind::Operation);
    EXPECT_EQ(readOf(1), committed);

    m_model.setRows(1, "Operation 1");
    const zrdataio::StepSnapshot written = readOf(1);
    EXPECT_NE(written, committed);
    EXPECT_EQ(written->size(), 1);

    // The replacement is built complete in the model's own folder and then renamed over the model.
    // Staying within one file system is what lets the rename work as a single step, with no moment
    // at which the path names a half-written store.
    const std::string replacement = m_model.folder().file("replacement.zrmodel");
    ASSERT_TRUE(zrdataio::createEmptyModel(replacement));
    ASSERT_TRUE(zrdataio::replaceStepRows(replacement, 1, zrtest::rowsFromNotation("Operation 1")));
    std::filesystem::rename(replacement, m_model.path());
    // Both stores hold just Operation 1 for step 1, so the content cannot give the change away.
    // The handles must differ because the file behind the path is another one.
    EXPECT_NE(readOf(1), written);
}

TEST_F(BackendTest, ACommitOfAnotherProcessIsSeenByTheNextRead) {
    m_model.setRows(1, "Operation 1");
    EXPECT_EQ(read(1, -1, "all"), "Operation 1");
    // A real second process is needed because SQLite's file locks and change detection between
    // processes take other paths than between two connections of one process. The child must not
    // touch the library: an SQLite connection may not be carried across a fork.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // A connection of the child's own; nothing of the parent's is used.
        sqlite3* db = nullptr;
        // The new row takes position 2, behind the one row the parent stored, so the parent's next
        // read must list Operation 1 and then Operation 2.
        const bool ok =
            sqlite3_open_v2(m_model.path().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
                SQLITE_OK &&
            sqlite3_exec(db,
                         "INSERT INTO text_recipe_rows (step_id, position, row_id, row_type, "
                         "hidden) VALUES (1, 2, 2, 'Operation', 0)",
                         nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        // _exit ends the child without running destructors or exit handlers. A normal return would
        // go on with the parent's tests in the child and tear down the fixture, and with it the
        // store, that the parent still uses.
        _exit(ok ? 0 : 1);
    }
    int status = -1;
    // Waiting for the child makes sure its commit is complete before the parent reads again; the
    // exit status carries whether the insert worked.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(read(1, -1, "all"), "Operation 1, Operation 2");
}

TEST_F(BackendTest, ASnapshotHoldsOffCommitsUntilItEnds) {
    m_model.setRows(1, "Operation 1");
    EXPECT_EQ(read(1, -1, "all"), "Operation 1");
    OtherConnection other(m_model.path());
    // With the default wait of two seconds the refused commit below would stall the test for that
    // long before it failed.
    other.waitForNoLock();
    // A commit after the last read and before the snapshot is seen in it.
    ASSERT_TRUE(other.exec("UPDATE text_recipe_rows SET row_id = 2"));
    const char* const commit = "UPDATE text_recipe_rows SET row_id = 3";
    {
        // The snapshot lives exactly as long as this block. Reads through the interface classes
        // inside it all see one state of the store, and the rows kept from the read before it must
        // not be used, since row_id has changed from 1 to 2 in between.
        const zrdataio::ReadSnapshot snapshot;
        ASSERT_TRUE(snapshot.held());
        EXPECT_EQ(read(1, -1, "all"), "Operation 2");
        // The update fails at once because the snapshot is held. The read after it must still give
        // Operation 2, which shows that the failed commit left nothing behind.
        EXPECT_FALSE(other.exec(commit));
        EXPECT_EQ(read(1, -1, "all"), "Operation 2");
    }
    // The same statement now goes through, so it was the snapshot that held it off and not a fault
    // in the SQL.
    ASSERT_TRUE(other.exec(commit));
    EXPECT_EQ(read(1, -1, "all"), "Operation 3");
}

TEST_F(BackendTest, AFileReplacedAtTheSamePathIsReadAfresh) {
    m_model.setRows(1, "Operation 1");
    EXPECT_EQ(read(1, -1, "all"), "Operation 1");
    const std::string replacement = m_model.folder().file("replacement.zrmodel");
    ASSERT_TRUE(zrdataio::createEmptyModel(replacement));
    ASSERT_TRUE(zrdataio::replaceStepRows(replacement, 1, zrtest::rowsFromNotation("Operation 9")));
    // A connection opened earlier still refers to the old file after the rename. The library has
    // to notice that the path now names another file, or it would go on answering Operation 1.
    std::filesystem::rename(replacement, m_model.path());
    EXPECT_EQ(read(1, -1, "all"), "Operation 9");
    std::filesystem::remove(m_model.path());
    // An open handle to a removed file stays readable on POSIX systems, so the old rows could
    // still be had. The read must fail all the same, and the next check makes sure it did not
    // create an empty file in the missing one's place.
    EXPECT_EQ(read(1, -1, "all"), "<read failed>");
    EXPECT_FALSE(std::filesystem::exists(m_model.path()));
}

TEST(ManyModelsTest, SwitchingAmongMoreModelsThanAreKeptOpenReadsEachRight) {
    // The folders are kept here until the end of the test because both rounds read from the stores
    // inside them.
    std::vector<std::unique_ptr<zrtest::TempDir>> folders;
    std::vector<std::string> paths;
    for (int i = 0; i < 12; ++i) {
        folders.push_back(std::make_unique<zrtest::TempDir>());
        paths.push_back(folders.back()->file("model.zrmodel"));
        ASSERT_TRUE(zrdataio::createEmptyModel(paths.back()));
        // Store i holds the single row Operation i, so a read answered from a connection or rows
        // of the wrong store shows up by its number.
        ASSERT_TRUE(zrdataio::replaceStepRows(
            paths.back(), 1, zrtest::rowsFromNotation("Operation " + std::to_string(i))));
    }
    // The second round comes back to each store after the other eleven have been read, which
    // covers reopening a store whose connection was given up in the meantime.
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i < paths.size(); ++i) {
            SCOPED_TRACE(i);
            zrdataio::setModelPath(paths[i]);
            CInterfaceTextRecipe recipe;
            Array<CDataExchangeTextRecipe> rows;
            ASSERT_TRUE(recipe.getAllRecipeData(1, -1, "all", rows));
            EXPECT_EQ(notationOf(rows), "Operation " + std::to_string(i));
        }
    }
    // The model path is state shared by the whole process. Clearing it keeps a later test from
    // starting on the last of these stores.
    zrdataio::setModelPath("");
}

// Variables.

TEST_F(BackendTest, VariablesComeInStoredOrderPerState) {
    // The rows are inserted out of position order, and variable 11 appears twice in state 5. The
    // result must follow position, giving 12, 11, 11, must keep the repeated variable, and must
    // leave out variable 99 of state 6.
    m_model.exec(
        "INSERT INTO variable_signatures (state_id, position, variable_id, name, validation_rule, "
        "uom_basis, drop_down_choices) VALUES "
        "(5, 2, 11, 'Temperature', 3, 'Temperature', ''), (5, 1, 12, 'Mode', 0, '', 'A;B'), "
        "(5, 3, 11, 'Temperature again', 3, 'Temperature', ''), (6, 1, 99, 'Other', 1, '', '');"
        "INSERT INTO variable_initial_values (state_id, position, variable_id, string_value, "
        "double_value, uom, long_value) VALUES "
        "(5, 1, 11, '', 25.5, 'degC', -1), (5, 2, 12, 'A', NULL, '', -1), "
        "(5, 3, 404, '', NULL, '', 101)");
    CInterfaceVariableData variables;
    Array<CDataExchangeVariableSignature> signatures;
    ASSERT_TRUE(variables.getAllVariableDataForState(5, signatures));
    ASSERT_EQ(signatures.getSize(), 3);
    EXPECT_EQ(signatures[0].getVariableID(), 12);
    EXPECT_EQ(signatures[0].getVariableName(), "Mode");
    EXPECT_EQ(signatures[0].getValidationRule(), 0);
    EXPECT_EQ(signatures[0].getDropDownChoices(), "A;B");
    EXPECT_EQ(signatures[1].getVariableUOMBasis(), "Temperature");
    EXPECT_EQ(signatures[2].getVariableName(), "Temperature again");

    Array<CDataExchangeVariableValues> values;
    // Initial values have an order of their own: variable 11 comes first here but second among the
    // signatures. Variable 404 has no signature and is still returned, so the two lists must not
    // be paired by index.
    ASSERT_TRUE(variables.getAllVariableInitialValuesForState(5, values));
    ASSERT_EQ(values.getSize(), 3);
    EXPECT_EQ(values[0].getVariableID(), 11);
    EXPECT_DOUBLE_EQ(values[0].getDoubleValue(), 25.5);
    EXPECT_EQ(values[0].getUOM(), "degC");
    EXPECT_EQ(values[1].getStringValue(), "A");
    // The stored value is NULL. It is reported as UNDEFINED_DOUBLE, which a caller has to test for
    // before using the number.
    EXPECT_EQ(values[1].getDoubleValue(), UNDEFINED_DOUBLE);
    EXPECT_EQ(values[2].getVariableID(), 404);
    EXPECT_EQ(values[2].getLongValue(), 101);

    // A state without variables is a successful read that adds nothing, so callers cannot use the
    // return value to find out whether a state has any.
    Array<CDataExchangeVariableSignature> none;
    EXPECT_TRUE(variables.getAllVariableDataForState(7, none));
    EXPECT_EQ(none.getSize(), 0);
}

// Equipment.

TEST_F(BackendTest, EquipmentTagsAndStateNames) {
    // Two tags differ only in letter case, which makes the lookup by tag ambiguous unless an exact
    // match is preferred.
    m_model.exec(
        "INSERT INTO equipment (equipment_id, tag) VALUES (501, 'R-101'), (502, 'r-101'), "
        "(503, 'TK-200');"
        "INSERT INTO equipment_states (state_id, name) VALUES (1, 'Clean'), (2, 'Dirty')");
    CInterfaceEquipmentData equipment;
    CInterfaceEqStatesData states;
    CString name = "unset";
    EXPECT_TRUE(equipment.getEquipmentName(503, name));
    EXPECT_EQ(name, "TK-200");
    name = "unset";
    EXPECT_FALSE(equipment.getEquipmentName(999, name));
    // The largest unsigned long is what a caller's -1 turns into. It answers false like any
    // unknown ID and leaves the name untouched.
    EXPECT_FALSE(equipment.getEquipmentName(static_cast<unsigned long>(-1), name));
    EXPECT_EQ(name, "unset");

    struct TagCase {
        const char* tag;
        bool found;
        unsigned long id;
    };
    // An exact match wins: "r-101" gives 502 and "R-101" gives 501. Without one, letter case is
    // ignored, so "tk-200" finds TK-200 as 503. An empty or unknown tag answers false and leaves
    // the caller's 7 in place.
    for (const TagCase& c :
         {TagCase{"r-101", true, 502}, TagCase{"R-101", true, 501}, TagCase{"tk-200", true, 503},
          TagCase{"", false, 7}, TagCase{"P-1", false, 7}}) {
        SCOPED_TRACE(c.tag);
        unsigned long id = 7;
        EXPECT_EQ(equipment.getEquipmentID(c.tag, id), c.found);
        EXPECT_EQ(id, c.id);
    }

    EXPECT_TRUE(states.getEqStateName(2, name));
    EXPECT_EQ(name, "Dirty");
    name = "unset";
    EXPECT_FALSE(states.getEqStateName(3, name));
    EXPECT_EQ(name, "unset");
}

// Scale-invariant operation sets.

TEST_F(BackendTest, SetsAreStoredWholeAndReadPerKind) {
    CInterfaceScaleInvariantOperation current;
    CInterfacePrevScaleInvariantOperation previous;
    Array<long> ids = arrayOf({7});
    // A set that was not stored answers false to both calls, and the caller's array keeps its 7.
    // This is a different answer from that of a stored set with no members, checked at the end of
    // the test.
    EXPECT_FALSE(current.openScaleInvariantOperationSet(1));
    EXPECT_FALSE(current.getScaleInvariantOperationSet(1, ids));
    EXPECT_EQ(idsOf(ids), "7");

    Array<CString> names;
    names.add("Charge");
    names.add("Heat");
    // Names go with the IDs one for one, or are left out altogether as in the update of the
    // previous set on the next line.
    EXPECT_TRUE(current.updateScaleInvariantOperationSet(1, arrayOf({11, 12}), names));
    EXPECT_TRUE(previous.updatePrevScaleInvariantOperationSet(1, arrayOf({11}), Array<CString>()));
    // One name for three IDs is neither of the two allowed forms, so the update is refused. The
    // read that follows still gives "11 12", which shows that the refusal came without a change to
    // the stored set.
    Array<CString> tooFew;
    tooFew.add("Charge");
    EXPECT_FALSE(current.updateScaleInvariantOperationSet(1, arrayOf({1, 2, 3}), tooFew));

    Array<long> got;
    EXPECT_TRUE(current.getScaleInvariantOperationSet(1, got));
    EXPECT_EQ(idsOf(got), "11 12");
    // The 5 already in the array stays in front: members are appended, as recipe rows are.
    Array<long> gotPrevious = arrayOf({5});
    EXPECT_TRUE(previous.getPrevScaleInvariantOperationSet(1, gotPrevious));
    EXPECT_EQ(idsOf(gotPrevious), "5 11");

    // Set 1 exists in both kinds with different members. Operation 12 is in the current one only,
    // and a set that is not stored, such as 3, contains nothing.
    EXPECT_TRUE(current.IsScaleInvariant(1, 12));
    EXPECT_FALSE(previous.IsPrevScaleInvariant(1, 12));
    EXPECT_FALSE(current.IsScaleInvariant(3, 12));

    // Storing no members replaces the old ones but keeps the set itself. Reading and opening it
    // still succeed.
    EXPECT_TRUE(current.updateScaleInvariantOperationSet(1, Array<long>(), Array<CString>()));
    Array<long> emptied;
    EXPECT_TRUE(current.getScaleInvariantOperationSet(1, emptied));
    EXPECT_EQ(emptied.getSize(), 0);
    EXPECT_TRUE(current.openScaleInvariantOperationSet(1));
}

TEST_F(BackendTest, IsEmptyLooksAtTheSetLastOpenedNow) {
    CInterfaceScaleInvariantOperation current;
    // With no set opened yet the answer is true, so true alone does not prove that an empty set
    // was opened.
    EXPECT_TRUE(CInterfaceScaleInvariantOperation().isEmpty());
    ASSERT_TRUE(current.updateScaleInvariantOperationSet(1, arrayOf({11}), Array<CString>()));
    ASSERT_TRUE(current.updateScaleInvariantOperationSet(2, Array<long>(), Array<CString>()));

    // One temporary object opens the set and another asks about it. The set last opened is
    // therefore shared by the objects of a class and not held in each, while the class for
    // previous sets keeps its own and still answers true.
    ASSERT_TRUE(CInterfaceScaleInvariantOperation().openScaleInvariantOperationSet(1));
    EXPECT_FALSE(CInterfaceScaleInvariantOperation().isEmpty());
    EXPECT_TRUE(CInterfacePrevScaleInvariantOperation().isEmpty());

    ASSERT_TRUE(current.openScaleInvariantOperationSet(2));
    EXPECT_TRUE(current.isEmpty());
    // Opening set 3 fails because it is not stored, and set 2 stays the one last opened. The
    // insert into set 2 below proves it: isEmpty turns false without another open, which also
    // shows that the members are looked up at each call.
    EXPECT_FALSE(current.openScaleInvariantOperationSet(3));
    EXPECT_TRUE(current.isEmpty());

    OtherConnection other(m_model.path());
    ASSERT_TRUE(
        other.exec("INSERT INTO scale_invariant_members (set_kind, set_id, position, operation_id) "
                   "VALUES ('current', 2, 1, 21)"));
    EXPECT_FALSE(current.isEmpty());

    // The set last opened belongs to its model.
    {
        // Creating this fixture makes its store the current one. No set was opened there, so the
        // answer is true, although set 2 of the first model has a member by now.
        ModelFixture otherModel;
        EXPECT_TRUE(current.isEmpty());
    }
    // Destroying the inner fixture does not bring back the outer path, so it is set by hand. Set 2
    // is still remembered for this model without being opened again.
    zrdataio::setModelPath(m_model.path());
    EXPECT_FALSE(current.isEmpty());
}

TEST_F(BackendTest, ARefusedUpdateLeavesTheOldSetWhole) {
    CInterfaceScaleInvariantOperation current;
    ASSERT_TRUE(current.updateScaleInvariantOperationSet(1, arrayOf({1, 2, 3}), Array<CString>()));
    // The trigger makes the store itself refuse one member. In the update below 4 and 5 are
    // inserted before 666 fails, so the old members can only survive if removal and inserts share
    // one transaction that is rolled back.
    m_model.exec(
        "CREATE TRIGGER refuse_member BEFORE INSERT ON scale_invariant_members "
        "WHEN NEW.operation_id = 666 BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_FALSE(
        current.updateScaleInvariantOperationSet(1, arrayOf({4, 5, 666, 6}), Array<CString>()));
    Array<long> got;
    EXPECT_TRUE(current.getScaleInvariantOperationSet(1, got));
    EXPECT_EQ(idsOf(got), "1 2 3");

    // A new set refused half-way is not stored at all.
    EXPECT_FALSE(current.updateScaleInvariantOperationSet(9, arrayOf({4, 666}), Array<CString>()));
    // The set must not be left behind as a stored but empty one after its members were refused.
    EXPECT_FALSE(current.openScaleInvariantOperationSet(9));
}

TEST_F(BackendTest, AConcurrentReaderSeesTheOldSetOrTheNewOneNeverAMix) {
    CInterfaceScaleInvariantOperation current;
    // The sets share no member and differ in length, so any state between them is recognisable:
    // "", "4 5" or "1 2 3 7" would each count as mixed.
    const Array<long> sets[2] = {arrayOf({1, 2, 3}), arrayOf({4, 5, 6, 7})};
    ASSERT_TRUE(current.updateScaleInvariantOperationSet(1, sets[0], Array<CString>()));
    std::atomic<bool> done{false};
    std::atomic<int> mixed{0};
    std::atomic<int> seen{0};
    // The reader uses its own connection and so sees only what is committed. Nothing between here
    // and join may leave the function early, such as a failing ASSERT: destroying a thread that
    // was not joined ends the process.
    std::thread reader([&] {
        OtherConnection other(m_model.path());
        while (!done) {
            const std::string members = other.members("current", 1);
            if (members != "1 2 3" && members != "4 5 6 7" && members != "<busy>") {
                ++mixed;
            }
            ++seen;
        }
    });
    int landed = 0;
    for (int i = 0; i < 200; ++i) {
        // An update may lose against the reader's lock and return false, which is no fault here.
        // That is why the updates that went through are counted and only more than zero is asked
        // for.
        landed +=
            current.updateScaleInvariantOperationSet(1, sets[i % 2], Array<CString>()) ? 1 : 0;
    }
    // All 200 updates could finish before the reader has looked at the store. Waiting for ten
    // reads keeps the test from passing without any.
    while (seen < 10) {
        std::this_thread::yield();
    }
    done = true;
    reader.join();
    EXPECT_EQ(mixed, 0);
    EXPECT_GT(landed, 0);
}

// Stores that cannot be read.

enum class BadStore { Missing, NotADatabase, NoTables, Locked, ReadOnly };

// One way to spoil a store, with the outcome expected of every read on it. The name becomes part
// of the test's name, so GoogleTest accepts only letters, digits and underscores in it.
struct BadStoreCase {
    const char* name;
    BadStore kind;
    bool readsWork;      // a read-only store is still a model to read
    const char* whyNot;  // what a watch of the reads says; empty when they work
};

// Sets the busy timeout of connections opened while it lives.
class BusyTimeout {
  public:
    explicit BusyTimeout(const char* milliseconds) {
        // The last argument lets the value replace one already in the environment. The library has
        // to open its connection after this for the value to count, so the object is created ahead
        // of the model.
        setenv("ZRDATAIO_BUSY_TIMEOUT_MS", milliseconds, 1);
    }
    ~BusyTimeout() { unsetenv("ZRDATAIO_BUSY_TIMEOUT_MS"); }
    // A copy would remove the variable when it is destroyed, while the original still relies on
    // it.
    BusyTimeout(const BusyTimeout&) = delete;
    BusyTimeout& operator=(const BusyTimeout&) = delete;
};

class BadStoreTest : public testing::TestWithParam<BadStoreCase> {};

TEST_P(BadStoreTest, ReadsFailOrLeaveOutputsAndUpdatesChangeNothing) {
    const BadStoreCase& c = GetParam();
    // The 100 ms given here return in the expected message of the Locked case, "waited 100 ms".
    // The two have to be changed together.
    const BusyTimeout shortWait("100");
    zrtest::MessageBoxCapture boxes;
    ModelFixture model;
    model.setRows(1, "Operation 1");
    // Each table gets a record that the reads below ask for, so a false answer can only come from
    // the spoiled store and not from an absent record.
    model.exec(
        "INSERT INTO scale_invariant_sets VALUES ('current', 1);"
        "INSERT INTO scale_invariant_members VALUES ('current', 1, 1, 11, '');"
        "INSERT INTO equipment VALUES (501, 'R-101'); INSERT INTO equipment_states VALUES (1, "
        "'Clean');"
        "INSERT INTO variable_signatures (state_id, position, variable_id) VALUES (1, 1, 1);"
        "INSERT INTO variable_initial_values (state_id, position, variable_id) VALUES (1, 1, 1)");
    std::unique_ptr<OtherConnection> lockHolder;
    switch (c.kind) {
        case BadStore::Missing:
            std::filesystem::remove(model.path());
            break;
        case BadStore::NotADatabase:
            std::filesystem::remove(model.path());
            std::ofstream(model.path()) << "step,row\n1,Operation\n";
            break;
        case BadStore::NoTables:
            // The file remains a proper SQLite database, unlike in the case before. Only the
            // tables are gone, so the failure shows when a query is prepared and not when the file
            // is recognised.
            model.exec(
                "DROP TABLE text_recipe_rows; DROP TABLE text_recipe_row_details;"
                "DROP TABLE variable_signatures; DROP TABLE variable_initial_values;"
                "DROP TABLE equipment; DROP TABLE equipment_states;"
                "DROP TABLE scale_invariant_members; DROP TABLE scale_invariant_sets");
            break;
        case BadStore::Locked:
            lockHolder = std::make_unique<OtherConnection>(model.path());
            // The exclusive transaction is left open on purpose. It keeps the library's connection
            // from reading until lockHolder is reset further down.
            ASSERT_TRUE(lockHolder->exec("BEGIN EXCLUSIVE"));
            break;
        case BadStore::ReadOnly:
            std::filesystem::permissions(model.path(), std::filesystem::perms::owner_read |
                                                           std::filesystem::perms::group_read |
                                                           std::filesystem::perms::others_read);
            break;
    }

    Array<CDataExchangeTextRecipe> rows;
    {
        // The watch covers this one read, so its message belongs to the recipe read. For the
        // NoTables case that decides which table the message names.
        const zrdataio::ReadFailureWatch watch;
        EXPECT_EQ(CInterfaceTextRecipe().getAllRecipeData(1, -1, "all", rows), c.readsWork);
        EXPECT_EQ(watch.status().message(), c.whyNot);
        EXPECT_EQ(watch.status().ok(), c.readsWork);
    }
    EXPECT_EQ(rows.getSize(), c.readsWork ? 1 : 0);
    long number = -5;
    // The result is not checked, because no sequence number is stored even in a readable store.
    // What counts in each case is that -5 stays.
    CInterfaceTextRecipe().getRecipeSequenceNumber(1, 1, "Operation", number);
    EXPECT_EQ(number, -5);
    bool flag = false;
    EXPECT_EQ(CInterfaceTextRecipe().isOperationAvailableOnTextRecipe(1, 1, flag), c.readsWork);
    EXPECT_EQ(flag, c.readsWork);
    Array<CDataExchangeVariableSignature> signatures;
    EXPECT_EQ(CInterfaceVariableData().getAllVariableDataForState(1, signatures), c.readsWork);
    Array<CDataExchangeVariableValues> values;
    EXPECT_EQ(CInterfaceVariableData().getAllVariableInitialValuesForState(1, values), c.readsWork);
    CString name = "unset";
    EXPECT_EQ(CInterfaceEquipmentData().getEquipmentName(501, name), c.readsWork);
    EXPECT_EQ(CInterfaceEqStatesData().getEqStateName(1, name), c.readsWork);
    unsigned long equipmentID = 7;
    EXPECT_EQ(CInterfaceEquipmentData().getEquipmentID("R-101", equipmentID), c.readsWork);
    EXPECT_EQ(equipmentID, c.readsWork ? 501u : 7u);
    if (!c.readsWork) {
        EXPECT_EQ(name, "unset");
    }
    CInterfaceScaleInvariantOperation set;
    // A watch of its own for the set reads: membership and opening answer false for an absent set
    // too, and only the status tells that apart from a store that could not be read.
    const zrdataio::ReadFailureWatch setWatch;
    EXPECT_EQ(set.openScaleInvariantOperationSet(1), c.readsWork);
    EXPECT_EQ(set.IsScaleInvariant(1, 11), c.readsWork);
    EXPECT_EQ(setWatch.status().ok(), c.readsWork);

    // Updates fail for all five kinds, including the read-only store whose reads work.
    EXPECT_FALSE(set.updateScaleInvariantOperationSet(1, arrayOf({99}), Array<CString>()));
    // Closing the connection ends its exclusive transaction. The check below opens a new
    // connection and would get "<busy>" if the lock were still held.
    lockHolder.reset();
    // Only these two stores still hold a set to look at. Finding "11" and not "99" shows that the
    // failed update changed nothing. On the read-only file SQLite falls back to a read-only
    // connection, although write access is asked for.
    if (c.kind == BadStore::Locked || c.kind == BadStore::ReadOnly) {
        EXPECT_EQ(OtherConnection(model.path()).members("current", 1), "11");
    }
    // The failed update must not have created a new store at the path either.
    if (c.kind == BadStore::Missing) {
        EXPECT_FALSE(std::filesystem::exists(model.path()));
    }
    EXPECT_TRUE(boxes.texts().empty());
}

// The messages are compared in full. The texts in brackets for NotADatabase and NoTables are
// SQLite's own error messages, so they depend on its wording.
INSTANTIATE_TEST_SUITE_P(
    Stores, BadStoreTest,
    testing::Values(BadStoreCase{"Missing", BadStore::Missing, false, "no such file"},
                    BadStoreCase{
                        "NotADatabase", BadStore::NotADatabase, false,
                        "the file is damaged or not a model store (file is not a database)"},
                    BadStoreCase{"NoTables", BadStore::NoTables, false,
                                 "the file is not a model store (no such table: text_recipe_rows)"},
                    BadStoreCase{"Locked", BadStore::Locked, false,
                                 "the store is locked by another connection (waited 100 ms)"},
                    BadStoreCase{"ReadOnly", BadStore::ReadOnly, true, ""}),
    [](const testing::TestParamInfo<BadStoreCase>& caseInfo) { return caseInfo.param.name; });

TEST(NoModelTest, EveryReadAnswersFalseAndWritesNothing) {
    // The path and the environment variable are both cleared, so neither names a store.
    zrdataio::setModelPath("");
    unsetenv("ZRDATAIO_MODEL");
    // Each output starts with a value that a careless default would overwrite: flag is true, for
    // example, so that a call which stores false before it fails is caught at the end.
    CString text = "unset";
    long number = -5;
    bool flag = true;
    Array<long> ids;
    EXPECT_FALSE(CInterfaceTextRecipe().getDescription(1, 1, "all", text, text, number, number));
    EXPECT_FALSE(CInterfaceTextRecipe().getIsBreakpoint(1, 1, "all", flag));
    EXPECT_FALSE(CInterfaceTextRecipe().isUnitProcedureAvailableOnTextRecipe(1, 1, flag));
    EXPECT_FALSE(CInterfaceScaleInvariantOperation().getScaleInvariantOperationSet(1, ids));
    EXPECT_FALSE(CInterfacePrevScaleInvariantOperation().isEmpty());
    EXPECT_FALSE(zrdataio::ReadSnapshot().held());
    EXPECT_FALSE(CInterfacePrevScaleInvariantOperation().updatePrevScaleInvariantOperationSet(
        1, Array<long>(), Array<CString>()));
    EXPECT_EQ(text, "unset");
    EXPECT_EQ(number, -5);
    EXPECT_TRUE(flag);
    EXPECT_EQ(ids.getSize(), 0);
}

// Stores whose content no sound store holds.

TEST(ReadFailureWatch, AnAbsentRowIsNoFailureAndWatchesNest) {
    ModelFixture model;
    model.setRows(1, "Operation 1");
    const zrdataio::ReadFailureWatch outer;
    CString name;
    // No equipment is stored, so the lookup answers false while the watch stays ok. A caller needs
    // the watch to tell "not there" from "could not be read".
    EXPECT_FALSE(CInterfaceEquipmentData().getEquipmentName(501, name));
    EXPECT_TRUE(outer.status().ok());
    std::filesystem::remove(model.path());
    {
        const zrdataio::ReadFailureWatch inner;
        EXPECT_FALSE(CInterfaceEquipmentData().getEquipmentName(501, name));
        EXPECT_EQ(inner.status().kind(), zrdataio::ReadStatus::Kind::kUnavailable);
    }
    // The failure happened while the inner watch was alive and is seen by the outer one as well;
    // an inner watch does not take failures away from those around it.
    EXPECT_EQ(outer.status().message(), "no such file");
    // A watch starts out ok and reports only what fails during its own life, even when an earlier
    // failure is still held by another watch.
    const zrdataio::ReadFailureWatch later;
    EXPECT_TRUE(later.status().ok());
}

enum class SeenBy { kListing, kStepRead, kBoth };

// One damaged store: the SQL that causes the damage and the exact message it must lead to.
struct DamageCase {
    const char* name;
    const char* sql;       // run on a store whose recipe table has no constraints
    const char* expected;  // what the reads that meet the damage say
    SeenBy seenBy;         // a step's key is checked by the listing, its rows where it is read
};

class DamagedStoreTest : public testing::TestWithParam<DamageCase> {};

// Rows inserted as a damaged or crafted file may hold them; step 1 also holds
// the sound row (1, 1, Operation 1).
TEST_P(DamagedStoreTest, ADamagedRowIsNamedNeverCoerced) {
    const DamageCase& c = GetParam();
    ModelFixture model;
    // Columns without a declared type make SQLite keep each value as inserted, so text, reals and
    // NULL survive in places meant for integers. SQLite also allows NULL in a primary key like
    // this one, which the NullStep and NullPosition cases need.
    model.exec(
        "DROP TABLE text_recipe_rows;"
        "CREATE TABLE text_recipe_rows (step_id, position, row_id, row_type, hidden DEFAULT 0,"
        " PRIMARY KEY (step_id, position));"
        "INSERT INTO text_recipe_rows VALUES (1, 1, 1, 'Operation', 0);");
    model.exec(c.sql);
    // A kBoth case makes both flags true; each of the other two kinds makes exactly one true, and
    // the other reading must then succeed with the damage present.
    const bool listingSees = c.seenBy != SeenBy::kStepRead;
    const bool stepReadSees = c.seenBy != SeenBy::kListing;
    std::vector<zrdataio::StepSummary> steps;
    std::string error;
    EXPECT_EQ(zrdataio::listSteps(model.path(), steps, &error), !listingSees);
    EXPECT_EQ(error, listingSees ? c.expected : "");
    // A listing that meets damage gives no steps at all, not even step 1 with its sound row.
    EXPECT_EQ(steps.empty(), listingSees);

    const zrdataio::ReadFailureWatch watch;
    Array<CDataExchangeTextRecipe> rows;
    EXPECT_EQ(CInterfaceTextRecipe().getAllRecipeData(1, -1, "all", rows), !stepReadSees);
    // A damaged row in step 1 costs the whole step, so the sound row is not returned either. Where
    // only the listing sees the damage, step 1 reads normally and gives its one row.
    EXPECT_EQ(rows.getSize(), stepReadSees ? 0 : 1);
    EXPECT_EQ(watch.status().message(), stepReadSees ? c.expected : "");
    EXPECT_EQ(watch.status().ok(), !stepReadSees);
}

// Joins adjacent string literals, so both arguments must be literals themselves. The key "step_id
// 1, position 2" gives "the row (step_id 1, position 2) of table text_recipe_rows is damaged: "
// followed by the fault.
#define ZR_DAMAGED_ROW(key, fault) "the row (" key ") of table text_recipe_rows is damaged: " fault

INSTANTIATE_TEST_SUITE_P(
    Rows, DamagedStoreTest,
    testing::Values(
        DamageCase{"NullStep", "INSERT INTO text_recipe_rows VALUES (NULL, 2, 5, 'Operation', 0)",
                   ZR_DAMAGED_ROW("step_id NULL, position 2", "step_id is not an integer"),
                   SeenBy::kListing},
        DamageCase{"TextStep", "INSERT INTO text_recipe_rows VALUES ('one', 2, 5, 'Operation', 0)",
                   ZR_DAMAGED_ROW("step_id 'one', position 2", "step_id is not an integer"),
                   SeenBy::kListing},
        DamageCase{"WideStep",
                   "INSERT INTO text_recipe_rows VALUES (4294967297, 2, 5, 'Operation', 0)",
                   ZR_DAMAGED_ROW("step_id 4294967297, position 2", "step_id is outside 32 bits"),
                   SeenBy::kListing},
        DamageCase{"NullPosition",
                   "INSERT INTO text_recipe_rows VALUES (1, NULL, 5, 'Operation', 0)",
                   ZR_DAMAGED_ROW("step_id 1, position NULL", "position is not an integer"),
                   SeenBy::kStepRead},
        DamageCase{"RealPosition",
                   "INSERT INTO text_recipe_rows VALUES (1, 2.5, 5, 'Operation', 0)",
                   ZR_DAMAGED_ROW("step_id 1, position 2.5", "position is not an integer"),
                   SeenBy::kStepRead},
        DamageCase{"TextPosition",
                   "INSERT INTO text_recipe_rows VALUES (1, 'it''s', 5, 'Operation', 0)",
                   ZR_DAMAGED_ROW("step_id 1, position 'it''s'", "position is not an integer"),
                   SeenBy::kStepRead},
        DamageCase{"NullRowID", "INSERT INTO text_recipe_rows VALUES (1, 2, NULL, 'Operation', 0)",
                   ZR_DAMAGED_ROW("step_id 1, position 2", "row_id is not an integer"),
                   SeenBy::kStepRead},
        DamageCase{"TextRowID", "INSERT INTO text_recipe_rows VALUES (1, 2, 'x7', 'Operation', 0)",
                   ZR_DAMAGED_ROW("step_id 1, position 2", "row_id is not an integer"),
                   SeenBy::kStepRead},
        DamageCase{"WideRowID",
                   "INSERT INTO text_recipe_rows VALUES (1, 2, 9999999999, 'Operation', 0)",
                   ZR_DAMAGED_ROW("step_id 1, position 2", "row_id is outside 32 bits"),
                   SeenBy::kStepRead},
        DamageCase{"NumberRowType", "INSERT INTO text_recipe_rows VALUES (1, 2, 5, 17, 0)",
                   ZR_DAMAGED_ROW("step_id 1, position 2", "row_type is not text"),
                   SeenBy::kStepRead},
        DamageCase{"NullRowType", "INSERT INTO text_recipe_rows VALUES (1, 2, 5, NULL, 0)",
                   ZR_DAMAGED_ROW("step_id 1, position 2", "row_type is not text"),
                   SeenBy::kStepRead},
        DamageCase{"NewerSchema", "PRAGMA user_version = 2",
                   "the store has schema version 2; this version of the data library reads "
                   "versions up to 1",
                   SeenBy::kBoth},
        DamageCase{"MaterialsApplicationId", "PRAGMA application_id = 1515343172",
                   "the file is a materials database, not a model store", SeenBy::kBoth},
        // Another application's number comes before its schema version.
        DamageCase{"OtherApplicationId", "PRAGMA application_id = -2; PRAGMA user_version = 9",
                   "the file is an SQLite database of another application (application_id "
                   "0xFFFFFFFE), not a model store",
                   SeenBy::kBoth}),
    [](const testing::TestParamInfo<DamageCase>& caseInfo) { return caseInfo.param.name; });

TEST(DamagedStore, ANewerSchemaIsRefusedByEveryRead) {
    ModelFixture model;
    model.setRows(1, "Operation 1");
    // The row stored above is sound. The version number alone makes the read fail, and the message
    // gives both the version found, 7, and the highest one that can be read, 1.
    model.exec("PRAGMA user_version = 7");
    const zrdataio::ReadFailureWatch watch;
    Array<CDataExchangeTextRecipe> rows;
    EXPECT_FALSE(CInterfaceTextRecipe().getAllRecipeData(1, -1, "all", rows));
    EXPECT_EQ(watch.status().message(),
              "the store has schema version 7; this version of the data library reads versions "
              "up to 1");
}

TEST(DamagedStore, VariableAndOperationIDsOutside32BitsAreNamedNeverCoerced) {
    struct Case {
        const char* sql;
        const char* expected;
        int recordsBefore;  // what the reads before the damaged one gave
    };
    // The damaged records sit behind sound ones at position 1, yet a failing read hands out none
    // of its records. For the value 9999999999 only the one signature read before counts, giving
    // 1; for operation 2.5 the signature and the initial value count, giving 2, and the sound
    // member 7 does not. The first ID, 4294967306, is 2^32 + 10 and would turn into 10 if cut to
    // 32 bits.
    const Case cases[] = {
        {"INSERT INTO variable_signatures (state_id, position, variable_id) VALUES (1, 2, "
         "4294967306)",
         "the row (state_id 1, position 2) of table variable_signatures is damaged: variable_id "
         "is outside 32 bits",
         0},
        {"INSERT INTO variable_signatures (state_id, position, variable_id) VALUES (1, 3, 'v')",
         "the row (state_id 1, position 3) of table variable_signatures is damaged: variable_id "
         "is not an integer",
         0},
        {"INSERT INTO variable_initial_values (state_id, position, variable_id, long_value) "
         "VALUES (1, 2, 11, 9999999999)",
         "the row (state_id 1, position 2) of table variable_initial_values is damaged: "
         "long_value is outside 32 bits",
         1},
        {"INSERT INTO scale_invariant_members VALUES ('current', 1, 2, 2.5, '')",
         "the row (set_kind 'current', set_id 1, position 2) of table scale_invariant_members is "
         "damaged: operation_id is not an integer",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        ModelFixture model;
        model.exec(
            "INSERT INTO variable_signatures (state_id, position, variable_id) VALUES (1, 1, 11);"
            "INSERT INTO variable_initial_values (state_id, position, variable_id) VALUES (1, 1, "
            "11);"
            "INSERT INTO scale_invariant_sets VALUES ('current', 1);"
            "INSERT INTO scale_invariant_members VALUES ('current', 1, 1, 7, '');");
        model.exec(c.sql);
        const zrdataio::ReadFailureWatch watch;
        Array<CDataExchangeVariableSignature> signatures;
        Array<CDataExchangeVariableValues> values;
        Array<long> members;
        // The && chain stops at the first read that fails, so the order of the three calls is what
        // recordsBefore is counted by. Changing the order changes the expected numbers.
        const bool read =
            CInterfaceVariableData().getAllVariableDataForState(1, signatures) &&
            CInterfaceVariableData().getAllVariableInitialValuesForState(1, values) &&
            CInterfaceScaleInvariantOperation().getScaleInvariantOperationSet(1, members);
        EXPECT_FALSE(read);
        EXPECT_EQ(watch.status().message(), c.expected);
        EXPECT_EQ(signatures.getSize() + values.getSize() + members.getSize(), c.recordsBefore);
    }
}

TEST(DamagedStore, AnEquipmentIDBeyond32BitsIsRefusedNotCut) {
    ModelFixture model;
    // 4294967295 is 2^32 - 1, the largest ID that fits in 32 unsigned bits, and must be found.
    // 9999999999 does not fit; cut to 32 bits it would name equipment 1410065407 instead.
    model.exec(
        "INSERT INTO equipment VALUES (9999999999, 'R-WIDE');"
        "INSERT INTO equipment VALUES (4294967295, 'R-TOP')");
    struct Case {
        const char* tag;
        bool found;
        unsigned long id;
        const char* whyNot;
    };
    // R-WIDE and R-NONE both answer false and leave the 7, but only R-WIDE, whose tag is stored,
    // leaves a message in the watch.
    const Case cases[] = {
        {"R-TOP", true, 4294967295UL, ""},
        {"R-WIDE", false, 7,
         "the row of table equipment with equipment_id 9999999999 holds an ID outside 32 bits"},
        {"R-NONE", false, 7, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // A new watch for each case keeps the message of R-WIDE from showing up under R-NONE.
        const zrdataio::ReadFailureWatch watch;
        unsigned long id = 7;
        EXPECT_EQ(CInterfaceEquipmentData().getEquipmentID(c.tag, id), c.found);
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(watch.status().message(), c.whyNot);
    }
}

}  // namespace
