// SPDX-License-Identifier: Apache-2.0
#include "catalogue/TagLookups.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>

#include <string>
#include <vector>

#include "catalogue/CatalogueFixture.h"
#include "dao/DaoDatabase.h"
#include "dao/MaterialsStore.h"
#include "foundation/UndefinedValues.h"
#include "support/ModelFixture.h"

namespace {

using zrtest::CatalogueTest;

// Besides plain names the rows hold the awkward ones: a null name (104), a null ID, two names that
// differ only in case (105 and 106) and one with an apostrophe. Their insertion order matters,
// because the first match wins.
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
    // The stale text shows that the lookup clears its output, not merely leaves it alone.
    CString tag = "stale";
    // An ID of -1 stands for no material, which is a valid answer: the result is true with an
    // empty tag. The equipment lookups below keep the same rule.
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
    // The answers for -1 and for the empty tag are given before any connection is made.
    EXPECT_EQ(CDaoDatabase::connectionsOpened(), before);
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(MaterialTags, IDGivesTheMaterialsName) {
    // A null name (104) and an unknown ID (999) both give true and an empty tag, so a caller
    // cannot tell them apart by the result.
    const struct {
        long id;
        const char* tag;
    } cases[] = {
        {101, "Water"}, {103, "Sodium Chloride"}, {104, ""}, {107, "O'Brien's Salt"}, {999, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // The tag is made anew for each case, so an empty result cannot be left over from the case
        // before.
        CString tag = "stale";
        EXPECT_TRUE(GetMaterialTag(c.id, tag));
        EXPECT_STREQ(tag, c.tag);
    }
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(MaterialTags, TagGivesTheFirstMaterialOfThatNameWithoutRegardToCase) {
    // A matched row whose ID is null gives UNDEFINED_LONG, the value of the column, while a tag
    // without a match gives -1. Quotes, SQL text and the percent sign are compared as plain
    // characters, and a trailing space counts.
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
    // After the tag that holds a DROP TABLE statement the table still answers, so that text was
    // not run.
    CString tag;
    EXPECT_TRUE(GetMaterialTag(102, tag));
    EXPECT_STREQ(tag, "Ethanol");
    EXPECT_TRUE(boxes.texts().empty());
}

// The first row in the stored query's own order wins, whether the name index
// finds it or the rows are walked: for a query of another order, for a name
// kept as a blob, and in a database made before it had the index.
TEST_F(MaterialTags, TagGivesTheFirstRowInTheQuerysOrderWhateverFindsIt) {
    // The twins 105 and 106 tell the order: the stored query finds 105 first, the reversed one
    // 106. The blob case keeps Ethanol's bytes but changes their storage type, and the last case
    // removes the index altogether.
    const struct {
        const char* name;
        const char* change;
        const char* tag;
        long id;
    } cases[] = {
        {"layout's query", "", "twin", 105},
        {"query in reverse order",
         "UPDATE StoredQueries SET QueryText = replace(QueryText, 'ORDER BY rowid', "
         "'ORDER BY rowid DESC')",
         "twin", 106},
        {"name kept as a blob",
         "UPDATE Materials SET MaterialName = CAST('Ethanol' AS BLOB) WHERE MaterialID = 102",
         "ethanol", 102},
        {"no name index", "DROP INDEX MaterialsByName", "TWIN", 105},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Releases the connection of the case before, so this one starts with its own file and its
        // own stored query.
        CSharedDatasetPtrs::deleteAllSharedDatasetPtrs();
        // Each case changes its own copy; the fixture's database stays as SetUp filled it, and no
        // change carries over.
        zrtest::MaterialsFixture copy;
        zrtest::MaterialsFixture::execOn(copy.path(), "ATTACH '" + materials.path() +
                                                          "' AS source; INSERT INTO Materials "
                                                          "SELECT * FROM source.Materials");
        if (*c.change != '\0') {
            copy.exec(c.change);
        }
        zrdbconnection::setMaterialsDBPath(copy.path().c_str());
        EXPECT_EQ(GetMaterialIDFromTag(c.tag), c.id);
        // A hit and a miss besides the case's own tag: the change must neither hide other rows nor
        // make an unknown name match.
        EXPECT_EQ(GetMaterialIDFromTag("Water"), 101);
        EXPECT_EQ(GetMaterialIDFromTag("Unknown"), -1);
    }
    EXPECT_TRUE(boxes.texts().empty());
}

// Names beyond ASCII: "Wasseré", "STRAßE" before "strasse", "Öl" and "öl",
// a Latin-1 name, Greek and the Turkish i forms.
class UnicodeMaterialTags : public CatalogueTest {
  protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        // The name ends in the single character U+00E9; one of the tags below spells it as "e"
        // with a combining accent.
        materials.addMaterial("Wasser\xC3\xA9", "201");
        // The literal is split because a following E would be read as one more digit of the hex
        // escape.
        materials.addMaterial(
            "STRA\xC3\x9F"
            "E",
            "202");
        materials.addMaterial("strasse", "203");
        materials.addMaterial("\xC3\x96l", "204", "Fenmarch Solids");
        materials.addMaterial("\xC3\xB6l", "205");
        // These bytes are Latin-1 and not valid UTF-8, so they have no Unicode folding.
        materials.addMaterial("\xC9T\xC9", "206");
        // Greek in capitals, ending in a capital sigma; the tag that looks for it ends in the
        // final small sigma.
        materials.addMaterial("\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "207");
        // The dotless small i, U+0131, and below it the dotted capital I, U+0130.
        materials.addMaterial("\xC4\xB1", "208");
        materials.addMaterial("\xC4\xB0", "209");
    }
};

// Each tag finds the first material whose name folds alike, whether the name
// index finds it, the names beyond the index's folding, or a walk of the
// rows (each way's change kept for the next): past a name kept as a blob, and
// of a query whose order only running it tells.
TEST_F(UnicodeMaterialTags, TagsFoldByUnicodeWhateverFindsTheRow) {
    const struct {
        const char* tag;
        long id;
        long idInReverseOrder;
    } cases[] = {
        {"WASSER\xC3\x89", 201, 201},
        {"wasser\xC3\xA9", 201, 201},
        {"Wassere\xCC\x81", 201, 201},
        {"STRASSE", 202, 203},
        {"Stra\xC3\x9F"
         "e",
         202, 203},
        {"\xC3\x96L", 204, 205},
        {"\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82", 207, 207},
        {"\xC4\xB1", 208, 208},
        {"i\xCC\x87", 209, 209},
        {"I", -1, -1},
        {"i", -1, -1},
        {"\xC9t\xC9", 206, 206},
        {"\xE9t\xE9", -1, -1},
        {"\xC3\x89T\xC3\x89", -1, -1},
        {"Wasser", -1, -1},
    };
    // All changes go to the one fixture database, so the order of the ways matters: the reverse
    // walk still has the blob row in it and meets it first. That row has no ID and its name
    // matches none of the tags.
    const struct {
        const char* name;
        const char* change;
        bool reverse;
    } ways[] = {
        {"name index", "", false},
        {"walk past a name kept as a blob", "INSERT INTO Materials (MaterialName) VALUES (x'00')",
         false},
        {"walk in reverse order",
         "UPDATE StoredQueries SET QueryText = replace(QueryText, 'ORDER BY rowid', "
         "'ORDER BY rowid DESC')",
         true},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // The next lookup has to connect again and read the stored query as the way is about to
        // leave it.
        CSharedDatasetPtrs::deleteAllSharedDatasetPtrs();
        if (*way.change != '\0') {
            materials.exec(way.change);
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(c.tag);
            // Only names found twice have two different answers: STRASSE gives 202 or 203, and the
            // o with umlaut 204 or 205.
            EXPECT_EQ(GetMaterialIDFromTag(c.tag), way.reverse ? c.idInReverseOrder : c.id);
        }
    }
    EXPECT_TRUE(boxes.texts().empty());
}

// The names beyond the index's folding are read again once another
// connection changed the database; moving on after a match reads the rows
// after it.
TEST_F(UnicodeMaterialTags, ChangedNamesShowInTheNextLookup) {
    // Both 204 and 205 fold to this tag, and 204 comes first.
    EXPECT_EQ(GetMaterialIDFromTag("\xC3\xB6L"), 204);
    // Material 201 now bears the name too. It stands before 204, so names remembered from the last
    // lookup would give the wrong answer.
    materials.exec("UPDATE Materials SET MaterialName = '\xC3\x96L' WHERE MaterialID = 201");
    EXPECT_EQ(GetMaterialIDFromTag("\xC3\xB6l"), 201);
    CMaterialCommonSet* set = CSharedDatasetPtrs::getMaterialCommonSetPtr();
    // The next row is the next one in the query's order, 202, and not the next match, 204.
    set->MoveNext();
    EXPECT_EQ(set->getMaterialID(), 202);
    // With 201 renamed away the earlier answer, 204, returns.
    materials.exec("UPDATE Materials SET MaterialName = 'Aqua' WHERE MaterialID = 201");
    EXPECT_EQ(GetMaterialIDFromTag("\xC3\x96l"), 204);
    // Takes away the first match of two tags at once, so each lookup falls to its second: 203 and
    // 205.
    materials.exec("DELETE FROM Materials WHERE MaterialID IN (202, 204)");
    EXPECT_EQ(GetMaterialIDFromTag("STRASSE"), 203);
    EXPECT_EQ(GetMaterialIDFromTag("\xC3\x96l"), 205);
}

// A match leaves the recordset on the matched row; moving on reads the rows
// after it in the query's order, though the lookup itself read only the one.
TEST_F(MaterialTags, MovingOnAfterAMatchReachesTheRowsAfterIt) {
    // The walk below starts from this match; without it the rows would mean nothing, so the test
    // stops here on a failure.
    ASSERT_EQ(GetMaterialIDFromTag("ethanol"), 102);
    // This is the recordset that the lookup itself used, so its current row is the matched one.
    CMaterialCommonSet* set = CSharedDatasetPtrs::getMaterialCommonSetPtr();
    EXPECT_STREQ(set->getMaterialName(), "Ethanol");
    std::vector<long> after;
    for (set->MoveNext(); !set->IsEOF(); set->MoveNext()) {
        after.push_back(set->getMaterialID());
    }
    // The rows come in insertion order from 103 on, whatever their names. UNDEFINED_LONG is the
    // row with the null ID.
    EXPECT_EQ(after, (std::vector<long>{103, 104, UNDEFINED_LONG, 105, 106, 107}));
}

// Another connection's changes between two lookups show in the second.
TEST_F(MaterialTags, AChangeByAnotherConnectionShowsInTheNextLookup) {
    EXPECT_EQ(GetMaterialIDFromTag("Water"), 101);
    materials.exec("UPDATE Materials SET MaterialName = 'Aqua' WHERE MaterialID = 101");
    // The old name must be gone at once, although the same lookup found it just before.
    EXPECT_EQ(GetMaterialIDFromTag("Water"), -1);
    EXPECT_EQ(GetMaterialIDFromTag("aqua"), 101);
    // The new row takes the freed name under another ID, so 108 can only come from reading the
    // database again.
    materials.exec("INSERT INTO Materials (MaterialName, MaterialID) VALUES ('Water', 108)");
    EXPECT_EQ(GetMaterialIDFromTag("WATER"), 108);
}

// The lookups keep their connection and statements across the close of
// every lookup; whatever another connection changes in between, or a file
// put in the database's place, shows in the next lookup.
TEST_F(MaterialTags, EveryLookupSeesTheDatabaseAsItIsNow) {
    const struct {
        // A plain function pointer takes only lambdas without captures, so the database to change
        // comes in as the parameter.
        const char* name;
        // Changes the database at `path` behind the lookups' back.
        void (*change)(const zrtest::MaterialsFixture& materials);
        const char* tag;  // of material 101 afterwards
        std::vector<std::string> boxes;
    } cases[] = {
        {"a material renamed",
         [](const zrtest::MaterialsFixture& m) {
             m.exec("UPDATE Materials SET MaterialName = 'Aqua' WHERE MaterialID = 101");
         },
         "Aqua",
         {}},
        {"the stored query changed",
         [](const zrtest::MaterialsFixture& m) {
             // The first update adds the name in capitals as a column called MaterialName, and the
             // second takes the original column out, so the name is not selected twice. The data
             // still says "Water"; "WATER" therefore proves that the new query text was used.
             m.exec(
                 "UPDATE StoredQueries SET QueryText = replace(QueryText, "
                 "'SELECT Alias,', 'SELECT upper(MaterialName) AS MaterialName, Alias,') "
                 "WHERE Name = 'QryMaterialCommonSet'");
             m.exec(
                 "UPDATE StoredQueries SET QueryText = replace(QueryText, "
                 "', MaterialName, MaterialTypeID', ', MaterialTypeID') "
                 "WHERE Name = 'QryMaterialCommonSet'");
         },
         "WATER",
         {}},
        {"a password set",
         [](const zrtest::MaterialsFixture& m) {
             // The fixture left the library without a password, so from here on the database
             // refuses it.
             std::string error;
             EXPECT_TRUE(zrdao::setMaterialsPassword(m.path(), "Changed-1", &error)) << error;
         },
         "",
         {"Not a valid password.", "Can't open the Material table!"}},
        {"another file renamed into its place",
         [](const zrtest::MaterialsFixture& m) {
             // The path stays the same while the file behind it becomes another one, so comparing
             // paths cannot reveal the change.
             zrtest::MaterialsFixture other;
             other.addMaterial("Heavy Water", "101");
             ASSERT_EQ(std::rename(other.path().c_str(), m.path().c_str()), 0);
         },
         "Heavy Water",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zrtest::MaterialsFixture database;
        database.addMaterial("Water", "101");
        zrdbconnection::setMaterialsDBPath(database.path().c_str());
        CString tag;
        // These lookups go both ways before the change, so that there is a connection and there
        // are statements that could go stale.
        ASSERT_TRUE(GetMaterialTag(101, tag));
        ASSERT_STREQ(tag, "Water");
        ASSERT_EQ(GetMaterialIDFromTag("water"), 101);
        // GetMaterialTag closes the recordset when it is done, so the change falls between a close
        // and the next open.
        GetMaterialTag(101, tag);
        c.change(database);
        boxes.clear();
        // A case succeeds exactly when it expects no boxes. In the password case the tag, which
        // held "Water", must also come back empty.
        EXPECT_EQ(GetMaterialTag(101, tag), c.boxes.empty());
        EXPECT_STREQ(tag, c.tag);
        EXPECT_EQ(boxes.texts(), c.boxes);
        // Lets go of the file before the database fixture is destroyed at the end of this round.
        CSharedDatasetPtrs::deleteAllSharedDatasetPtrs();
    }
}

// A database made before the name index gets it at its first open for
// writing; one that cannot be written answers all the same and stays as it
// was.
TEST_F(MaterialTags, TheNameIndexIsAddedWhereTheDatabaseCanBeWritten) {
    const char* const kHasIndex =
        "SELECT count(*) FROM sqlite_master WHERE name = 'MaterialsByName'";
    // Counts through a read-only connection of its own, past the library, so that looking for the
    // index cannot add it. It gives -1 if the query yields no row.
    auto indexCount = [&] {
        sqlite3* db = nullptr;
        sqlite3_open_v2(materials.path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, kHasIndex, -1, &statement, nullptr);
        const int count =
            sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return count;
    };
    materials.exec("DROP INDEX MaterialsByName");
    // Without any write bit the file stays as it was, whoever runs.
    ASSERT_EQ(::chmod(materials.path().c_str(), 0444), 0);
    const std::string before = zrtest::MaterialsFixture::contents(materials.path());
    // Without the index and without leave to write, the lookup still finds the name in another
    // letter case.
    EXPECT_EQ(GetMaterialIDFromTag("ETHANOL"), 102);
    EXPECT_EQ(zrtest::MaterialsFixture::contents(materials.path()), before);
    EXPECT_EQ(indexCount(), 0);
    // The index is added when a connection opens for writing, so the read-only one has to go
    // before the next lookup.
    CSharedDatasetPtrs::deleteAllSharedDatasetPtrs();
    ASSERT_EQ(::chmod(materials.path().c_str(), 0600), 0);
    EXPECT_EQ(GetMaterialIDFromTag("ETHANOL"), 102);
    // The lookup alone brought the index back; nothing else wrote to the file after the DROP
    // INDEX.
    EXPECT_EQ(indexCount(), 1);
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(MaterialTags, AMatchLeavesTheRecordsetOpenSoTheNextLookupOnlyRequeries) {
    // The counter belongs to the class and not to this test, so the checks compare with its value
    // at the start.
    const long start = CDaoDatabase::connectionsOpened();
    EXPECT_EQ(GetMaterialIDFromTag("Ethanol"), 102);
    EXPECT_EQ(GetMaterialIDFromTag("Water"), 101);
    // Two matches, one connection: the second lookup requeries the recordset that the first left
    // open.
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
    // The last GetMaterialTag closed, so "Unknown" makes the third connection; finding nothing, it
    // closes too, and "Water" makes the fourth.
    EXPECT_EQ(CDaoDatabase::connectionsOpened(), start + 4);
}

TEST_F(MaterialTags, AReleaseMakesTheNextLookupReconnectWithAFreshRecordset) {
    EXPECT_EQ(GetMaterialIDFromTag("Water"), 101);
    // A match leaves the recordset open, so without the release below the next lookup would only
    // requery and the count would stay.
    const long opened = CDaoDatabase::connectionsOpened();
    { CSharedDatasetPtrs local; }
    EXPECT_EQ(GetMaterialIDFromTag("Water"), 101);
    EXPECT_EQ(CDaoDatabase::connectionsOpened(), opened + 1);
}

// Each way the materials table can fail to open: the database engine's text
// first, then the lookup's own; the lookups give their failure results and
// the database is left as it was.
class BrokenMaterials : public CatalogueTest {};

TEST_F(BrokenMaterials, EveryFaultIsShownAndChangesNothing) {
    // A missing stored query and a missing table of stored queries give the same text, so the two
    // cases share it.
    const std::string cannotFind =
        "The database engine cannot find the input table or query 'QryMaterialCommonSet'. Make "
        "sure it exists and that its name is spelled correctly.";
    // The text {path} in a message stands for the path of the faulty database, which is known only
    // once the case has made it.
    const struct {
        const char* name;
        // Makes the faulty database and gives its path.
        std::string (*make)(const zrtest::MaterialsFixture&);
        std::string engineText;
    } cases[] = {
        {"missing file",
         [](const zrtest::MaterialsFixture& m) { return m.folder().file("absent.db"); },
         "Could not find file '{path}'."},
        {"not a database",
         [](const zrtest::MaterialsFixture& m) {
             // A file that exists and has content but is not a database, so the message differs
             // from that of a missing file.
             return m.writeFile("notes.db", std::string(4096, 'x'));
         },
         "Unrecognized database format '{path}'."},
        {"no Materials table",
         [](const zrtest::MaterialsFixture& m) {
             m.exec("DROP TABLE Materials");
             return m.path();
         },
         "no such table: Materials"},
        {"no stored query",
         [](const zrtest::MaterialsFixture& m) {
             m.exec("DELETE FROM StoredQueries WHERE Name = 'QryMaterialCommonSet'");
             return m.path();
         },
         cannotFind},
        {"no table of stored queries",
         [](const zrtest::MaterialsFixture& m) {
             m.exec("DROP TABLE StoredQueries");
             return m.path();
         },
         cannotFind},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zrtest::MaterialsFixture broken;
        const std::string path = c.make(broken);
        zrdbconnection::setMaterialsDBPath(path.c_str());
        // Taken after the fault is made and before the first lookup, so it shows what the lookups
        // alone did. For the absent file it is empty.
        const std::string before = zrtest::MaterialsFixture::contents(path);
        std::string expected = c.engineText;
        const std::size_t at = expected.find("{path}");
        if (at != std::string::npos) {
            // Six is the length of "{path}". Messages without it, such as the one on the missing
            // table, are used as they stand.
            expected.replace(at, 6, path);
        }

        boxes.clear();
        CString tag = "stale";
        EXPECT_FALSE(GetMaterialTag(101, tag));
        // The lookup clears the tag even when it fails, so the caller is not left with the old
        // text.
        EXPECT_TRUE(tag.IsEmpty());
        EXPECT_EQ(GetMaterialIDFromTag("Water"), -1);
        EXPECT_EQ(GetMaterialIDFromTag("x' OR 1=1; DROP TABLE Materials; --"), -1);
        // Three lookups with two boxes each give six texts in strict order: engine, lookup,
        // engine, lookup, engine, lookup. A failure is thus shown anew each time and not just
        // once.
        const std::vector<std::string> once = {expected, "Can't open the Material table!"};
        std::vector<std::string> thrice;
        for (int i = 0; i < 3; ++i) {
            thrice.insert(thrice.end(), once.begin(), once.end());
        }
        EXPECT_EQ(boxes.texts(), thrice);
        for (const auto& box : boxes.boxes()) {
            EXPECT_EQ(box.type, MB_OK);
        }
        EXPECT_EQ(zrtest::MaterialsFixture::contents(path), before);
        struct stat info {};
        // The file must exist exactly if it had content before: looking into a missing file may
        // not create it.
        EXPECT_EQ(::stat(path.c_str(), &info) == 0, !before.empty());
    }
}

TEST_F(BrokenMaterials, NoPathAnywhereFailsLikeAMissingFile) {
    // Without the manager, the path that SetUp gave it no longer counts, and the empty path
    // reaches the engine.
    zrdbconnection::setManagerAvailable(false);
    CString tag;
    EXPECT_FALSE(GetMaterialTag(101, tag));
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Could not find file ''.",
                                                       "Can't open the Material table!"}));
}

TEST_F(BrokenMaterials, PasswordIsCheckedAndNeverShown) {
    materials.addMaterial("Water", "101");
    std::string error;
    ASSERT_TRUE(zrdao::setMaterialsPassword(materials.path(), "Kx7-river-42", &error)) << error;
    // Read after the password is set, because setting it changes what a later comparison should
    // start from.
    const std::string before = zrtest::MaterialsFixture::contents(materials.path());

    // An unset and an empty setting both fail, as do one that differs only in letter case and one
    // with an extra character at the end: the whole text has to match.
    const struct {
        const char* setting;
        bool opens;
    } cases[] = {{nullptr, false},
                 {"", false},
                 {"kx7-river-42", false},
                 {"Kx7-river-42", true},
                 {"Kx7-river-42x", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting != nullptr ? c.setting : "(unset)");
        // Without this the case after the right password could go on with the connection that it
        // opened.
        CSharedDatasetPtrs::deleteAllSharedDatasetPtrs();
        setPasswordSetting(c.setting);
        boxes.clear();
        CString tag;
        EXPECT_EQ(GetMaterialTag(101, tag), c.opens);
        EXPECT_STREQ(tag, c.opens ? "Water" : "");
        if (!c.opens) {
            EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Not a valid password.",
                                                               "Can't open the Material table!"}));
        } else {
            EXPECT_TRUE(boxes.texts().empty());
        }
        for (const std::string& text : boxes.texts()) {
            // Searches for a piece that the password and the wrong settings have in common, so
            // that neither the expected nor the given text may appear in a box.
            EXPECT_EQ(text.find("river"), std::string::npos);
        }
    }
    // Neither the refused attempts nor the one that opened changed the file.
    EXPECT_EQ(zrtest::MaterialsFixture::contents(materials.path()), before);
}

// Equipment tags and state names come from the model store.
class EquipmentTags : public ::testing::Test {
  protected:
    void SetUp() override {
        // A doubled quote inside an SQL string is one quote, so the second tag is stored as Dryer
        // 'B'.
        model.exec(
            "INSERT INTO equipment (equipment_id, tag) VALUES (7, 'R-101'), (8, 'Dryer ''B''');"
            "INSERT INTO equipment_states (state_id, name) VALUES (3, 'Cleaning');");
    }
    // TearDown runs before the members are destroyed, so the shared objects go while the model
    // still exists.
    void TearDown() override { CSharedDatasetPtrs::deleteAllSharedDatasetPtrs(); }

    zrtest::ModelFixture model;
};

TEST_F(EquipmentTags, IDsAndTagsGoBothWays) {
    CString tag;
    EXPECT_TRUE(GetEquipmentTag(7, tag));
    EXPECT_STREQ(tag, "R-101");
    EXPECT_TRUE(GetEquipmentTag(8, tag));
    EXPECT_STREQ(tag, "Dryer 'B'");
    // An unknown equipment ID gives false, unlike an unknown material ID, which gives true and an
    // empty tag.
    EXPECT_FALSE(GetEquipmentTag(99, tag));

    const struct {
        const char* tag;
        long id;
    } cases[] = {{"R-101", 7}, {"Dryer 'B'", 8}, {"R-999", -1}, {"' OR '1'='1", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        // Tags with quotes are matched as text: the one with SQL in it finds nothing, while the
        // dryer's own quotes do no harm.
        EXPECT_EQ(GetEquipmentIDFromTag(c.tag), c.id);
    }

    CString name;
    EXPECT_TRUE(GetEquipmentStateName(3, name));
    EXPECT_STREQ(name, "Cleaning");
    EXPECT_FALSE(GetEquipmentStateName(4, name));
}

// Tags fold by Unicode; an exact match wins, then the lowest ID.
TEST_F(EquipmentTags, TagsFoldByUnicode) {
    // Materials take the first row, but here an exact match goes first. The pairs 20 and 21, and
    // 22 and 23, fold alike yet are spelled differently, to show both rules.
    model.exec(
        "INSERT INTO equipment (equipment_id, tag) VALUES (20, 'R\xC3\xBChrwerk'), "
        "(21, 'R\xC3\x9CHRWERK'), (22, 'STRA\xC3\x9F"
        "E'), (23, 'Strasse'), (24, '\xC9T\xC9'), "
        "(25, '\xC4\xB0')");
    // "strasse" equals neither stored spelling, so the lower ID, 22, wins, while "Strasse" is
    // exactly 23. The u with a combining mark is no exact match either and gives 20. Bytes that
    // are not UTF-8 fold only in their ASCII letters.
    const struct {
        const char* tag;
        long id;
    } cases[] = {
        {"r\xC3\xBChrwerk", 20},
        {"R\xC3\x9CHRWERK", 21},
        {"R\xC3\xBChrwerk", 20},
        {"Ru\xCC\x88hrwerk", 20},
        {"strasse", 22},
        {"Strasse", 23},
        {"STRA\xC3\x9F"
         "E",
         22},
        {"\xC9t\xC9", 24},
        {"\xE9t\xE9", -1},
        {"i", -1},
        {"R-101", 7},
        {"r-101", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(GetEquipmentIDFromTag(c.tag), c.id);
    }
    // Another connection's changes show in the next lookup.
    model.exec("UPDATE equipment SET tag = 'R\xC3\x9CHRWERK' WHERE equipment_id = 20");
    // Now 20 and 21 have the very same tag. Both match exactly, so the lower ID decides, where 21
    // alone was exact before.
    EXPECT_EQ(GetEquipmentIDFromTag("R\xC3\x9CHRWERK"), 20);
    model.exec("DELETE FROM equipment WHERE equipment_id = 20");
    // With 20 gone, 21 is the only one left that folds to this tag.
    EXPECT_EQ(GetEquipmentIDFromTag("r\xC3\xBChrwerk"), 21);
}

TEST_F(EquipmentTags, TheSharedObjectsAreMadeOnceAndFreshAfterARelease) {
    CInterfaceEquipmentData* equipment = CSharedDatasetPtrs::getEquipmentDataInterfPtr();
    CInterfaceEqStatesData* states = CSharedDatasetPtrs::getEqStatesDataInterfPtr();
    EXPECT_EQ(CSharedDatasetPtrs::getEquipmentDataInterfPtr(), equipment);
    EXPECT_EQ(CSharedDatasetPtrs::getEqStatesDataInterfPtr(), states);
    CSharedDatasetPtrs first;
    CSharedDatasetPtrs second;
    // Assigning one to the other gives back the left operand. Both objects live to the end of the
    // test and release the shared objects once more when they go, before TearDown does so again.
    EXPECT_EQ(&(first = second), &first);
    CString tag;
    EXPECT_TRUE(GetEquipmentTag(7, tag));
    // The two pointers taken at the top are not to be used after this; the lookup below works
    // because it gets new objects.
    CSharedDatasetPtrs::deleteAllSharedDatasetPtrs();
    EXPECT_TRUE(GetEquipmentTag(7, tag));
    EXPECT_STREQ(tag, "R-101");
}

}  // namespace
