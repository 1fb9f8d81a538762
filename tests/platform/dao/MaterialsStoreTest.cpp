// SPDX-License-Identifier: Apache-2.0
#include "dao/MaterialsStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dao/DaoRecordset.h"
#include "platform/dao/MaterialsFixture.h"
#include "support/FileHeader.h"

namespace {

using zrtest::MaterialsFixture;

// The rows of a query as "a|b|c" lines, NULL as "null".
std::vector<std::string> query(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    std::vector<std::string> out;
    // A path that starts with "file:" is a SQLite URI and is only understood as one with the extra
    // flag; any other path is taken literally.
    const int flags = SQLITE_OPEN_READONLY | (path.rfind("file:", 0) == 0 ? SQLITE_OPEN_URI : 0);
    // A failed open gives an empty list, which then differs from the rows the caller expects.
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW) {
                std::string row;
                for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                    // SQLite turns numbers into text here and gives a null pointer for NULL. The
                    // text only lasts until the next step, so it is copied into the row at once.
                    const unsigned char* text = sqlite3_column_text(statement, i);
                    row +=
                        (i == 0 ? "" : "|") +
                        std::string(text != nullptr ? reinterpret_cast<const char*>(text) : "null");
                }
                out.push_back(row);
            }
        } else {
            ADD_FAILURE() << sqlite3_errmsg(db);
        }
        // The statement has to go before the connection, as sqlite3_close refuses while one is
        // left. Finalizing a null statement does nothing, which covers a failed prepare.
        sqlite3_finalize(statement);
    }
    // SQLite usually hands out a connection even when opening fails, so the close stands outside
    // the if.
    sqlite3_close(db);
    return out;
}

TEST(MaterialsStore, CreatesTheLayoutAndNeverOverwrites) {
    MaterialsFixture materials;
    // "QryMaterialCommonSet" is expected between the names in lower case, so the Name column sorts
    // without regard to case; a bytewise order would put the capital Q first.
    EXPECT_EQ(
        query(materials.path(), "SELECT Name FROM StoredQueries ORDER BY Name"),
        (std::vector<std::string>{"qryMaterialCommonInorganic", "qryMaterialCommonPureComponent",
                                  "QryMaterialCommonSet", "qryMaterialCommonSolid"}));
    EXPECT_EQ(query(materials.path(), "SELECT count(*) FROM pragma_table_info('Materials')"),
              (std::vector<std::string>{"21"}));
    struct stat info {};
    ASSERT_EQ(::stat(materials.path().c_str(), &info), 0);
    // The mask keeps the permission bits of group and others: mode 0600 gives 0, while 0644 would
    // give 044 and fail.
    EXPECT_EQ(info.st_mode & 0077, 0u);

    // With a row added, the file differs from a newly made one, so an overwrite would show in its
    // bytes.
    materials.addMaterial("Water", "101");
    const std::string before = MaterialsFixture::contents(materials.path());
    std::string error;
    EXPECT_FALSE(zrdao::createEmptyMaterialsDatabase(materials.path(), &error));
    EXPECT_NE(error.find("exists"), std::string::npos) << error;
    EXPECT_EQ(MaterialsFixture::contents(materials.path()), before);
    EXPECT_FALSE(
        zrdao::createEmptyMaterialsDatabase(materials.folder().file("no/such/dir.db"), &error));
    EXPECT_FALSE(zrdao::createEmptyMaterialsDatabase("", &error));
}

TEST(MaterialsStore, ImportsACsvFileWithQuotesNullsAndAnyColumnOrder) {
    MaterialsFixture materials;
    // The text mixes what an import has to take: a byte order mark, a bracketed and a lower-case
    // column name, both kinds of line end, a blank line to skip, doubled quotes and a line break
    // inside quotes.
    const std::string csv =
        materials.writeFile("materials.csv",
                            "\xEF\xBB\xBF[MaterialName],materialid,Cost,Comments,DataSource\r\n"
                            "Water,101,0.002,\"Clean, cold\",Fenmarch Pure Components\r\n"
                            "\"Sodium \"\"Table\"\" Salt\",103,,\"\",Fenmarch Inorganics\r\n"
                            "\r\n"
                            ",104, 1e2 ,\"two\nlines\",Fenmarch Solids\n"
                            "O'Brien,,-3.5,x'); DROP TABLE Materials; --,\n");
    std::string error;
    ASSERT_TRUE(zrdao::importMaterialsCsv(materials.path(), csv, &error)) << error;
    // quote() shows the comments as SQL literals, which tells an empty text from NULL. In the row
    // with ID 103 the unquoted empty cost becomes NULL and the quoted empty comment stays ''. The
    // spaces around 1e2 are dropped, giving 100.0, and the rowid order is the order of import.
    EXPECT_EQ(query(materials.path(),
                    "SELECT MaterialName, MaterialID, Cost, quote(Comments), DataSource FROM "
                    "Materials ORDER BY rowid"),
              (std::vector<std::string>{
                  "Water|101|0.002|'Clean, cold'|Fenmarch Pure Components",
                  "Sodium \"Table\" Salt|103|null|''|Fenmarch Inorganics",
                  "null|104|100.0|'two\nlines'|Fenmarch Solids",
                  "O'Brien|null|-3.5|'x''); DROP TABLE Materials; --'|null",
              }));
}

TEST(MaterialsStore, ABadCsvFileImportsNothing) {
    const struct {
        const char* name;
        std::string csv;
        const char* reason;
    } cases[] = {
        {"unknown column", "MaterialName,Colour\nWater,blue\n", "'Colour' is not a column"},
        {"column twice", "MaterialName,materialname\nWater,Water\n", "named twice"},
        {"short row", "MaterialName,MaterialID\nEthanol,102\nWater\n", "line 3: has 1 fields"},
        {"bad number", "MaterialName,Cost\nEthanol,1\nWater,cheap\n", "line 3: Cost 'cheap'"},
        {"not finite", "MaterialName,Cost\nWater,inf\n", "is not a number"},
        {"fraction for an ID", "MaterialName,MaterialID\nWater,1.5\n", "not a whole number"},
        {"ID out of range", "MaterialName,MaterialID\nWater,4294967296\n", "not a whole number"},
        {"same ID twice", "MaterialName,MaterialID\nEthanol,200\nWater,200\n",
         "line 3: UNIQUE constraint failed"},
        {"ID already stored", "MaterialName,MaterialID\nWater,101\n", "UNIQUE constraint failed"},
        {"open quote", "MaterialName\n\"Water\n", "line 2: a quoted field is not closed"},
        {"text after quote", "MaterialName\n\"Water\"x\n", "text follows a closing quote"},
        {"empty file", "", "no header line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new database in which ID 101 is already taken, as the "ID already
        // stored" case needs.
        MaterialsFixture materials;
        materials.addMaterial("Salt", "101");
        const std::string before = MaterialsFixture::contents(materials.path());
        const std::string csv = materials.writeFile("bad.csv", c.csv);
        std::string error;
        EXPECT_FALSE(zrdao::importMaterialsCsv(materials.path(), csv, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // Several cases have a good Ethanol row before the bad one, so unchanged bytes show that
        // the rows before a fault are not kept.
        EXPECT_EQ(MaterialsFixture::contents(materials.path()), before);
    }
}

TEST(MaterialsStore, ImportNeedsAMaterialsDatabaseAndAReadableFile) {
    MaterialsFixture materials;
    const std::string csv = materials.writeFile("ok.csv", "MaterialName\nWater\n");
    const std::string other = materials.folder().file("other.db");
    MaterialsFixture::execOn(materials.path(), "SELECT 1");
    {
        sqlite3* db = nullptr;
        // sqlite3_open creates the file, which execOn would not do. The result is a valid database
        // that merely lacks the Materials table.
        sqlite3_open(other.c_str(), &db);
        sqlite3_exec(db, "CREATE TABLE Things (x)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    const struct {
        std::string db;
        std::string csv;
        const char* reason;
    } cases[] = {
        {materials.folder().file("missing.db"), csv, "no database"},
        {other, csv, "no Materials table"},
        {materials.path(), materials.folder().file("missing.csv"), "cannot read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        std::string error;
        EXPECT_FALSE(zrdao::importMaterialsCsv(c.db, c.csv, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // SQLite creates a missing file unless told otherwise, so the refused import must not have
    // left one.
    EXPECT_FALSE(std::ifstream(materials.folder().file("missing.db")).good());
}

TEST(MaterialsStore, StoresAVerifierAndNeverThePassword) {
    MaterialsFixture materials;
    std::string error;
    EXPECT_FALSE(zrdao::setMaterialsPassword(materials.path(), "", &error));
    EXPECT_FALSE(zrdao::setMaterialsPassword(materials.folder().file("none.db"), "pw", &error));
    ASSERT_TRUE(zrdao::setMaterialsPassword(materials.path(), "Tulip-Harbour-9", &error)) << error;
    const std::vector<std::string> verifier =
        query(materials.path(), "SELECT Verifier FROM PasswordVerifier");
    ASSERT_EQ(verifier.size(), 1u);
    // The stored text begins with the mark of an encoded Argon2id hash.
    EXPECT_EQ(verifier[0].rfind("$argon2id$", 0), 0u) << verifier[0];
    // The raw bytes are searched and not just the table, so a trace of the password elsewhere in
    // the file would be found too.
    EXPECT_EQ(MaterialsFixture::contents(materials.path()).find("Tulip"), std::string::npos);
}

// Once a database has a password, neither an import nor a new password
// lands without the current one, checked in the write's own transaction;
// no refusal shows a password.
TEST(MaterialsStore, APasswordedDatabaseIsChangedOnlyWithItsCurrentPassword) {
    MaterialsFixture materials;
    const std::string csv = materials.writeFile("more.csv", "MaterialName,MaterialID\nSteam,7\n");
    std::string error;
    ASSERT_TRUE(zrdao::setMaterialsPassword(materials.path(), "Quay-Lantern-3", "ignored", &error))
        << "the first password needs no other: " << error;
    const std::vector<std::string> verifier =
        query(materials.path(), "SELECT Verifier FROM PasswordVerifier");
    const struct {
        const char* current;
        const char* reason;
    } refusals[] = {
        {"", "the database has a password, and its current password was not given"},
        {"Quay-Lantern-4", "the current password given is not the database's password"},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.current);
        error.clear();
        EXPECT_FALSE(
            zrdao::setMaterialsPassword(materials.path(), "Taken-Over-1", refusal.current, &error));
        EXPECT_EQ(error, refusal.reason);
        error.clear();
        EXPECT_FALSE(zrdao::importMaterialsCsv(materials.path(), csv, refusal.current, &error));
        EXPECT_EQ(error, refusal.reason);
        EXPECT_EQ(query(materials.path(), "SELECT Verifier FROM PasswordVerifier"), verifier);
        EXPECT_EQ(query(materials.path(), "SELECT count(*) FROM Materials"),
                  (std::vector<std::string>{"0"}));
    }
    EXPECT_FALSE(zrdao::setMaterialsPassword(materials.path(), "Taken-Over-1", &error));
    EXPECT_FALSE(zrdao::importMaterialsCsv(materials.path(), csv, &error));

    ASSERT_TRUE(zrdao::importMaterialsCsv(materials.path(), csv, "Quay-Lantern-3", &error))
        << error;
    EXPECT_EQ(query(materials.path(), "SELECT MaterialName FROM Materials"),
              (std::vector<std::string>{"Steam"}));
    ASSERT_TRUE(
        zrdao::setMaterialsPassword(materials.path(), "Quay-Lantern-5", "Quay-Lantern-3", &error))
        << error;
    EXPECT_FALSE(zrdao::importMaterialsCsv(materials.path(), csv, "Quay-Lantern-3", &error))
        << "the old password stopped working";
    const std::string other = materials.writeFile("other.csv", "MaterialName,MaterialID\nIce,8\n");
    EXPECT_TRUE(zrdao::importMaterialsCsv(materials.path(), other, "Quay-Lantern-5", &error))
        << error;
}

// A new database, in a file or in memory, carries the materials database's
// application id, where `file` reads it; one made before databases carried
// it is still changed and keeps none.
TEST(MaterialsStore, ADatabaseCarriesItsApplicationIdAndOneMadeWithoutIsStillChanged) {
    MaterialsFixture materials;
    EXPECT_EQ(zrtest::applicationTagOf(materials.path()), "ZRMD");
    std::string memory;
    std::string error;
    ASSERT_TRUE(zrdao::useInMemoryMaterials("", memory, &error)) << error;
    EXPECT_EQ(query(memory, "PRAGMA application_id"), (std::vector<std::string>{"1515343172"}));

    materials.exec("PRAGMA application_id = 0");
    const std::string csv = materials.writeFile("one.csv", "MaterialName,MaterialID\nSteam,7\n");
    EXPECT_TRUE(zrdao::importMaterialsCsv(materials.path(), csv, &error)) << error;
    EXPECT_TRUE(zrdao::setMaterialsPassword(materials.path(), "Quay-Lantern-3", &error)) << error;
    EXPECT_EQ(zrtest::applicationTagOf(materials.path()), std::string(4, '\0'));
}

// A model store, or another program's SQLite file, takes no import and no
// password, and the refusal names what it is.
TEST(MaterialsStore, ChangesRefuseAFileOfAnotherApplication) {
    const struct {
        const char* sql;
        const char* reason;
    } cases[] = {
        {"PRAGMA application_id = 1515343187",  // "ZRMS"
         "the file is a model store, not a materials database"},
        {"PRAGMA application_id = 1179603792",  // "FOSP"
         "the file is an SQLite database of another application (application_id 0x464F5350), "
         "not a materials database"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        MaterialsFixture materials;
        materials.exec(c.sql);
        const std::string csv = materials.writeFile("one.csv", "MaterialName\nSteam\n");
        const std::string before = MaterialsFixture::contents(materials.path());
        std::string error;
        EXPECT_FALSE(zrdao::importMaterialsCsv(materials.path(), csv, &error));
        EXPECT_EQ(error, c.reason);
        error.clear();
        EXPECT_FALSE(zrdao::setMaterialsPassword(materials.path(), "Quay-Lantern-3", &error));
        EXPECT_EQ(error, c.reason);
        EXPECT_EQ(MaterialsFixture::contents(materials.path()), before);
    }
}

// A verifier beyond the limits is refused before any hashing, as an open
// refuses it.
TEST(MaterialsStore, AChangeRefusesAVerifierBeyondTheLimits) {
    MaterialsFixture materials;
    std::string error;
    ASSERT_TRUE(zrdao::setMaterialsPassword(materials.path(), "pw", &error)) << error;
    materials.exec(
        "UPDATE PasswordVerifier SET Verifier = '$argon2id$v=19$m=4194304,t=2,p=1$c2FsdA$aGFzaA'");
    const std::string refusal = "The password verifier of '" + materials.path() +
                                "' is damaged or asks for more work than allowed (at most 256 MiB "
                                "and 4 passes).";
    EXPECT_FALSE(zrdao::setMaterialsPassword(materials.path(), "new", "pw", &error));
    EXPECT_EQ(error, refusal);
    const std::string csv = materials.writeFile("one.csv", "MaterialName\nSteam\n");
    EXPECT_FALSE(zrdao::importMaterialsCsv(materials.path(), csv, "pw", &error));
    EXPECT_EQ(error, refusal);
}

// What an import writes stays within what the lookups read back: a value
// past the limit is refused, naming the limit, and nothing is written.
TEST(MaterialsStore, AnImportRefusesAValueLongerThanTheLimit) {
    MaterialsFixture materials;
    const struct {
        std::string comments;
        std::string error;
    } cases[] = {
        {std::string(1048577, 'c'),
         "line 3: Comments: a value would be longer than 1048576 bytes, the most a materials "
         "database holds"},
        {std::string(1048576, 'c'),
         "line 3: a value would be longer than 1048576 bytes, the most a materials database "
         "holds"},  // the value fits, the row with it does not
        {std::string(1000000, 'c'), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comments.size());
        materials.exec("DELETE FROM Materials");
        const std::string csv = materials.writeFile(
            "long.csv",
            "MaterialName,MaterialID,Comments\nSteam,7,short\nIce,8," + c.comments + "\n");
        std::string error;
        EXPECT_EQ(zrdao::importMaterialsCsv(materials.path(), csv, &error), c.error.empty());
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(query(materials.path(), "SELECT count(*) FROM Materials"),
                  (std::vector<std::string>{c.error.empty() ? "2" : "0"}));
    }
}

std::string sampleScript() {
    // The path of the sample script comes from a macro that the build has to define. A file that
    // cannot be read gives an empty text.
    std::ifstream in(ZR_SAMPLE_MATERIALS);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(MaterialsStore, InMemoryDatabasesAreSeparateAndLeaveNoFile) {
    std::string first;
    std::string second;
    std::string error;
    ASSERT_TRUE(zrdao::useInMemoryMaterials(sampleScript(), first, &error)) << error;
    ASSERT_TRUE(zrdao::useInMemoryMaterials(
        "INSERT INTO Materials (MaterialName, MaterialID) VALUES ('Argon', 1)", second, &error))
        << error;
    EXPECT_NE(first, second);
    // Argon alone is listed, so no row of the sample loaded into the first database reaches the
    // second.
    EXPECT_EQ(query(second, "SELECT MaterialName FROM Materials"),
              (std::vector<std::string>{"Argon"}));
    EXPECT_FALSE(std::ifstream(first).good());
    // The path is only written on success; after a failed script the caller's string keeps its old
    // value.
    std::string unused = "untouched";
    EXPECT_FALSE(zrdao::useInMemoryMaterials("INSERT INTO Nowhere VALUES (1)", unused, &error));
    EXPECT_EQ(unused, "untouched");
    EXPECT_NE(error.find("no such table"), std::string::npos);
}

TEST(MaterialsStore, TheSampleHasEveryDataSourceAndTheMaterialsVariablesNeed) {
    std::string path;
    std::string error;
    ASSERT_TRUE(zrdao::useInMemoryMaterials(sampleScript(), path, &error)) << error;
    // These three IDs must keep their names, as must the one row without a name and the one
    // without an ID checked further down.
    EXPECT_EQ(query(path,
                    "SELECT MaterialID, MaterialName FROM Materials WHERE MaterialID IN (101, "
                    "102, 103) ORDER BY MaterialID"),
              (std::vector<std::string>{"101|Water", "102|Ethanol", "103|Sodium Chloride"}));
    EXPECT_EQ(query(path, "SELECT DISTINCT DataSource FROM Materials ORDER BY 1"),
              (std::vector<std::string>{"Fenmarch Inorganics", "Fenmarch Pure Components",
                                        "Fenmarch Solids"}));
    EXPECT_EQ(query(path, "SELECT count(*) FROM Materials WHERE MaterialName IS NULL"),
              (std::vector<std::string>{"1"}));
    EXPECT_EQ(query(path, "SELECT MaterialName FROM Materials WHERE MaterialID IS NULL"),
              (std::vector<std::string>{"Nitrogen"}));
}

}  // namespace
