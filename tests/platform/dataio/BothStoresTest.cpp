// SPDX-License-Identifier: Apache-2.0
// The model store's answers, freshness and writes, one table of cases run on
// a store file and on a store on a PostgreSQL server: every answer the same.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "dataio/DataIOInterfaces.h"
#include "dataio/ModelChanges.h"
#include "dataio/ModelStore.h"
#include "dataio/ReadStatus.h"
#include "dataio/StoreLook.h"
#include "foundation/UndefinedValues.h"
#include "support/ModelFixture.h"
#include "support/TestStores.h"

namespace {

using zrtest::readStep;
using zrtest::rowsFromNotation;
using zrtest::StoreKind;
using zrtest::TestStore;

class BothStoresTest : public ::testing::TestWithParam<StoreKind> {
  protected:
    void SetUp() override {
        std::string why;
        m_store = TestStore::make(GetParam(), why);
        if (!m_store) {
            GTEST_SKIP() << why;
        }
        zrdataio::setModelPath(m_store->path());
    }
    void TearDown() override { zrdataio::setModelPath(""); }

    const std::string& path() const { return m_store->path(); }
    void write(long step, const std::string& notation) {
        std::string error;
        ASSERT_TRUE(zrdataio::replaceStepRows(path(), step, rowsFromNotation(notation), &error))
            << error;
    }

    std::unique_ptr<TestStore> m_store;
};

INSTANTIATE_TEST_SUITE_P(Stores, BothStoresTest, zrtest::bothStoreKinds(), zrtest::storeKindName);

// Rows written and read back as the text recipe library reads them.
struct RowsCase {
    const char* notation;
};

TEST_P(BothStoresTest, RowsComeBackInTextOrderWithTheirTypesAsWritten) {
    const RowsCase cases[] = {
        {"Operation 1"},
        {"Start Parallel 100, Series, Operation 1, Operation 2 (hidden), End Parallel"},
        {"unit procedure 7, OPERATION 8, Series, Operation -5"},
        {"Operation 2147483647, Operation -2147483648"},
        {"Opération 3, Operation 4"},
    };
    long step = 1;
    for (const RowsCase& c : cases) {
        write(step, c.notation);
        EXPECT_EQ(readStep(step), c.notation) << c.notation;
        ++step;
    }
    std::vector<zrdataio::StepSummary> steps;
    ASSERT_TRUE(zrdataio::listSteps(path(), steps));
    ASSERT_EQ(steps.size(), std::size(cases));
    EXPECT_EQ(steps[1].rowCount, 5);
    zrdataio::StepSummary found;
    bool held = true;
    ASSERT_TRUE(zrdataio::findStep(path(), 99, found, held));
    EXPECT_FALSE(held);
    EXPECT_EQ(readStep(99), "");
}

TEST_P(BothStoresTest, DetailsNamesAndTheQuestionsOnThemAnswerAlike) {
    m_store->exec(
        "INSERT INTO text_recipe_row_details (step_id, row_type, row_id, description, "
        "second_text, first_number, second_number, sequence_number, breakpoint) VALUES "
        "(1, 'operation', 10, 'Charge', 'water', 3, 4, 77, 1)");
    write(1, "Unit Procedure 9, Operation 10, Operation 11 (hidden)");
    CInterfaceTextRecipe recipe;
    CString description;
    CString second;
    long first = 0;
    long other = 0;
    ASSERT_TRUE(recipe.getDescription(1, 10, "Operation", description, second, first, other));
    EXPECT_EQ(description.str(), "Charge");
    EXPECT_EQ(second.str(), "water");
    EXPECT_EQ(first, 3);
    EXPECT_EQ(other, 4);
    long sequence = 0;
    EXPECT_TRUE(recipe.getRecipeSequenceNumber(1, 10, "OPERATION", sequence));
    EXPECT_EQ(sequence, 77);
    EXPECT_FALSE(recipe.getRecipeSequenceNumber(1, 11, "Operation", sequence));
    bool breakpoint = false;
    EXPECT_TRUE(recipe.getIsBreakpoint(1, 10, "all", breakpoint));
    EXPECT_TRUE(breakpoint);
    bool available = true;
    EXPECT_TRUE(recipe.isOperationAvailableOnTextRecipe(1, 11, available));
    EXPECT_FALSE(available);
    EXPECT_TRUE(recipe.isUnitProcedureAvailableOnTextRecipe(1, 9, available));
    EXPECT_TRUE(available);

    const std::string name = "Reaction";
    const std::vector<zrdataio::StoredRowDescription> descriptions = {
        {"Operation", 10, "first"}, {"OPERATION", 10, "second wins"}};
    ASSERT_TRUE(zrdataio::replaceStepRecipe(path(), 1, rowsFromNotation("Operation 10"),
                                            &descriptions, &name));
    ASSERT_TRUE(recipe.getDescription(1, 10, "Operation", description, second, first, other));
    EXPECT_EQ(description.str(), "second wins");
    std::vector<zrdataio::StepSummary> steps;
    ASSERT_TRUE(zrdataio::listSteps(path(), steps));
    ASSERT_EQ(steps.size(), 1U);
    EXPECT_EQ(steps[0].name, "Reaction");
}

TEST_P(BothStoresTest, EquipmentVariablesAndSetsAnswerAlike) {
    m_store->exec(
        "INSERT INTO equipment (equipment_id, tag) VALUES (5, 'R-101'), (3, 'r-101'), "
        "(4294967295, 'STRASSE'), (7, 'Straße');"
        "INSERT INTO equipment_states (state_id, name) VALUES (2, 'Clean');"
        "INSERT INTO variable_signatures (state_id, position, variable_id, name) VALUES "
        "(1, 2, 20, 'b'), (1, 1, 10, 'a');"
        "INSERT INTO variable_initial_values (state_id, position, variable_id, double_value) "
        "VALUES (1, 1, 10, 2.5), (1, 2, 11, NULL);"
        "INSERT INTO scale_invariant_sets (set_kind, set_id) VALUES ('current', 1), "
        "('previous', 2)");
    CInterfaceEquipmentData equipment;
    unsigned long id = 0;
    EXPECT_TRUE(equipment.getEquipmentID("R-101", id));
    EXPECT_EQ(id, 5U);
    EXPECT_TRUE(equipment.getEquipmentID("r-101", id));
    EXPECT_EQ(id, 3U);
    EXPECT_FALSE(equipment.getEquipmentID("R-101 ", id));
    EXPECT_TRUE(equipment.getEquipmentID("strasse", id));
    EXPECT_EQ(id, 7U);
    CString name;
    EXPECT_TRUE(equipment.getEquipmentName(4294967295UL, name));
    EXPECT_EQ(name.str(), "STRASSE");
    CInterfaceEqStatesData states;
    EXPECT_TRUE(states.getEqStateName(2, name));
    EXPECT_EQ(name.str(), "Clean");
    EXPECT_FALSE(states.getEqStateName(3, name));
    CInterfaceVariableData variables;
    Array<CDataExchangeVariableSignature> signatures;
    ASSERT_TRUE(variables.getAllVariableDataForState(1, signatures));
    ASSERT_EQ(signatures.getSize(), 2);
    EXPECT_EQ(signatures[0].getVariableID(), 10);
    Array<CDataExchangeVariableValues> values;
    ASSERT_TRUE(variables.getAllVariableInitialValuesForState(1, values));
    ASSERT_EQ(values.getSize(), 2);
    EXPECT_EQ(values[0].getDoubleValue(), 2.5);
    EXPECT_EQ(values[1].getDoubleValue(), UNDEFINED_DOUBLE);

    CInterfaceScaleInvariantOperation current;
    EXPECT_TRUE(current.openScaleInvariantOperationSet(1));
    EXPECT_TRUE(current.isEmpty());
    Array<long> ids;
    ids.add(101);
    ids.add(102);
    Array<CString> names;
    EXPECT_TRUE(current.updateScaleInvariantOperationSet(1, ids, names));
    EXPECT_FALSE(current.isEmpty());
    EXPECT_TRUE(current.IsScaleInvariant(1, 102));
    Array<long> read;
    EXPECT_TRUE(current.getScaleInvariantOperationSet(1, read));
    EXPECT_EQ(read.getSize(), 2);
    EXPECT_FALSE(current.openScaleInvariantOperationSet(2));
}

TEST_P(BothStoresTest, AReadIsKeptUntilAnyoneCommitsAndTheCommitShowsInTheNextAnswer) {
    write(1, "Operation 1, Operation 2");
    CInterfaceTextRecipe recipe;
    zrdataio::StepSnapshot first;
    zrdataio::StepSnapshot again;
    ASSERT_TRUE(recipe.readStepRows(1, first));
    ASSERT_TRUE(recipe.readStepRows(1, again));
    EXPECT_EQ(first.get(), again.get());
    // Another connection's commit, not made through the data library.
    m_store->exec("UPDATE text_recipe_rows SET row_id = 3 WHERE step_id = 1 AND position = 2");
    ASSERT_TRUE(recipe.readStepRows(1, again));
    EXPECT_NE(first.get(), again.get());
    EXPECT_EQ(readStep(1), "Operation 1, Operation 3");
    zrdataio::StoreLook look;
    std::uint64_t token = 0;
    std::uint64_t later = 0;
    ASSERT_TRUE(look.look(token));
    ASSERT_TRUE(look.look(later));
    EXPECT_EQ(token, later);
    m_store->exec("DELETE FROM text_recipe_rows WHERE step_id = 1 AND position = 1");
    ASSERT_TRUE(look.look(later));
    EXPECT_NE(token, later);
}

TEST_P(BothStoresTest, AReplaceOverAStaleStepVersionIsRefusedNamingTheStep) {
    write(4, "Operation 1");
    std::uint64_t version = 0;
    ASSERT_TRUE(zrdataio::stepVersion(path(), 4, version));
    std::uint64_t same = 0;
    ASSERT_TRUE(zrdataio::stepVersion(path(), 4, same));
    EXPECT_EQ(version, same);
    std::string error;
    ASSERT_TRUE(zrdataio::replaceStepRecipeIfVersion(
        path(), 4, version, rowsFromNotation("Operation 2"), nullptr, nullptr, &error))
        << error;
    EXPECT_FALSE(zrdataio::replaceStepRecipeIfVersion(
        path(), 4, version, rowsFromNotation("Operation 3"), nullptr, nullptr, &error));
    EXPECT_EQ(error, "step 4 changed since it was read; nothing was written");
    EXPECT_EQ(readStep(4), "Operation 2");
    // A name or a description is part of the step too.
    ASSERT_TRUE(zrdataio::stepVersion(path(), 4, version));
    const std::string name = "renamed";
    ASSERT_TRUE(
        zrdataio::replaceStepRecipe(path(), 4, rowsFromNotation("Operation 2"), nullptr, &name));
    ASSERT_TRUE(zrdataio::stepVersion(path(), 4, same));
    EXPECT_NE(version, same);
}

TEST_P(BothStoresTest, WritesRefuseWhatTheReadsRefuseAndKeepTheOldRows) {
    write(1, "Operation 1");
    std::string error;
    EXPECT_FALSE(zrdataio::replaceStepRows(
        path(), 1, {{"Operation", 1, false}, {"Operation", 4294967296, false}}, &error));
    EXPECT_EQ(
        error,
        "the ID 4294967296 of row 2 is not a whole number between -2147483648 and 2147483647");
    const std::string name(1048577, 'n');
    EXPECT_FALSE(zrdataio::replaceStepRecipe(path(), 1, rowsFromNotation("Operation 2"), nullptr,
                                             &name, &error));
    EXPECT_EQ(error, "a value would be longer than 1048576 bytes, the most a model store holds");
    EXPECT_EQ(readStep(1), "Operation 1");
}

TEST_P(BothStoresTest, AWaiterWakesAtAnyonesCommitAndOnlyThen) {
    write(1, "Operation 1");
    zrdataio::ModelChangeWaiter waiter(path());
    ASSERT_TRUE(waiter.ready()) << waiter.error();
    EXPECT_FALSE(waiter.waitForChange(120));
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        m_store->exec("UPDATE text_recipe_rows SET row_id = 2");
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(waiter.waitForChange(10000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    other.join();
    EXPECT_EQ(readStep(1), "Operation 2");
    EXPECT_FALSE(waiter.waitForChange(120));
}

// The server's own: init, schemas, versions and what messages show of a URI.
class ServerStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        m_server = zrtest::PgServer::get(why);
        if (m_server == nullptr) {
            GTEST_SKIP() << why;
        }
    }
    void TearDown() override { zrdataio::setModelPath(""); }
    zrtest::PgServer* m_server = nullptr;
};

TEST_F(ServerStoreTest, InitMakesTheTablesInAnEmptySchemaOnlyAndTheSchemaOfTheUri) {
    const std::string uri = m_server->newDatabase();
    std::string error;
    ASSERT_TRUE(zrdataio::createEmptyModel(uri, &error)) << error;
    EXPECT_FALSE(zrdataio::createEmptyModel(uri, &error));
    EXPECT_EQ(error, "the schema public already holds tables");
    m_server->exec(uri, "CREATE SCHEMA plant1");
    const std::string inSchema = uri + "&options=-csearch_path%3Dplant1";
    ASSERT_TRUE(zrdataio::createEmptyModel(inSchema, &error)) << error;
    ASSERT_TRUE(zrdataio::replaceStepRows(inSchema, 1, rowsFromNotation("Operation 5"), &error));
    std::vector<zrdataio::StepSummary> steps;
    ASSERT_TRUE(zrdataio::listSteps(uri, steps));
    EXPECT_TRUE(steps.empty());
    ASSERT_TRUE(zrdataio::listSteps(inSchema, steps));
    EXPECT_EQ(steps.size(), 1U);
    EXPECT_FALSE(zrdataio::createEmptyModel(uri + "&options=-csearch_path%3Dnone", &error));
    EXPECT_EQ(error, "the search path names no schema that exists");
}

TEST_F(ServerStoreTest, AStoreOfANewerVersionOrWithoutItsKeyIsRefusedAsTheFileIs) {
    struct Case {
        const char* sql;
        const char* reason;
    };
    const Case cases[] = {
        {"UPDATE model_store_schema SET version = 999",
         "the store has schema version 999; this version of the data library reads versions "
         "up to 1"},
        {"ALTER TABLE text_recipe_rows DROP CONSTRAINT text_recipe_rows_pkey",
         "the store is not a model store this version of the data library reads: table "
         "text_recipe_rows is not keyed by (step_id, position)"},
        {"DROP INDEX text_recipe_row_details_key",
         "the store is not a model store this version of the data library reads: table "
         "text_recipe_row_details is not keyed by (step_id, row_type, row_id)"},
        {"DROP TABLE model_store_schema",
         "the database holds no model store (no table model_store_schema in its schema); "
         "zrshared init makes one"},
    };
    for (const Case& c : cases) {
        const std::string uri = m_server->newDatabase();
        ASSERT_TRUE(zrdataio::createEmptyModel(uri));
        m_server->exec(uri, c.sql);
        std::string error;
        EXPECT_FALSE(zrdataio::checkModelStore(uri, &error));
        EXPECT_EQ(error, c.reason);
        EXPECT_FALSE(zrdataio::replaceStepRows(uri, 1, rowsFromNotation("Operation 1"), &error));
        EXPECT_EQ(error, c.reason);
        zrdataio::setModelPath(uri);
        const zrdataio::ReadFailureWatch watch;
        EXPECT_EQ(readStep(1), "<read failed>");
        EXPECT_EQ(watch.status().message(), c.reason);
    }
}

TEST_F(ServerStoreTest, MessagesShowAUriWithoutItsPassword) {
    struct Case {
        const char* uri;
        const char* shown;
    };
    const Case cases[] = {
        {"postgresql://ann:s3cret@db.example/plant", "postgresql://ann@db.example/plant"},
        {"postgres://ann:@db/plant", "postgres://ann@db/plant"},
        {"postgresql://db/plant?user=ann&password=s3cret&sslmode=require",
         "postgresql://db/plant?user=ann&sslmode=require"},
        {"postgresql://db/plant?password=s3cret", "postgresql://db/plant"},
        {"postgresql://ann@db/plant", "postgresql://ann@db/plant"},
        {"model.db", "model.db"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zrdataio::shownModelName(c.uri), c.shown);
    }
    std::string error;
    const std::string wrong = m_server->uriOf("nosuchdb");
    EXPECT_FALSE(zrdataio::checkModelStore(
        "postgresql://zrtest:topsecret@/nosuchdb" + wrong.substr(wrong.find('?')), &error));
    EXPECT_EQ(error.find("topsecret"), std::string::npos) << error;
    EXPECT_NE(error.find("cannot connect to the server"), std::string::npos) << error;
}

}  // namespace
