// SPDX-License-Identifier: Apache-2.0
#include "catalogue/MaterialCommonSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/CatalogueFixture.h"
#include "foundation/UndefinedValues.h"
#include "mfc/WinApp.h"

namespace {

using zrtest::CatalogueTest;

// Constructing the set opens nothing and creates no database object, so these checks need no
// materials file.
TEST(MaterialCommonSet, StartsWithNoConnectionAndUndefinedColumns) {
    CMaterialCommonSet set;
    EXPECT_STREQ(set.GetRuntimeClass()->m_lpszClassName, "CMaterialCommonSet");
    EXPECT_EQ(set.GetRuntimeClass()->m_pBaseClass, RUNTIME_CLASS(CDaoRecordset));
    // The count matches the 21 values of the full row that MaterialCommonSetTest inserts below.
    EXPECT_EQ(set.m_nFields, 21u);
    EXPECT_EQ(set.m_nParams, 1u);
    EXPECT_EQ(set.m_nDefaultType, dbOpenDynaset);
    EXPECT_EQ(set.m_pDatabase, nullptr);
    EXPECT_FALSE(set.IsOpen());
    EXPECT_TRUE(set.m_strDatabasePath.IsEmpty());
    EXPECT_TRUE(set.m_strDataSource.IsEmpty());
    EXPECT_EQ(set.m_AvailablePressure, UNDEFINED_DOUBLE);
    EXPECT_EQ(set.m_AvailableTemperature, UNDEFINED_DOUBLE);
    EXPECT_EQ(set.m_Cost, UNDEFINED_DOUBLE);
    EXPECT_EQ(set.m_MaterialID, UNDEFINED_LONG);
    EXPECT_EQ(set.m_MaterialTypeID, UNDEFINED_LONG);
    // The query parameter starts at 0, unlike the ID columns, which start at UNDEFINED_LONG.
    EXPECT_EQ(set.m_MaterialIDParam, 0);
    EXPECT_TRUE(set.m_MaterialName.IsEmpty());
}

TEST(MaterialCommonSet, DataSourceChoosesTheStoredQueryWithoutRegardToCase) {
    // Letter case is ignored but nothing else is: one trailing space makes "Fenmarch Solids " an
    // unknown source. An unknown source gives an empty query, while an empty source gives the
    // general one.
    const struct {
        const char* dataSource;
        const char* query;
    } cases[] = {
        {"", "[QryMaterialCommonSet]"},
        {"Fenmarch Pure Components", "[qryMaterialCommonPureComponent]"},
        {"FENMARCH INORGANICS", "[qryMaterialCommonInorganic]"},
        {"fEnMaRcH sOlIdS", "[qryMaterialCommonSolid]"},
        {"Fenmarch Solids ", ""},
        {"Other Supplier", ""},
    };
    CMaterialCommonSet set;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dataSource);
        // The same set serves all cases, so the query has to be chosen at each call from the
        // current data source and not kept from an earlier one.
        set.m_strDataSource = c.dataSource;
        EXPECT_STREQ(set.GetDefaultSQL(), c.query);
    }
}

TEST(MaterialCommonSet, DefaultDatabaseLiesInTheProductsDatabaseFolder) {
    CMaterialCommonSet set;
    // With or without a closing slash the folder gives the same path, with exactly one slash
    // before the file name.
    zrdbconnection::setDatabaseDirectory("/srv/zr/db/");
    EXPECT_STREQ(set.GetDefaultDBName(), "/srv/zr/db/ZRMatrls.tmp");
    zrdbconnection::setDatabaseDirectory("/srv/zr/db");
    EXPECT_STREQ(set.GetDefaultDBName(), "/srv/zr/db/ZRMatrls.tmp");
    // This test has no fixture to restore the connection settings, so it does so itself; the
    // EXPECT checks above let the run get here even when they fail.
    zrdbconnection::resetToDefaults();
}

class MaterialCommonSetTest : public CatalogueTest {
  protected:
    void SetUp() override {
        // The base comes first: it names the materials file to the connection manager and clears
        // the password setting.
        CatalogueTest::SetUp();
        // The INSERT names no columns, so its values follow the table's own column order. Nearly
        // all values differ, so two swapped bindings would show in the test that reads the row.
        materials.exec(
            "INSERT INTO Materials VALUES ('H2O', 1.5, 'bar', 25.0, 'degC', '7732-18-5', "
            "'Solvent', 'Clean', 'W-1', 0.25, 'USD/kg', 'Fenmarch Pure Components', 'Water', "
            "101, 'Water', 7, 'M-1', 'P-1', 'None', 'S-1', 'jlane')");
        materials.addMaterial("Quartz", "201", "Fenmarch Solids");
        // A row with neither name nor ID, to show how database nulls reach the members.
        materials.addMaterial(nullptr, nullptr, "Fenmarch Solids");
    }

    // As a member of the derived class, the set is destroyed before the base's materials, so its
    // connection goes before the fixture that owns the file.
    CMaterialCommonSet set;
};

TEST_F(MaterialCommonSetTest, ARowFillsAllColumnsInBindingOrder) {
    // The empty data source picks the general query, which finds the row although its own
    // DataSource column is filled.
    ASSERT_TRUE(set.openMaterialCommonSet(101, materials.path().c_str(), ""));
    EXPECT_STREQ(set.m_Alias, "H2O");
    EXPECT_EQ(set.m_AvailablePressure, 1.5);
    EXPECT_STREQ(set.m_AvailablePressureUOM, "bar");
    EXPECT_EQ(set.m_AvailableTemperature, 25.0);
    EXPECT_STREQ(set.m_AvailableTemperatureUOM, "degC");
    EXPECT_STREQ(set.m_CASCode, "7732-18-5");
    EXPECT_STREQ(set.m_Class, "Solvent");
    EXPECT_STREQ(set.m_Comments, "Clean");
    EXPECT_STREQ(set.m_CompanyCode, "W-1");
    EXPECT_EQ(set.m_Cost, 0.25);
    EXPECT_STREQ(set.m_CostUOM, "USD/kg");
    EXPECT_STREQ(set.m_DataSource, "Fenmarch Pure Components");
    EXPECT_STREQ(set.m_Description, "Water");
    EXPECT_EQ(set.getMaterialID(), 101);
    EXPECT_STREQ(set.getMaterialName(), "Water");
    EXPECT_EQ(set.m_MaterialTypeID, 7);
    EXPECT_STREQ(set.m_MSDSCode, "M-1");
    EXPECT_STREQ(set.m_PurchasingCode, "P-1");
    EXPECT_STREQ(set.m_SafetyNote, "None");
    EXPECT_STREQ(set.m_SAPCode, "S-1");
    EXPECT_STREQ(set.m_WhoEntered, "jlane");
    EXPECT_EQ(set.m_MaterialIDParam, 101);
    // The ID parameter narrows the query to one row, so the next move is already past the end.
    set.MoveNext();
    EXPECT_TRUE(set.IsEOF());
}

TEST_F(MaterialCommonSetTest, NullNameAndIDReadAsEmptyAndUndefined) {
    // An ID of -1 does not filter: both solids rows come back, even the one whose ID is null. The
    // source is given in capitals and still matches.
    ASSERT_TRUE(set.openMaterialCommonSet(-1, materials.path().c_str(), "FENMARCH SOLIDS"));
    EXPECT_STREQ(set.getMaterialName(), "Quartz");
    set.MoveNext();
    EXPECT_STREQ(set.getMaterialName(), "");
    EXPECT_EQ(set.getMaterialID(), UNDEFINED_LONG);
    set.MoveNext();
    EXPECT_TRUE(set.IsEOF());
}

TEST_F(MaterialCommonSetTest, SamePathRequeriesWithTheQueryOfTheLastOpen) {
    const long start = CDaoDatabase::connectionsOpened();
    ASSERT_TRUE(set.openMaterialCommonSet(-1, materials.path().c_str(), "Fenmarch Solids"));
    CDaoDatabase* connection = set.m_pDatabase;
    // Still the solids query: Water is not among its rows.
    ASSERT_TRUE(set.openMaterialCommonSet(101, materials.path().c_str(), ""));
    // The ID asked for is 101, but the query in use is still that of the solids, which does not
    // hold it; the open succeeds with no rows.
    EXPECT_TRUE(set.IsEOF());
    // The member already holds the new source, so until the next reconnect it does not tell which
    // query is running.
    EXPECT_STREQ(set.m_strDataSource, "");
    // The fixture made the manager name this same file, so an empty path leads to no other
    // database and the connection stays.
    ASSERT_TRUE(set.openMaterialCommonSet(201, "", ""));
    EXPECT_STREQ(set.getMaterialName(), "Quartz");
    EXPECT_EQ(set.m_pDatabase, connection);
    EXPECT_EQ(CDaoDatabase::connectionsOpened(), start + 1);

    // After closeRecordset the same path reconnects, now with the new query.
    set.closeRecordset();
    // Closing the recordset leaves the database object in place; only closeDatabase, used further
    // down, clears the pointer.
    EXPECT_NE(set.m_pDatabase, nullptr);
    ASSERT_TRUE(set.openMaterialCommonSet(101, materials.path().c_str(), ""));
    EXPECT_STREQ(set.getMaterialName(), "Water");
    EXPECT_EQ(CDaoDatabase::connectionsOpened(), start + 2);
}

TEST_F(MaterialCommonSetTest, ADifferentPathAlwaysReconnects) {
    zrtest::MaterialsFixture other;
    // Both files have a material 101, so the name read shows which of them answered.
    other.addMaterial("Argon", "101");
    const long start = CDaoDatabase::connectionsOpened();
    ASSERT_TRUE(set.openMaterialCommonSet(101, materials.path().c_str(), ""));
    ASSERT_TRUE(set.openMaterialCommonSet(101, other.path().c_str(), ""));
    EXPECT_STREQ(set.getMaterialName(), "Argon");
    EXPECT_STREQ(set.m_strDatabasePath, other.path().c_str());
    // One connection for each path: the second open may not requery through the first one.
    EXPECT_EQ(CDaoDatabase::connectionsOpened(), start + 2);
}

TEST_F(MaterialCommonSetTest, AFailedReconnectKeepsTheNewPathAndAClosedConnection) {
    ASSERT_TRUE(set.openMaterialCommonSet(101, materials.path().c_str(), ""));
    const std::string missing = materials.folder().file("gone.db");
    EXPECT_FALSE(set.openMaterialCommonSet(101, missing.c_str(), ""));
    // The failure is shown in a box as well as returned, and just once.
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Could not find file '" + missing + "'."}));
    EXPECT_FALSE(set.IsOpen());
    // The failed path replaces the old one, and the database object stays behind, closed. A caller
    // that finds m_pDatabase set must therefore still ask whether it is open.
    EXPECT_STREQ(set.m_strDatabasePath, missing.c_str());
    ASSERT_NE(set.m_pDatabase, nullptr);
    EXPECT_FALSE(set.m_pDatabase->IsOpen());

    // A data source outside the table connects, then cannot run a query.
    boxes.clear();
    // "Elsewhere" maps to an empty query. The connection comes first, so it succeeds and stays
    // open although the recordset cannot open.
    EXPECT_FALSE(set.openMaterialCommonSet(101, materials.path().c_str(), "Elsewhere"));
    EXPECT_EQ(boxes.texts(),
              (std::vector<std::string>{"Invalid SQL statement; expected 'DELETE', 'INSERT', "
                                        "'PROCEDURE', 'SELECT', or 'UPDATE'."}));
    EXPECT_TRUE(set.m_pDatabase->IsOpen());
    set.closeDatabase();
    EXPECT_EQ(set.m_pDatabase, nullptr);
}

TEST_F(MaterialCommonSetTest, AFailedRequeryIsShownAndAnswersFalse) {
    ASSERT_TRUE(set.openMaterialCommonSet(101, materials.path().c_str(), ""));
    // The table goes away through another connection while the set is open, so the next open, a
    // requery on the same path, meets the error.
    materials.exec("DROP TABLE Materials");
    const long opened = CDaoDatabase::connectionsOpened();
    EXPECT_FALSE(set.openMaterialCommonSet(201, materials.path().c_str(), ""));
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"no such table: Materials"}));
    // After the failed requery the set stands at the end, so a loop over its rows does not start.
    EXPECT_TRUE(set.IsEOF());
    // The count was taken after the first open: the failure does not lead to a reconnect.
    EXPECT_EQ(CDaoDatabase::connectionsOpened(), opened);
}

// A host application object that holds its own materials path.
class HostApp : public CWinApp {
  public:
    explicit HostApp(std::string path) : CWinApp("host"), m_path(std::move(path)) {}
    // Overriding the getter leaves m_strMaterialsDBPath unused; the Settable case below fills that
    // member on a plain CWinApp instead.
    CString GetMaterialsDBPath() const override { return CString(m_path); }
    std::string m_path;
};

TEST_F(MaterialCommonSetTest, AnEmptyPathFollowsTheManagerOrTheHostApplication) {
    // Each of the three databases has a material 101 under a different name, so the name read
    // tells which path was followed.
    zrtest::MaterialsFixture hostMaterials;
    hostMaterials.addMaterial("Host Water", "101");
    zrtest::MaterialsFixture settableMaterials;
    settableMaterials.addMaterial("Settable Water", "101");
    enum class App { None, Overriding, Settable };
    // Outside the host the manager's path wins even if an application object exists. Inside it the
    // application's path is used, and without such an object there is no path. Without a manager
    // the application is not asked either, so the path stays empty.
    const struct {
        const char* road;
        bool manager;
        int insideHost;
        App app;
        const char* name;
    } cases[] = {
        {"manager outside the host", true, 0, App::Overriding, "Water"},
        {"inside the host, its own path", true, 1, App::Overriding, "Host Water"},
        {"inside the host, a settable path", true, 1, App::Settable, "Settable Water"},
        {"inside the host without an application object", true, 1, App::None, nullptr},
        {"no manager", false, 1, App::Overriding, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.road);
        zrdbconnection::setManagerAvailable(c.manager);
        zrdbconnection::setCalledFromZarnet(c.insideHost);
        // The set is not handed this object; it has to find it by itself. It lives for one round
        // of the loop, so the None case meets no leftover of the case before.
        std::unique_ptr<CWinApp> app;
        if (c.app == App::Overriding) {
            app = std::make_unique<HostApp>(hostMaterials.path());
        } else if (c.app == App::Settable) {
            app = std::make_unique<CWinApp>("host");
            app->m_strMaterialsDBPath = settableMaterials.path().c_str();
        }
        boxes.clear();
        // Without this a case that leads to the path of the last open would only requery, and
        // would not show a fresh choice of path.
        set.closeRecordset();
        const BOOL opened = set.openMaterialCommonSet(101, "", "");
        if (c.name != nullptr) {
            ASSERT_TRUE(opened);
            EXPECT_STREQ(set.getMaterialName(), c.name);
        } else {
            EXPECT_FALSE(opened);
            EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Could not find file ''."}));
            EXPECT_STREQ(set.m_strDatabasePath, "");
        }
    }
}

TEST_F(MaterialCommonSetTest, TheSharedInstanceIsMadeOnceAndFreshAfterDeletion) {
    CMaterialCommonSet* shared = CMaterialCommonSet::getSharedInstance();
    EXPECT_EQ(CMaterialCommonSet::getSharedInstance(), shared);
    EXPECT_EQ(CSharedDatasetPtrs::getMaterialCommonSetPtr(), shared);
    // The first instance is opened so that it differs from a new one. Comparing addresses would
    // prove nothing, since the allocator may give the new instance the same address.
    ASSERT_TRUE(shared->openMaterialCommonSet(101, "", ""));
    shared->deleteSharedInstance();
    // The dataset pointers never hand out the deleted instance.
    CMaterialCommonSet* fresh = CSharedDatasetPtrs::getMaterialCommonSetPtr();
    EXPECT_EQ(fresh, CMaterialCommonSet::getSharedInstance());
    // No database, no recordset and no path: none of the state of the opened instance has come
    // through.
    EXPECT_EQ(fresh->m_pDatabase, nullptr);
    EXPECT_FALSE(fresh->IsOpen());
    EXPECT_TRUE(fresh->m_strDatabasePath.IsEmpty());
}

TEST_F(MaterialCommonSetTest, AReleaseAfterADirectDeletionTouchesNoFreedInstance) {
    CMaterialCommonSet* kept = CSharedDatasetPtrs::getMaterialCommonSetPtr();
    ASSERT_TRUE(kept->openMaterialCommonSet(101, "", ""));
    // This deletes the instance past CSharedDatasetPtrs, so the release on the next line must not
    // delete it a second time.
    kept->deleteSharedInstance();
    CSharedDatasetPtrs::deleteAllSharedDatasetPtrs();
    // Once more with a fresh instance made behind the kept pointer's back:
    // the release takes that one.
    CSharedDatasetPtrs::getMaterialCommonSetPtr()->deleteSharedInstance();
    CMaterialCommonSet* behind = CMaterialCommonSet::getSharedInstance();
    // Opening it marks this instance, so the checks below can tell it from a new one.
    ASSERT_TRUE(behind->openMaterialCommonSet(101, "", ""));
    { CSharedDatasetPtrs local; }
    // The local object's destructor released the shared set. A closed set without a database shows
    // that a new instance was made, not the opened one handed out again.
    CMaterialCommonSet* fresh = CMaterialCommonSet::getSharedInstance();
    EXPECT_FALSE(fresh->IsOpen());
    EXPECT_EQ(fresh->m_pDatabase, nullptr);
}

}  // namespace
