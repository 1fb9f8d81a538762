// SPDX-License-Identifier: Apache-2.0
#include "dbconnection/DBConnectionMngr.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Checks the one manager that Instance() hands out and the paths that go with it. The tests change
// settings through free functions in zrdbconnection and read them back through the manager or
// databaseDirectory(). Those settings and two environment variables outlive a test, so the fixture
// puts both back before and after each one. For a path, a value set by the host wins over the
// environment, and the environment wins over the built-in default.
class DBConnectionMngrTest : public ::testing::Test {
  protected:
    void SetUp() override {
        zrdbconnection::resetToDefaults();
        // resetToDefaults() leaves the environment alone, as the end of the paths test shows, so
        // the variables are cleared here as well.
        unsetenv("ZR_MATERIALS_DB");
        unsetenv("ZR_DATABASE_DIR");
    }
    void TearDown() override { SetUp(); }
};

TEST_F(DBConnectionMngrTest, TheHostDecidesWhetherThereIsAManager) {
    CDBConnectionMngr* manager = CDBConnectionMngr::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetCalledFromZarnet(), 0);
    zrdbconnection::setCalledFromZarnet(1);
    EXPECT_EQ(manager->GetCalledFromZarnet(), 1);
    zrdbconnection::setManagerAvailable(false);
    EXPECT_EQ(CDBConnectionMngr::Instance(), nullptr);
    zrdbconnection::setManagerAvailable(true);
    // The same pointer comes back: making the manager unavailable hides it and does not replace
    // it.
    EXPECT_EQ(CDBConnectionMngr::Instance(), manager);
}

TEST_F(DBConnectionMngrTest, PathsComeFromTheHostThenTheEnvironment) {
    CDBConnectionMngr* manager = CDBConnectionMngr::Instance();
    EXPECT_STREQ(manager->GetMaterialsDBPath(), "");
    EXPECT_STREQ(zrdbconnection::databaseDirectory(), "/var/lib/zr/database");
    setenv("ZR_MATERIALS_DB", "/env/materials.db", 1);
    setenv("ZR_DATABASE_DIR", "/env/db", 1);
    EXPECT_STREQ(manager->GetMaterialsDBPath(), "/env/materials.db");
    EXPECT_STREQ(zrdbconnection::databaseDirectory(), "/env/db");
    zrdbconnection::setMaterialsDBPath("/host/materials.db");
    zrdbconnection::setDatabaseDirectory("/host/db");
    EXPECT_STREQ(manager->GetMaterialsDBPath(), "/host/materials.db");
    EXPECT_STREQ(zrdbconnection::databaseDirectory(), "/host/db");
    zrdbconnection::resetToDefaults();
    EXPECT_STREQ(manager->GetMaterialsDBPath(), "/env/materials.db");
}

}  // namespace
