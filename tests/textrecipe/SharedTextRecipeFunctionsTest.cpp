// SPDX-License-Identifier: Apache-2.0
#include "textrecipe/SharedTextRecipeFunctions.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "support/MessageBoxCapture.h"
#include "support/ModelFixture.h"
#include "support/ScriptedBackend.h"

namespace {

using zrtest::ModelFixture;
using zrtest::notationOf;
using zrtest::ScriptedBackend;

using Functions = CSharedTextRecipeFunctions;

// Forwarding, against a data library that answers as scripted.

TEST(TextRecipeForwardingTest, ReadHandsTheCallersArrayOnAndPassesTheResultOn) {
    // One row is in the array before the first call, so the size check in the loop also shows that
    // forwarding neither empties the array nor adds to it.
    ScriptedBackend backend;
    Array<CDataExchangeTextRecipe> rows;
    rows.add(CDataExchangeTextRecipe(7, "Operation", 1, false, -1, "", -1, -1, 0, "", ""));
    // Keeps the address of the array the backend was given. Comparing addresses rather than
    // contents shows that the caller's own object is handed on, not a copy whose rows would have
    // to be copied back.
    const Array<CDataExchangeTextRecipe>* handedOn = nullptr;
    // Both results are scripted, because a function that returned a constant would pass with just
    // one of them.
    for (bool answer : {true, false}) {
        SCOPED_TRACE(answer);
        backend.onGetAllRecipeData = [&](long, long, const CString&,
                                         Array<CDataExchangeTextRecipe>& given) {
            handedOn = &given;
            return answer;
        };
        EXPECT_EQ(Functions::readTextRecipeData(3, 42, "Operation", rows), answer);
        EXPECT_EQ(handedOn, &rows);
        EXPECT_EQ(rows.getSize(), 1);
    }
    EXPECT_EQ(backend.calls().front(), "getAllRecipeData(3, 42, Operation)");
}

TEST(TextRecipeForwardingTest, SequenceNumberIsMinusOneWhenUnwritten) {
    ScriptedBackend backend;
    // No handler is set here, the next script answers true without writing, and the last one
    // writes 17 but answers false. The results -1, -1 and 17 show that the number alone counts:
    // the backend's bool is neither needed for an answer nor able to suppress one.
    EXPECT_EQ(Functions::getRecipeSequenceNumber(1, 2, "x"), -1);
    backend.onGetRecipeSequenceNumber = [](long, long, const CString&, long&) { return true; };
    EXPECT_EQ(Functions::getRecipeSequenceNumber(1, 2, "x"), -1);
    backend.onGetRecipeSequenceNumber = [](long, long, const CString&, long& number) {
        number = 17;
        return false;
    };
    EXPECT_EQ(Functions::getRecipeSequenceNumber(1, 2, "x"), 17);
    EXPECT_EQ(backend.calls().back(), "getRecipeSequenceNumber(1, 2, x)");
}

// The three flag questions answer the flag the data library wrote, whatever
// its own result, and false when it wrote none.
TEST(TextRecipeForwardingTest, FlagQuestionsAnswerTheWrittenFlagOnly) {
    // One scripted reply: `result` is what the backend returns, `flag` is what it stores if
    // `writes` is set, and `expected` is the answer the caller should get. For {true, false, true,
    // false} the backend reports success but stores nothing, so the answer is false.
    struct Script {
        bool result;
        bool writes;
        bool flag;
        bool expected;
    };
    const Script scripts[] = {
        {false, true, true, true},   // writes true, answers false
        {true, false, true, false},  // answers true, writes nothing
        {true, true, false, false}, {false, false, true, false}, {true, true, true, true},
    };
    ScriptedBackend backend;
    for (const Script& script : scripts) {
        SCOPED_TRACE(testing::Message() << "result " << script.result << ", writes "
                                        << script.writes << ", flag " << script.flag);
        // Takes the script by value, while the handlers below hold this lambda by reference. They
        // are therefore valid only within the current round; the next round replaces all three
        // before it calls any function.
        auto answer = [script](bool& flag) {
            if (script.writes) {
                flag = script.flag;
            }
            return script.result;
        };
        backend.onIsOperationAvailable = [&](long, long, bool& flag) { return answer(flag); };
        backend.onIsUnitProcedureAvailable = [&](long, long, bool& flag) { return answer(flag); };
        backend.onGetIsBreakpoint = [&](long, long, const CString&, bool& flag) {
            return answer(flag);
        };
        EXPECT_EQ(Functions::isOperationAvailableOnTextRecipe(4, 40), script.expected);
        EXPECT_EQ(Functions::isUnitProcedureAvailableOnTextRecipe(4, 41), script.expected);
        EXPECT_EQ(Functions::isBreakpoint(4, 42, "Operation"), script.expected);
    }
    // Each round adds three calls to the log, in the order of the three expectations above, so the
    // last three entries belong to the last script. They show which backend function and which
    // arguments each question uses.
    const std::vector<std::string> lastThree(backend.calls().end() - 3, backend.calls().end());
    EXPECT_EQ(lastThree, (std::vector<std::string>{"isOperationAvailableOnTextRecipe(4, 40)",
                                                   "isUnitProcedureAvailableOnTextRecipe(4, 41)",
                                                   "getIsBreakpoint(4, 42, Operation)"}));
}

TEST(TextRecipeForwardingTest, DescriptionAndNumbersKeepWhatIsLeftUnwritten) {
    ScriptedBackend backend;
    // The outputs start with distinct values, so that a value the backend leaves alone can be told
    // from one that was written or reset on the way.
    CString description = "old";
    long first = 5;
    long second = 6;
    // Starts as a text the wrapper is not expected to pass. Finding it empty afterwards shows both
    // that the handler ran and that the second text went in empty.
    CString secondTextSeen = "unset";
    backend.onGetDescription = [&](long, long, const CString&, CString&, CString& secondText,
                                   long& firstNumber, long&) {
        secondTextSeen = secondText;
        // This overload has no parameter for a second text, so what is written here has no way
        // back to the caller.
        secondText = "dropped";
        firstNumber = 50;
        return false;
    };
    // The backend answers false, yet the 50 it wrote still arrives: outputs are passed on whatever
    // the result. The description stays "old" and the second number stays 6 because the handler
    // did not write them.
    EXPECT_FALSE(Functions::readDescription(1, 2, "Operation", description, first, second));
    EXPECT_EQ(description, "old");
    EXPECT_EQ(first, 50);
    EXPECT_EQ(second, 6);
    EXPECT_EQ(secondTextSeen, "");
    EXPECT_EQ(backend.calls().back(), "getDescription(1, 2, Operation)");
}

TEST(TextRecipeForwardingTest, DescriptionAndSecondTextNeverTouchNumbers) {
    ScriptedBackend backend;
    // Starts at 0 so that the -1 expected below must come from the call: the overload without
    // numbers fills those two backend arguments with -1 itself.
    long numbersSeen[2] = {0, 0};
    backend.onGetDescription = [&](long, long, const CString&, CString& description,
                                   CString& secondText, long& firstNumber, long& secondNumber) {
        numbersSeen[0] = firstNumber;
        numbersSeen[1] = secondNumber;
        description = "Charge";
        secondText = "Reactor";
        firstNumber = 1;
        secondNumber = 2;
        return true;
    };
    CString description;
    CString secondText = "old";
    EXPECT_TRUE(Functions::readDescription(1, 2, "Operation", description, secondText));
    EXPECT_EQ(description, "Charge");
    EXPECT_EQ(secondText, "Reactor");
    EXPECT_EQ(numbersSeen[0], -1);
    EXPECT_EQ(numbersSeen[1], -1);

    // The same handler now answers the overload with numbers. It writes all four outputs again,
    // but only the description and the two numbers have a variable of the caller behind them.
    long first = 9;
    long second = 9;
    secondText = "kept";
    EXPECT_TRUE(Functions::readDescription(1, 2, "Operation", description, first, second));
    EXPECT_EQ(secondText, "kept");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}

TEST(TextRecipeForwardingTest, AnInstanceDoesNothing) {
    // The functions are static, so an object has no work to do. Building two and assigning one to
    // the other must leave the backend's log empty.
    ScriptedBackend backend;
    Functions functions;
    Functions other;
    EXPECT_EQ(&(functions = other), &functions);
    EXPECT_TRUE(backend.calls().empty());
}

// Reads and structural lookups against a real model store.

class TextRecipeStoreTest : public testing::Test {
  protected:
    // Gives each test its own store, which the static functions read without being handed it.
    ModelFixture m_model;
    zrtest::MessageBoxCapture m_boxes;

    // Runs after each test of this fixture, so a lookup that finds nothing must report that
    // through its result alone, without a message box.
    void TearDown() override { EXPECT_TRUE(m_boxes.texts().empty()); }
};

TEST_F(TextRecipeStoreTest, ReadGivesEveryRowInTextOrderWithHiddenRowsMarked) {
    m_model.setRows(8,
                    "Unit Procedure 10, Operation 11 (hidden), Start Parallel 100, Series, "
                    "Operation 12, End Parallel");
    Array<CDataExchangeTextRecipe> rows;
    // With -1 as the ID and "all" as the type, the rows of the step come back unfiltered,
    // structure rows and hidden rows among them.
    EXPECT_TRUE(Functions::readTextRecipeData(8, -1, "all", rows));
    EXPECT_EQ(notationOf(rows),
              "Unit Procedure 10, Operation 11 (hidden), Start Parallel 100, "
              "Series, Operation 12, End Parallel");
    EXPECT_EQ(rows[0].getStepID(), 8);
}

TEST_F(TextRecipeStoreTest, NewRowsAreReadRightAfterTheyAreWritten) {
    m_model.setRows(1, "Operation 1");
    Array<CDataExchangeTextRecipe> rows;
    // This first read gives any rows kept in memory the chance to go stale; without it the test
    // could not tell a fresh read from a kept one.
    Functions::readTextRecipeData(1, -1, "all", rows);
    m_model.setRows(1, "Operation 2, Operation 3");
    // A second, empty array keeps the rows of the first read out of the comparison.
    Array<CDataExchangeTextRecipe> again;
    Functions::readTextRecipeData(1, -1, "all", again);
    EXPECT_EQ(notationOf(again), "Operation 2, Operation 3");
}

// One lookup on one set of rows. The plain functions below give the five lookups a common
// signature, so a single table can hold cases for all of them.
struct LookupCase {
    const char* name;
    const char* rows;
    long (*lookup)(long id, bool& found);
    long id;
    bool found;
    long expected;
};

// The search starts at the first visible Series row after the block's visible start row and takes
// the next visible operation, without stopping at End Parallel. With "Start Parallel 100, Start
// Or, Operation 9, Series, Operation 1" it gives 1, as operation 9 stands before the Series row;
// with "Start Parallel 100, Series, End Parallel, Operation 3" it runs on and gives 3.
long firstOperationInBlock(long id, bool& found) {
    long result = -7;
    found = Functions::getFirstOperationInParallelBlock(1, id, result);
    return result;
}
// Operations on the way are passed over: in block 300 with "Series, Operation 9, Unit Procedure
// 10" the result is 10.
long firstUpInBlock(long id, bool& found) {
    long result = -7;
    found = Functions::getFirstUpInParallelBlock(1, id, result);
    return result;
}
// The next unit procedure does not end the search. In "Unit Procedure 10, Unit Procedure 20,
// Operation 2" unit procedure 10 gets operation 2, though that row stands below 20.
long firstOperationInUp(long id, bool& found) {
    long result = -7;
    found = Functions::getFirstOperationInUnitProcedure(1, id, result);
    return result;
}
// Operation and unit procedure rows both count, and the first row with the ID decides. In "Unit
// Procedure 5, Start Parallel 100, Series, Operation 5" that is the unit procedure above the
// block, so nothing is found, although operation 5 stands inside it.
long blockOfItem(long id, bool& found) {
    long result = -7;
    found = Functions::getParallelBlockID(1, id, result);
    return result;
}
// Only operation rows count. The answer is the nearest visible Start Parallel above the row, even
// if that block has already ended: in "Start Parallel 100, Series, Operation 1, End Parallel,
// Operation 2" operation 2 still gets 100.
long blockOfOperation(long id, bool& found) {
    long result = -7;
    found = Functions::getParallelBlockIDFromOperation(1, id, result);
    return result;
}

// Not found leaves the result as given (-7).
const LookupCase kLookupCases[] = {
    {"empty recipe, block", "", firstOperationInBlock, 100, false, -7},
    {"empty recipe, up block", "", firstUpInBlock, 100, false, -7},
    {"empty recipe, up", "", firstOperationInUp, 10, false, -7},
    {"empty recipe, item", "", blockOfItem, 1, false, -7},
    {"empty recipe, operation", "", blockOfOperation, 1, false, -7},
    {"plain block", "Start Parallel 100, Series, Operation 1, Series, Operation 2, End Parallel",
     firstOperationInBlock, 100, true, 1},
    {"unknown block", "Start Parallel 100, Series, Operation 1, End Parallel",
     firstOperationInBlock, 200, false, -7},
    {"hidden start row", "Start Parallel 100 (hidden), Series, Operation 1, End Parallel",
     firstOperationInBlock, 100, false, -7},
    {"hidden start row, later match",
     "Start Parallel 100 (hidden), Series, Operation 1, End Parallel, Start Parallel 100, "
     "Series, Operation 2, End Parallel",
     firstOperationInBlock, 100, true, 2},
    {"type in other case", "start PARALLEL 100, series, OPERATION 1, end parallel",
     firstOperationInBlock, 100, true, 1},
    {"hidden first operation",
     "Start Parallel 100, Series, Operation 1 (hidden), Operation 2, End Parallel",
     firstOperationInBlock, 100, true, 2},
    {"nested block first",
     "Start Parallel 100, Series, Start Parallel 200, Series, Operation 5, Series, Operation 6, "
     "End Parallel, Operation 1, Series, Operation 2, End Parallel",
     firstOperationInBlock, 100, true, 5},
    {"or row before series",
     "Start Parallel 100, Start Or, Operation 9, Series, Operation 1, End Parallel",
     firstOperationInBlock, 100, true, 1},
    {"hidden series row",
     "Start Parallel 100, Series (hidden), Operation 9, Series, Operation 1, End Parallel",
     firstOperationInBlock, 100, true, 1},
    {"no operation in first series runs on",
     "Start Parallel 100, Series, End Parallel, Operation 3", firstOperationInBlock, 100, true, 3},
    {"no series row", "Start Parallel 100, Operation 1, End Parallel", firstOperationInBlock, 100,
     false, -7},
    {"walk ends without target", "Start Parallel 100, Series, End Parallel", firstOperationInBlock,
     100, false, -7},
    {"unit procedure block",
     "Start Parallel 300, Series, Operation 9, Unit Procedure 10, Series, Unit Procedure 20, "
     "End Parallel",
     firstUpInBlock, 300, true, 10},
    {"up first operation", "Unit Procedure 10, Operation 1, Unit Procedure 20, Operation 2",
     firstOperationInUp, 20, true, 2},
    {"up without operations runs on", "Unit Procedure 10, Unit Procedure 20, Operation 2",
     firstOperationInUp, 10, true, 2},
    {"up is the last row", "Operation 1, Unit Procedure 10", firstOperationInUp, 10, false, -7},
    {"hidden up", "Unit Procedure 10 (hidden), Operation 1", firstOperationInUp, 10, false, -7},
    {"operation before any block", "Operation 1, Start Parallel 100, Series, Operation 2",
     blockOfOperation, 1, false, -7},
    {"operation after a finished block",
     "Start Parallel 100, Series, Operation 1, End Parallel, Operation 2", blockOfOperation, 2,
     true, 100},
    {"nearest block above",
     "Start Parallel 100, Series, Start Parallel 200 (hidden), Start Parallel 300, Series, "
     "Operation 1",
     blockOfOperation, 1, true, 300},
    {"hidden operation row", "Start Parallel 100, Series, Operation 1 (hidden)", blockOfOperation,
     1, false, -7},
    {"only the first matching row is tried", "Operation 1, Start Parallel 100, Series, Operation 1",
     blockOfOperation, 1, false, -7},
    {"unit procedure rows do not count for operations",
     "Start Parallel 100, Series, Unit Procedure 5", blockOfOperation, 5, false, -7},
    {"unit procedure rows count for items", "Start Parallel 100, Series, Unit Procedure 5",
     blockOfItem, 5, true, 100},
    {"first of operation and up with one ID decides",
     "Unit Procedure 5, Start Parallel 100, Series, Operation 5", blockOfItem, 5, false, -7},
    {"first of operation and up, operation first",
     "Start Parallel 100, Series, Operation 5, Start Parallel 200, Series, Unit Procedure 5",
     blockOfItem, 5, true, 100},
};

TEST_F(TextRecipeStoreTest, StructuralLookups) {
    for (const LookupCase& lookupCase : kLookupCases) {
        SCOPED_TRACE(lookupCase.name);
        // Each case replaces the rows of the same step, so a lookup that went on using the rows of
        // the case before would fail here too.
        m_model.setRows(1, lookupCase.rows);
        // Starts as the opposite of what is expected, so the check cannot pass on a value that was
        // never set.
        bool found = !lookupCase.found;
        const long result = lookupCase.lookup(lookupCase.id, found);
        EXPECT_EQ(found, lookupCase.found);
        EXPECT_EQ(result, lookupCase.expected);
    }
}

// The lookups keep a step's rows between calls; a commit by another
// connection, or another file renamed into the store's place, shows in the
// next lookup.
TEST_F(TextRecipeStoreTest, LookupsSeeEveryChangeOfTheStore) {
    m_model.setRows(1, "Start Parallel 100, Series, Operation 1, End Parallel");
    long result = -1;
    // Fills whatever is kept for the step. The checks after each change mean something only once
    // this lookup has succeeded, hence the ASSERT.
    ASSERT_TRUE(Functions::getParallelBlockIDFromOperation(1, 1, result));
    EXPECT_EQ(result, 100);

    // Changes just the ID of the block's start row; the number of rows and their order stay the
    // same, so neither could give the change away.
    m_model.exec("UPDATE text_recipe_rows SET row_id = 200 WHERE step_id = 1 AND row_id = 100");
    EXPECT_TRUE(Functions::getParallelBlockIDFromOperation(1, 1, result));
    EXPECT_EQ(result, 200);

    ModelFixture other;
    other.setRows(1, "Start Parallel 300, Series, Unit Procedure 7, Operation 1, End Parallel");
    // Puts the second store's file under the first store's path. Without that the lookups below
    // would still read the old rows, so the test stops if it fails.
    ASSERT_EQ(std::rename(other.path().c_str(), m_model.path().c_str()), 0);
    // Names the first path again, which now leads to the second store's file.
    zrdataio::setModelPath(m_model.path());
    EXPECT_TRUE(Functions::getParallelBlockIDFromOperation(1, 1, result));
    EXPECT_EQ(result, 300);
    // Unit procedure 7 exists only in the second store, so this answer cannot come from rows kept
    // from the first.
    EXPECT_TRUE(Functions::getFirstOperationInUnitProcedure(1, 7, result));
    EXPECT_EQ(result, 1);
}

TEST(TextRecipeLookupWithoutModelTest, EveryLookupFailsQuietly) {
    // An empty path leaves the lookups without a store. The test stands outside the fixture
    // because that would set up a model.
    zrdataio::setModelPath("");
    zrtest::MessageBoxCapture boxes;
    for (auto lookup : {firstOperationInBlock, firstUpInBlock, firstOperationInUp, blockOfItem,
                        blockOfOperation}) {
        // Starts as true, so the false below must come from the lookup; the -7 shows that its
        // output was not touched either.
        bool found = true;
        EXPECT_EQ(lookup(1, found), -7);
        EXPECT_FALSE(found);
    }
    EXPECT_TRUE(boxes.texts().empty());
}

}  // namespace
