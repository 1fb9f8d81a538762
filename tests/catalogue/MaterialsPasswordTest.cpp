// SPDX-License-Identifier: Apache-2.0
#include "catalogue/MaterialsPassword.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "catalogue/CatalogueFixture.h"
#include "catalogue/TagLookups.h"

namespace {

using zrtest::CatalogueTest;

// What the library read when it was loaded is checked without the shared
// fixture, whose SetUp reads the setting again.
class PasswordAtLoad : public ::testing::Test {
  protected:
    void TearDown() override {
        CSharedDatasetPtrs::deleteAllSharedDatasetPtrs();
        zrdbconnection::resetToDefaults();
    }

    zrtest::MaterialsFixture materials;
    zrtest::MessageBoxCapture boxes;
};

// Registered twice: as a plain case, which has nothing to check when the
// variable was unset at load, and once more with the variable set.
TEST_F(PasswordAtLoad, TheSettingIsReadWhenTheLibraryLoads) {
    const char* atLoad = std::getenv("ZR_MATERIALS_DB_PASSWORD");
    if (atLoad == nullptr) {
        GTEST_SKIP() << "ZR_MATERIALS_DB_PASSWORD was not set when the library loaded";
    }
    const std::string password = atLoad;
    materials.addMaterial("Water", "101");
    std::string error;
    ASSERT_TRUE(zrdao::setMaterialsPassword(materials.path(), password, &error)) << error;
    // Changing the variable now changes nothing until the setting is re-read.
    unsetenv("ZR_MATERIALS_DB_PASSWORD");
    zrdbconnection::setMaterialsDBPath(materials.path().c_str());
    CString tag;
    EXPECT_TRUE(GetMaterialTag(101, tag));
    EXPECT_STREQ(tag, "Water");
    EXPECT_TRUE(boxes.texts().empty());
    setenv("ZR_MATERIALS_DB_PASSWORD", password.c_str(), 1);
}

class MaterialsPasswordTest : public CatalogueTest {};

// The fixture's SetUp unsets the variable and reads the setting again.
TEST_F(MaterialsPasswordTest, AReReadTakesTheVariableAsItIsNow) {
    materials.addMaterial("Water", "101");
    std::string error;
    ASSERT_TRUE(zrdao::setMaterialsPassword(materials.path(), "Maple/77", &error)) << error;
    CString tag;
    EXPECT_FALSE(GetMaterialTag(101, tag));
    setPasswordSetting("Maple/77");
    CSharedDatasetPtrs::deleteAllSharedDatasetPtrs();
    EXPECT_TRUE(GetMaterialTag(101, tag));
    EXPECT_STREQ(tag, "Water");
}

TEST_F(MaterialsPasswordTest, LookupsWorkOnAnInMemoryDatabase) {
    std::string path;
    std::string error;
    ASSERT_TRUE(zrdao::useInMemoryMaterials(
        "INSERT INTO Materials (MaterialID, MaterialName) VALUES (101, 'Water')", path, &error))
        << error;
    zrdbconnection::setMaterialsDBPath(path.c_str());
    CString tag;
    EXPECT_TRUE(GetMaterialTag(101, tag));
    EXPECT_STREQ(tag, "Water");
    EXPECT_EQ(GetMaterialIDFromTag("WATER"), 101);
}

}  // namespace
