#include "catalogue/TagLookups.h"

#include <gtest/gtest.h>

#include <vector>

#include "catalogue/CatalogueFixture.h"
#include "dao/DaoDatabase.h"
#include "foundation/UndefinedValues.h"

namespace {

using zrtest::CatalogueTest;

class MaterialTags : public CatalogueTest {
  protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        materials.addMaterial("Water", "101");
        materials.addMaterial("Ethanol", "102");
        materials.addMaterial("Sodium Chloride", "103", "Fenmarch Inorganics");
        materials.addMaterial(nullptr, "104");
        materials.addMaterial("Nameless ID", nullptr);
        materials.addMaterial("Twin", "105");
        materials.addMaterial("twin", "106");
        materials.addMaterial("O'Brien's Salt", "107", "Fenmarch Solids");
    }
};

TEST_F(MaterialTags, NoIDAndNoTagTouchNoDatabase) {
    const long before = CDaoDatabase::connectionsOpened();
    CString tag = "stale";
    EXPECT_TRUE(GetMaterialTag(-1, tag));
    EXPECT_TRUE(tag.IsEmpty());
    EXPECT_EQ(GetMaterialIDFromTag(""), -1);
    tag = "stale";
    EXPECT_TRUE(GetEquipmentTag(-1, tag));
    EXPECT_TRUE(tag.IsEmpty());
    tag = "stale";
    EXPECT_TRUE(GetEquipmentStateName(-1, tag));
    EXPECT_TRUE(tag.IsEmpty());
    EXPECT_EQ(GetEquipmentIDFromTag(""), -1);
    EXPECT_EQ(CDaoDatabase::connectionsOpened(), before);
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(MaterialTags, IDGivesTheMaterialsName) {
    const struct {
        long id;
        const char* tag;
    } cases[] = {
        {101, "Water"}, {103, "Sodium Chloride"}, {104, ""}, {107, "O'Brien's Salt"}, {999, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        CString tag = "stale";
        EXPECT_TRUE(GetMaterialTag(c.id, tag));
        EXPECT_STREQ(tag, c.tag);
    }
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(MaterialTags, TagGivesTheFirstMaterialOfThatNameWithoutRegardToCase) {
    const struct {
        const char* tag;
        long id;
    } cases[] = {
        {"Water", 101},
        {"ETHANOL", 102},
        {"sodium chloride", 103},
        {"Twin", 105},
        {"TWIN", 105},
        {"Nameless ID", UNDEFINED_LONG},
        {"O'Brien's Salt", 107},
        {"Unknown", -1},
        {"Water ", -1},
        {"' OR '1'='1", -1},
        {"x'); DROP TABLE Materials; --", -1},
        {"\"Water\"", -1},
        {"%", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(GetMaterialIDFromTag(c.tag), c.id);
    }
    CString tag;
    EXPECT_TRUE(GetMaterialTag(102, tag));
    EXPECT_STREQ(tag, "Ethanol");
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(MaterialTags, AMatchLeavesTheRecordsetOpenSoTheNextLookupOnlyRequeries) {
    const long start = CDaoDatabase::connectionsOpened();
    EXPECT_EQ(GetMaterialIDFromTag("Ethanol"), 102);
    EXPECT_EQ(GetMaterialIDFromTag("Water"), 101);
    EXPECT_EQ(CDaoDatabase::connectionsOpened(), start + 1);

    // GetMaterialTag requeries too, then closes: the next lookup reconnects.
    CString tag;
    EXPECT_TRUE(GetMaterialTag(103, tag));
    EXPECT_EQ(CDaoDatabase::connectionsOpened(), start + 1);
    EXPECT_TRUE(GetMaterialTag(101, tag));
    EXPECT_EQ(CDaoDatabase::connectionsOpened(), start + 2);

    // No match closes as well.
    EXPECT_EQ(GetMaterialIDFromTag("Unknown"), -1);
    EXPECT_EQ(GetMaterialIDFromTag("Water"), 101);
    EXPECT_EQ(CDaoDatabase::connectionsOpened(), start + 4);
}

TEST_F(MaterialTags, AReleaseMakesTheNextLookupReconnectWithAFreshRecordset) {
    EXPECT_EQ(GetMaterialIDFromTag("Water"), 101);
    const long opened = CDaoDatabase::connectionsOpened();
    { CSharedDatasetPtrs local; }
    EXPECT_EQ(GetMaterialIDFromTag("Water"), 101);
    EXPECT_EQ(CDaoDatabase::connectionsOpened(), opened + 1);
}

}  // namespace
