// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "catalogue/MaterialsPassword.h"
#include "catalogue/SharedDatasetPtrs.h"
#include "dbconnection/DBConnectionMngr.h"
#include "platform/dao/MaterialsFixture.h"
#include "support/MessageBoxCapture.h"

namespace zrtest {

// A materials database that the connection manager names, no password
// setting, captured message boxes, and the shared objects released after
// each test.
class CatalogueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        zrdbconnection::resetToDefaults();
        zrdbconnection::setMaterialsDBPath(materials.path().c_str());
        setPasswordSetting(nullptr);
    }

    void TearDown() override {
        CSharedDatasetPtrs::deleteAllSharedDatasetPtrs();
        zrdbconnection::resetToDefaults();
        setPasswordSetting(nullptr);
    }

    // Sets (or, with null, unsets) the password setting as a host would.
    static void setPasswordSetting(const char* password) {
        if (password != nullptr) {
            setenv("ZR_MATERIALS_DB_PASSWORD", password, 1);
        } else {
            unsetenv("ZR_MATERIALS_DB_PASSWORD");
        }
        zrcatalogue::reloadMaterialsPassword();
    }

    MaterialsFixture materials;
    MessageBoxCapture boxes;
};

}  // namespace zrtest
