// SPDX-License-Identifier: Apache-2.0
#include "dao/DaoDatabase.h"

#include <gtest/gtest.h>

#include <string>

#include "dao/MaterialsStore.h"
#include "platform/dao/MaterialsFixture.h"
#include "support/FileHeader.h"

namespace {

using zrtest::MaterialsFixture;

// Opens and gives the engine's error number and text; 0 and "" on success.
std::pair<long, std::string> openResult(CDaoDatabase& db, const std::string& path,
                                        const std::string& connect) {
    try {
        db.Open(path.c_str(), FALSE, FALSE, connect.c_str());
    } catch (CDaoException* e) {
        // The code and text are copied into the pair before Delete(), because the exception
        // object, and the error info reached through it, must not be read after that call.
        std::pair<long, std::string> result{e->m_pErrorInfo->m_lErrorCode,
                                            e->m_pErrorInfo->m_strDescription.str()};
        e->Delete();
        return result;
    }
    return {0, ""};
}

TEST(DaoDatabase, OpensAnExistingDatabaseAndCountsEachConnection) {
    MaterialsFixture materials;
    CDaoDatabase db;
    EXPECT_FALSE(db.IsOpen());
    // The counter is static and other tests open databases too, so only the growth from this point
    // is compared, never the absolute number.
    const long before = CDaoDatabase::connectionsOpened();
    // These materials have no password set, so a connect string that carries one is accepted all
    // the same.
    EXPECT_EQ(openResult(db, materials.path(), ";PWD=anything;").first, 0);
    EXPECT_TRUE(db.IsOpen());
    EXPECT_STREQ(db.GetName(), materials.path().c_str());
    // Opening again without a Close() between succeeds and counts as a connection of its own,
    // which gives the two added below.
    EXPECT_EQ(openResult(db, materials.path(), "").first, 0);
    EXPECT_EQ(CDaoDatabase::connectionsOpened(), before + 2);
    db.Close();
    EXPECT_FALSE(db.IsOpen());
    // Closing a database that is already closed must pass without an exception.
    db.Close();
}

TEST(DaoDatabase, FilesThatAreNoDatabaseFailAndStayAsTheyWere) {
    MaterialsFixture folder;
    const std::string missing = folder.folder().file("missing.db");
    const std::string text = folder.writeFile("text.db", "Name,ID\nWater,101\n");
    const struct {
        std::string path;
        long code;
        std::string description;
    } cases[] = {
        {missing, ZRDAO_ERR_FILE_NOT_FOUND, "Could not find file '" + missing + "'."},
        {"", ZRDAO_ERR_FILE_NOT_FOUND, "Could not find file ''."},
        {text, ZRDAO_ERR_UNRECOGNIZED_FORMAT, "Unrecognized database format '" + text + "'."},
    };
    const long before = CDaoDatabase::connectionsOpened();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The contents are taken before the attempt and compared after it, so an open that wrote a
        // header or turned the text file into a database would show.
        const std::string contents = MaterialsFixture::contents(c.path);
        CDaoDatabase db;
        EXPECT_EQ(openResult(db, c.path, ""), std::make_pair(c.code, c.description));
        EXPECT_FALSE(db.IsOpen());
        EXPECT_EQ(MaterialsFixture::contents(c.path), contents);
    }
    // SQLite creates a missing file by default when it opens one, so the failed open must also
    // leave no new file at that path.
    EXPECT_FALSE(std::ifstream(missing).good());
    // Opens that failed do not count as connections.
    EXPECT_EQ(CDaoDatabase::connectionsOpened(), before);
}

// A model store, or another program's SQLite file, is refused as what it
// is; a database made before materials databases carried their number opens.
// The cases change one file in turn: a connection kept from an open that
// worked reads the number again once another connection changed it.
TEST(DaoDatabase, OpensAFileByItsApplicationIdOnlyAsAMaterialsDatabase) {
    MaterialsFixture materials;
    const std::string path = materials.path();
    EXPECT_EQ(zrtest::applicationTagOf(path), "ZRMD");
    const struct {
        const char* sql;
        long code;
        std::string description;
    } cases[] = {
        {"PRAGMA application_id = 0", 0, ""},
        {"PRAGMA application_id = 1515343187", ZRDAO_ERR_UNRECOGNIZED_FORMAT,
         "'" + path + "' is a model store, not a materials database."},
        {"PRAGMA application_id = 1515343172", 0, ""},
        {"PRAGMA application_id = 7", ZRDAO_ERR_UNRECOGNIZED_FORMAT,
         "'" + path +
             "' is an SQLite database of another application (application_id 0x00000007), not a "
             "materials database."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        materials.exec(c.sql);
        // Each id is tried through both ways of opening, since both must give the same code and
        // text. The id is written once per case, so the second way meets the file just as the
        // first left it.
        for (const bool forQuery : {false, true}) {
            CDaoDatabase db;
            std::pair<long, std::string> result{0, ""};
            try {
                forQuery ? db.OpenForQuery(path.c_str()) : db.Open(path.c_str());
            } catch (CDaoException* e) {
                result = {e->m_pErrorInfo->m_lErrorCode, e->m_pErrorInfo->m_strDescription.str()};
                e->Delete();
            }
            EXPECT_EQ(result, std::make_pair(c.code, c.description));
            EXPECT_EQ(db.IsOpen(), c.code == 0);
        }
    }
}

// One verifier for the suite: each costs a slow hash.
class PasswordedDatabase : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_materials = new MaterialsFixture();
        std::string error;
        // The password itself holds a semicolon and "PWD=", so a connect string that is cut at its
        // first semicolon would yield only "s3cret" and be refused.
        ASSERT_TRUE(zrdao::setMaterialsPassword(s_materials->path(), "s3cret;PWD=x", &error))
            << error;
    }
    static void TearDownTestSuite() {
        delete s_materials;
        s_materials = nullptr;
    }
    // Shared by the tests of the suite, which must leave its password as it is. A test that sets a
    // password or edits the verifier makes a MaterialsFixture of its own.
    static MaterialsFixture* s_materials;
};

MaterialsFixture* PasswordedDatabase::s_materials = nullptr;

TEST_F(PasswordedDatabase, OpensOnlyWithItsPassword) {
    const std::string path = s_materials->path();
    // The key matches in either case and the outer semicolons may be left out, but the password is
    // compared exactly. After the first "PWD=" the rest is the password, less one closing
    // semicolon: ";PWD=s3cret;PWD=x;" gives "s3cret;PWD=x", while ";PWD=s3cret;" gives "s3cret"
    // and fails.
    const struct {
        std::string connect;
        bool opens;
    } cases[] = {
        {";DATABASE=" + path + ";PWD=s3cret;PWD=x;", true},
        {";PWD=s3cret;PWD=x;", true},
        {"PWD=s3cret;PWD=x", true},
        {";pwd=s3cret;PWD=x;", true},
        {"", false},
        {";PWD=;", false},
        {";PWD=S3CRET;PWD=x;", false},
        {";PWD=s3cret;", false},
        {";DATABASE=" + path + ";PWD=wrong;", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.connect);
        CDaoDatabase db;
        const auto result = openResult(db, path, c.connect);
        if (c.opens) {
            EXPECT_EQ(result.first, 0) << result.second;
        } else {
            // A missing, an empty and a wrong password all give the same code and text.
            EXPECT_EQ(result, std::make_pair(long{ZRDAO_ERR_INVALID_PASSWORD},
                                             std::string("Not a valid password.")));
        }
        EXPECT_EQ(db.IsOpen(), c.opens);
    }
}

TEST_F(PasswordedDatabase, ANewVerifierRevokesTheOldPasswordEvenWhenItWasJustAccepted) {
    MaterialsFixture materials;
    std::string error;
    ASSERT_TRUE(zrdao::setMaterialsPassword(materials.path(), "first", &error)) << error;
    CDaoDatabase db;
    // This accepted open comes first on purpose: if an accepted password is remembered, that
    // memory must not outlive the verifier it was checked against.
    EXPECT_EQ(openResult(db, materials.path(), ";PWD=first;").first, 0);
    db.Close();
    // Once a password is set, the call that replaces it is given the old one as well, after the
    // new one.
    ASSERT_TRUE(zrdao::setMaterialsPassword(materials.path(), "second", "first", &error)) << error;
    EXPECT_EQ(openResult(db, materials.path(), ";PWD=first;").first, ZRDAO_ERR_INVALID_PASSWORD);
    EXPECT_EQ(openResult(db, materials.path(), ";PWD=second;").first, 0);
}

// A wrong password refused by an open for a query leaves no read held.
TEST_F(PasswordedDatabase, AnOpenForAQueryRefusedForItsPasswordHoldsNoRead) {
    const std::string path = s_materials->path();
    CDaoDatabase db;
    // An open with the right password goes first, so the refused one below runs after a connection
    // to the same file has already worked.
    ASSERT_EQ(openResult(db, path, ";PWD=s3cret;PWD=x;").first, 0);
    db.Close();
    try {
        db.OpenForQuery(path.c_str(), FALSE, FALSE, ";PWD=wrong;");
        // Reached only if the open did not throw; without it the test would pass silently on a
        // wrong password.
        ADD_FAILURE() << "opened with a wrong password";
    } catch (CDaoException* e) {
        EXPECT_EQ(e->m_pErrorInfo->m_strDescription.str(), "Not a valid password.");
        e->Delete();
    }
    EXPECT_FALSE(db.IsOpen());
    // A read transaction left behind by the refused open would keep another connection from
    // locking the file.
    EXPECT_TRUE(MaterialsFixture::lockableAtOnce(path));
}

TEST_F(PasswordedDatabase, AVerifierAskingForTooMuchWorkIsRefusedWithoutHashing) {
    MaterialsFixture materials;
    std::string error;
    ASSERT_TRUE(zrdao::setMaterialsPassword(materials.path(), "pw", &error)) << error;
    const std::string refusal = "The password verifier of '" + materials.path() +
                                "' is damaged or asks for more work than allowed (at most 256 MiB "
                                "and 4 passes).";
    // The same salt and hash end nearly all the verifiers, so what decides a case is the algorithm
    // and the numbers in front of them.
    const std::string hash = "$c2FsdHNhbHRzYWx0c2FsdA$aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGhhc2g";
    // Argon2 counts m in KiB, so 256 MiB is 262144 and the case with 262145 is one past it, as t=5
    // is one past 4 passes. The others have numbers that are negative or too long for 64 bits,
    // parameters in another order, another algorithm, or no verifier form at all. Each must end in
    // the same refusal.
    const struct {
        std::string verifier;
        long code;
        std::string description;
    } cases[] = {
        {"$argon2id$v=19$m=4194304,t=2,p=1" + hash, ZRDAO_ERR_UNRECOGNIZED_FORMAT, refusal},
        {"$argon2id$v=19$m=262145,t=2,p=1" + hash, ZRDAO_ERR_UNRECOGNIZED_FORMAT, refusal},
        {"$argon2id$v=19$m=65536,t=4294967295,p=1" + hash, ZRDAO_ERR_UNRECOGNIZED_FORMAT, refusal},
        {"$argon2id$v=19$m=65536,t=5,p=1" + hash, ZRDAO_ERR_UNRECOGNIZED_FORMAT, refusal},
        {"$argon2i$v=19$m=65536,t=2,p=8" + hash, ZRDAO_ERR_UNRECOGNIZED_FORMAT, refusal},
        {"$argon2id$v=19$m=99999999999999999999999,t=2,p=1" + hash, ZRDAO_ERR_UNRECOGNIZED_FORMAT,
         refusal},
        {"$argon2id$v=19$m=-1,t=2,p=1" + hash, ZRDAO_ERR_UNRECOGNIZED_FORMAT, refusal},
        {"$argon2id$v=19$t=2,m=65536,p=1" + hash, ZRDAO_ERR_UNRECOGNIZED_FORMAT, refusal},
        {"$scrypt$ln=30,r=8,p=1" + hash, ZRDAO_ERR_UNRECOGNIZED_FORMAT, refusal},
        {"pw", ZRDAO_ERR_UNRECOGNIZED_FORMAT, refusal},
        // Within the limits: checked, and this password is not the one.
        {"$argon2id$v=19$m=8,t=1,p=1" + hash, ZRDAO_ERR_INVALID_PASSWORD, "Not a valid password."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.verifier);
        materials.exec("UPDATE PasswordVerifier SET Verifier = '" + c.verifier + "'");
        CDaoDatabase db;
        // The password is "pw" in each case, the one that was right before the UPDATE, so a
        // refusal comes from the verifier now stored and not from a mistyped password.
        EXPECT_EQ(openResult(db, materials.path(), ";PWD=pw;"),
                  std::make_pair(c.code, c.description));
        EXPECT_FALSE(db.IsOpen());
    }
}

TEST(DaoDatabase, OpensAnInMemoryDatabaseByTheNameItWasGiven) {
    std::string path;
    std::string error;
    // The call writes the name to open into path; the test uses that text as it is and does not
    // build it.
    ASSERT_TRUE(zrdao::useInMemoryMaterials("", path, &error)) << error;
    CDaoDatabase db;
    EXPECT_EQ(openResult(db, path, "").first, 0);
    // The same text as a plain path names a file, which does not exist.
    MaterialsFixture folder;
    // SQLite could take this text as a URI and make an empty in-memory database for it, so a name
    // that was not given out must fail like any missing file.
    EXPECT_EQ(openResult(db, "file:/zrdao-materials-999?vfs=memdb", "").first,
              ZRDAO_ERR_FILE_NOT_FOUND);
}

}  // namespace
