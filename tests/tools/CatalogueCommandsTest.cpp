// SPDX-License-Identifier: Apache-2.0
// End-to-end tests of material, equipment, equipment-state and the materials
// database commands.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>

#include "ToolRunner.h"
#include "ToolTestSupport.h"
#include "dao/MaterialsSchema.h"
#include "platform/dao/MaterialsFixture.h"
#include "support/ModelFixture.h"
#include "support/TempDir.h"

namespace {

using zrtest::expectUsageError;
using zrtest::runTool;
using zrtest::ToolRun;

// One row of a lookup table. The status and standard output must match exactly, while err need
// only occur somewhere in standard error.
struct Lookup {
    std::vector<std::string> args;
    int status;
    std::string out;
    // An empty string is found at position 0 of whatever text there is, so a row with "" here
    // passes even if the tool printed to standard error.
    std::string err;
};

// Runs each row as its own process, with common appended after the row's own words, so a table
// holds just what differs between its rows. The checks are EXPECT, not ASSERT, so one failing row
// does not hide the rows after it.
void expectLookups(const std::vector<Lookup>& lookups, const std::vector<std::string>& common,
                   const zrtest::ToolEnvironment& environment = {}) {
    for (const Lookup& lookup : lookups) {
        // Names the row in a failure message, since the checks below sit on the same lines for
        // each row.
        SCOPED_TRACE(testing::PrintToString(lookup.args));
        std::vector<std::string> args = lookup.args;
        args.insert(args.end(), common.begin(), common.end());
        const ToolRun run = runTool(args, "", environment);
        EXPECT_EQ(run.status, lookup.status) << run.err;
        EXPECT_EQ(run.out, lookup.out);
        EXPECT_NE(run.err.find(lookup.err), std::string::npos) << run.err;
    }
}

// A materials database made and filled by the tool itself.
class MaterialsCommands : public testing::Test {
  protected:
    // Builds the database through init and import, so each test of this fixture also depends on
    // those two commands. The checks here must be EXPECT: a fatal ASSERT expands to a return with
    // a value, which a constructor does not allow.
    MaterialsCommands() : m_database(m_folder.file("materials.db")) {
        const std::string csv = m_folder.file("materials.csv");
        // Rows 3 and 4 are the edge cases. Row 3 has an ID but no name, and row 4 repeats the name
        // of row 2 in another case, so a tag lookup has two candidates.
        zrtest::writeFile(csv,
                          "MaterialID,MaterialName,Class\n"
                          "1,Water,Solvent\n"
                          "2,Ethanol,Solvent\n"
                          "3,,Unnamed\n"
                          "4,ethanol,Duplicate name\n");
        EXPECT_EQ(runTool({"materials", "init", m_database}).status, 0);
        const ToolRun import = runTool({"materials", "import", m_database, csv});
        EXPECT_EQ(import.status, 0) << import.err;
    }

    // Must stay declared before m_database: members are initialised in order of declaration, and
    // the path of m_database is asked of this folder.
    zrtest::TempDir m_folder;
    std::string m_database;
};

TEST_F(MaterialsCommands, LookUpTagsAndIDs) {
    // The tag WATER finds "Water", so case does not count. The tag "ethanol" answers 2, although
    // row 4 is spelled exactly so: the lower ID wins over the closer spelling. ID 3 exists without
    // a name and is answered like ID 9, which does not exist. An ID of -1 is a number that finds
    // nothing, hence status 1 and not a usage error.
    expectLookups(
        {
            {{"material", "2"}, 0, "Ethanol\n", ""},
            {{"material", "--tag", "WATER"}, 0, "1\n", ""},
            {{"material", "--tag", "ethanol"}, 0, "2\n", ""},
            {{"material", "3"}, 1, "", "no material with ID 3 in "},
            {{"material", "9"}, 1, "", "no material with ID 9 in "},
            {{"material", "--tag", "Steam"}, 1, "", "no material named \"Steam\""},
            {{"material", "-1"}, 1, "", "no material with ID -1"},
        },
        {"--materials", m_database});
    // The environment variable names the database when the option does not.
    expectLookups({{{"material", "1"}, 0, "Water\n", ""}}, {}, {{"ZR_MATERIALS_DB", m_database}});
}

TEST_F(MaterialsCommands, WrongUsageAndUnreadableDatabases) {
    // Giving neither an ID nor --tag, and giving both, end in the same message, because exactly
    // one of them is wanted.
    expectUsageError(runTool({"material", "--materials", m_database}), "either an ID or --tag");
    expectUsageError(runTool({"material", "1", "--tag", "Water", "--materials", m_database}),
                     "either an ID or --tag");
    expectUsageError(runTool({"material", "one", "--materials", m_database}), "ID \"one\"");
    // A second init on the fixture's database is refused, and the message names the file.
    expectUsageError(runTool({"materials", "init", m_database}), m_database);

    const std::string missing = m_folder.file("missing.db");
    const ToolRun run = runTool({"material", "1", "--materials", missing});
    // The library's message boxes become the reason of the tool's one line.
    expectUsageError(run, "zrshared: material: cannot read the materials table of " + missing +
                              ": Could not find file '" + missing + "'.");
    // SQLite creates a missing file when it is opened with default flags, so a lookup has to open
    // it without that. Otherwise a mistyped path would leave an empty database behind.
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// A database that cannot be read is never "no material of that name" (exit
// 1): by ID, by tag or in a batch, the one error line says why.
TEST_F(MaterialsCommands, AnUnreadableDatabaseIsAnErrorNeverANegativeAnswer) {
    // Has a space in it, so the later lookup with this password also shows that the tool takes the
    // whole line and not just its first word.
    const std::string password = "correct horse";
    // ASSERT, because without a password on the database the three password cases below would
    // simply succeed and fail the test for a misleading reason.
    ASSERT_EQ(runTool({"materials", "set-password", m_database}, password + "\n").status, 0);
    const std::string folder = m_folder.path();
    struct Case {
        const char* name;
        std::string database;
        // Null and "" are separate cases that expect one reason: a variable set to nothing counts
        // as no password, not as a wrong one.
        const char* passwordSetting;  // null: unset
        std::string reason;
    };
    // A missing password and a wrong one are told apart; neither is shown.
    const Case cases[] = {
        {"directory", folder, nullptr, "is a directory"},
        {"no password", m_database, nullptr, "it needs a password: set ZR_MATERIALS_DB_PASSWORD"},
        {"empty password", m_database, "", "it needs a password: set ZR_MATERIALS_DB_PASSWORD"},
        {"wrong password", m_database, "wrong",
         "the password given is not the database's password"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zrtest::ToolEnvironment environment;
        // Leaves the variable out of the map for null. Assigning a null char pointer to a
        // std::string would be undefined behaviour.
        if (c.passwordSetting != nullptr) {
            environment["ZR_MATERIALS_DB_PASSWORD"] = c.passwordSetting;
        }
        // The part of the message that both forms share. A single lookup puts "zrshared: material:
        // " before it, and a batch puts "error: ".
        const std::string line =
            "cannot read the materials table of " + c.database + ": " + c.reason;
        for (const std::vector<std::string>& lookup : std::vector<std::vector<std::string>>{
                 {"material", "1"}, {"material", "--tag", "Water"}}) {
            std::vector<std::string> args = lookup;
            args.insert(args.end(), {"--materials", c.database});
            expectUsageError(runTool(args, "", environment), "zrshared: material: " + line);
        }
        // In a batch the error takes the place of the answer: one line on standard output for each
        // question, so lines still pair up with questions, and standard error stays empty. The
        // second question is still tried after the first fails, and the exit status is 2.
        const ToolRun batch = runTool({"ask", "-", "--materials", c.database},
                                      "material.id Water\nmaterial.tag 1\n", environment);
        EXPECT_EQ(batch.out, "error: " + line + "\nerror: " + line + "\n");
        EXPECT_EQ(batch.err, "");
        EXPECT_EQ(batch.status, 2);
    }
    // With the right password the same tag is found, so the failures above came from the settings
    // and the refused attempts left the database usable.
    expectLookups({{{"material", "--tag", "Water"}, 0, "1\n", ""}}, {"--materials", m_database},
                  {{"ZR_MATERIALS_DB_PASSWORD", password}});
}

// A model store and a materials database carry their own application ids:
// each is refused where the other is expected, for reads and for writes,
// named as what it is, and nothing is written to it.
TEST_F(MaterialsCommands, AModelStoreAndAMaterialsDatabaseAreRefusedForEachOther) {
    const std::string model = m_folder.file("model.db");
    ASSERT_EQ(runTool({"init", model}).status, 0);
    const std::string csv = m_folder.file("more.csv");
    zrtest::writeFile(csv, "MaterialName\nSteam\n");
    // Taken after init and before the first refused command. The comparison after the three
    // refusals would prove nothing if the snapshot came later.
    const std::string modelBefore = zrtest::MaterialsFixture::contents(model);
    const std::string notMaterials = "'" + model + "' is a model store, not a materials database.";
    // The read path and the write paths word the refusal differently: here the file is quoted and
    // the sentence ends in a full stop, while import and set-password say "the file is a model
    // store" without naming it again.
    expectUsageError(
        runTool({"material", "1", "--materials", model}),
        "zrshared: material: cannot read the materials table of " + model + ": " + notMaterials);
    expectUsageError(runTool({"materials", "import", model, csv}),
                     "zrshared: materials import: cannot import " + csv + " into " + model +
                         ": the file is a model store, not a materials database");
    expectUsageError(runTool({"materials", "set-password", model}, "Quay-Lantern-3\n"),
                     "zrshared: materials set-password: cannot set the password of " + model +
                         ": the file is a model store, not a materials database");
    EXPECT_EQ(zrtest::MaterialsFixture::contents(model), modelBefore);

    // The opposite direction. Two different commands that read a model must give the same reason,
    // each after its own name.
    const std::string notModel = "cannot read the model store " + m_database +
                                 ": the file is a materials database, not a model store";
    expectUsageError(runTool({"steps", "--model", m_database}), "zrshared: steps: " + notModel);
    expectUsageError(runTool({"rows", "1", "--model", m_database}), "zrshared: rows: " + notModel);
}

// The entry for `file` in docs/file-magic.md names each file the tool makes.
TEST_F(MaterialsCommands, TheDocumentedMagicNamesEachKindOfFile) {
    // The test needs an outside program, so a machine without it skips the test instead of failing
    // it.
    if (::access("/usr/bin/file", X_OK) != 0) {
        GTEST_SKIP() << "file is not installed";
    }
    const std::string model = m_folder.file("model.db");
    ASSERT_EQ(runTool({"init", model}).status, 0);
    const std::string magic =
        std::string(ZR_SOURCE_DIR) + "/docs/examples/file-magic/zrsharedclasses.magic";
    // The last argument of runTool replaces the tool with another program, here file. With -b it
    // prints the description without the path, and -m makes it use the given magic file, so the
    // output can be compared whole.
    const auto kindOf = [&magic](const std::string& path) {
        return runTool({"-b", "-m", magic, path}, "", {}, "", "/usr/bin/file").out;
    };
    EXPECT_EQ(kindOf(model), "ZRSharedClasses model store\n");
    EXPECT_EQ(kindOf(m_database), "ZRSharedClasses materials database\n");
}

TEST_F(MaterialsCommands, AFileThatCannotBeReadSaysPermissionDenied) {
    // Permission bits do not stop root from reading, so the refusals expected below would not
    // happen.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads any file whatever its mode";
    }
    std::filesystem::permissions(m_database, std::filesystem::perms::none);
    expectUsageError(runTool({"material", "--tag", "Water", "--materials", m_database}),
                     "cannot read the materials table of " + m_database + ": permission denied");
    // A model store of its own, since the fixture's database has just been made unreadable and the
    // message for models is a different one.
    zrtest::ModelFixture model;
    std::filesystem::permissions(model.path(), std::filesystem::perms::none);
    expectUsageError(runTool({"steps", "--model", model.path()}),
                     "cannot read the model store " + model.path() + ": permission denied");
}

TEST_F(MaterialsCommands, AFailedImportWritesNothing) {
    const std::string bad = m_folder.file("bad.csv");
    // The good row 7 comes before the unclosed quote of row 8. An import that stored rows as it
    // read them would already have written Steam when it met the error.
    zrtest::writeFile(bad, "MaterialID,MaterialName\n7,Steam\n8,\"unclosed\n");
    const ToolRun run = runTool({"materials", "import", m_database, bad});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("zrshared: materials import: cannot import " + bad), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("nothing was written"), std::string::npos) << run.err;
    // Steam must be absent and Water still there: the failed import neither kept its good row nor
    // disturbed the earlier ones.
    expectLookups({{{"material", "--tag", "Steam"}, 1, "", "no material named"},
                   {{"material", "1"}, 0, "Water\n", ""}},
                  {"--materials", m_database});
    expectUsageError(runTool({"materials", "import", m_database, m_folder.file("none.csv")}),
                     "none.csv");
}

TEST_F(MaterialsCommands, SetPasswordReadsItFromStandardInput) {
    const std::string password = "correct horse";
    // Empty standard input is an error, not an empty password. The lookup after it runs without
    // the variable and succeeds, which shows that no password was set.
    expectUsageError(runTool({"materials", "set-password", m_database}, ""), "no password");
    expectLookups({{{"material", "1"}, 0, "Water\n", ""}}, {"--materials", m_database});

    // The newline ends the password and is not part of it: the last lookup of this test gives the
    // password without one and is accepted.
    const ToolRun set = runTool({"materials", "set-password", m_database}, password + "\n");
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(set.out.find(password), std::string::npos);
    EXPECT_EQ(set.err.find(password), std::string::npos);

    // The same lookup that worked before now exits with 2, so the password took effect.
    const ToolRun without = runTool({"material", "1", "--materials", m_database});
    EXPECT_EQ(without.status, 2);
    EXPECT_EQ(without.err.find(password), std::string::npos);
    expectLookups({{{"material", "1"}, 0, "Water\n", ""}}, {"--materials", m_database},
                  {{"ZR_MATERIALS_DB_PASSWORD", password}});
}

// Once the database has a password, set-password and import need the
// current one from ZR_MATERIALS_DB_PASSWORD; no refusal shows a password.
TEST_F(MaterialsCommands, APasswordedDatabaseIsChangedOnlyWithItsCurrentPassword) {
    // The three differ in their last character alone, so a comparison that stopped short of the
    // end would accept the wrong one.
    const std::string first = "Quay-Lantern-3";
    const std::string second = "Quay-Lantern-5";
    const std::string wrong = "Quay-Lantern-4";
    const std::string csv = m_folder.file("steam.csv");
    zrtest::writeFile(csv, "MaterialID,MaterialName\n7,Steam\n");
    ASSERT_EQ(runTool({"materials", "set-password", m_database}, first + "\n").status, 0);

    const struct {
        const char* name;
        zrtest::ToolEnvironment environment;
        std::string reason;
    } refusals[] = {
        {"no password", {}, "the database has a password, and its current password was not given"},
        {"wrong password",
         {{"ZR_MATERIALS_DB_PASSWORD", wrong}},
         "the current password given is not the database's password"},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        // The new password comes on standard input and the current one from the environment, so
        // the two cannot be mixed up. The import below needs the current one only.
        const ToolRun set =
            runTool({"materials", "set-password", m_database}, second + "\n", refusal.environment);
        // The newline at the end pins where the message stops. Only the refusal of import goes on
        // with "; nothing was written".
        expectUsageError(set, "zrshared: materials set-password: cannot set the password of " +
                                  m_database + ": " + refusal.reason + "\n");
        const ToolRun import =
            runTool({"materials", "import", m_database, csv}, "", refusal.environment);
        expectUsageError(import, "zrshared: materials import: cannot import " + csv + " into " +
                                     m_database + ": " + refusal.reason +
                                     "; nothing was written\n");
        // Searches both error texts for the new password too, which the tool had read from
        // standard input before it refused.
        for (const std::string& password : {first, second, wrong}) {
            EXPECT_EQ((set.err + import.err).find(password), std::string::npos);
        }
    }
    const zrtest::ToolEnvironment withFirst = {{"ZR_MATERIALS_DB_PASSWORD", first}};
    // Status 1, not 2, carries two facts: the first password still opens the database, so no
    // refused change took hold, and Steam was not imported.
    expectLookups({{{"material", "--tag", "Steam"}, 1, "", "no material named"}},
                  {"--materials", m_database}, withFirst);

    EXPECT_EQ(runTool({"materials", "import", m_database, csv}, "", withFirst).status, 0);
    const ToolRun set =
        runTool({"materials", "set-password", m_database}, second + "\n", withFirst);
    EXPECT_EQ(set.status, 0) << set.err;
    // Finding Steam under the second password shows that the rows outlive a change of password.
    // The import after it shows that the first one no longer works.
    expectLookups({{{"material", "7"}, 0, "Steam\n", ""}}, {"--materials", m_database},
                  {{"ZR_MATERIALS_DB_PASSWORD", second}});
    expectUsageError(runTool({"materials", "import", m_database, csv}, "", withFirst),
                     "the current password given is not the database's password");
}

// A stored query made to answer one value of gigabytes fails its lookups
// with the bound on a value's length named, at once.
TEST_F(MaterialsCommands, AStoredQueryMakingAHugeValueFailsNamingTheBound) {
    // Each expression asks for far more than the bound of 1048576 bytes, one as a blob of
    // 999999999 bytes and one as text of 99999999 characters. The quotes are doubled because the
    // expression is spliced into an SQL string literal, where '' stands for one quote.
    for (const char* column : {"randomblob(999999999)", "printf(''%.*c'', 99999999, ''x'')"}) {
        SCOPED_TRACE(column);
        // Puts the expression in place of the Alias column, under the same name, so the query
        // keeps its shape. If the stored text lacked "SELECT Alias," the update would change
        // nothing, and the lookups below would answer and fail the test.
        zrtest::MaterialsFixture::execOn(
            m_database, std::string("UPDATE StoredQueries SET QueryText = replace(QueryText, "
                                    "'SELECT Alias,', 'SELECT ") +
                            column + " AS Alias,') WHERE Name = 'QryMaterialCommonSet'");
        for (const std::vector<std::string>& lookup : std::vector<std::vector<std::string>>{
                 {"material", "1"}, {"material", "--tag", "Water"}}) {
            std::vector<std::string> args = lookup;
            args.insert(args.end(), {"--materials", m_database});
            expectUsageError(runTool(args),
                             "zrshared: material: cannot read the materials table of " +
                                 m_database +
                                 ": The stored query 'QryMaterialCommonSet' was stopped: a value "
                                 "would be longer than 1048576 bytes, the most a materials "
                                 "database holds.\n");
        }
        // The replacement in reverse, which brings back "SELECT Alias,". Without it the second
        // round would find nothing to replace and would test the first expression again.
        zrtest::MaterialsFixture::execOn(
            m_database, std::string("UPDATE StoredQueries SET QueryText = replace(QueryText, "
                                    "'SELECT ") +
                            column + " AS Alias,', 'SELECT Alias,')");
    }
}

// The sample CSV imports whole: its quoted commas, doubled quotes and line
// ends, an empty text beside a missing value, names beyond ASCII. Tags then
// compare by Unicode's case folding.
TEST_F(MaterialsCommands, TheSampleCsvImportsAndTagsFoldByUnicode) {
    const std::string sample = std::string(ZR_SOURCE_DIR) + "/data/sample-materials.csv";
    const ToolRun import = runTool({"materials", "import", m_database, sample});
    ASSERT_EQ(import.status, 0) << import.err;
    const std::string more = m_folder.file("more.csv");
    // The name ends in é, written as its two UTF-8 bytes C3 A9. The first lookup asks for it with
    // É, C3 89, which a comparison that folds only ASCII letters would miss.
    zrtest::writeFile(more, "MaterialID,MaterialName\n401,Wasser\xC3\xA9\n");
    ASSERT_EQ(runTool({"materials", "import", m_database, more}).status, 0);

    // Folding evens out case but not accents: 303 is "Glycérol", and the plain "Glycerol" does not
    // find it. When adding names, note that a \x escape swallows every hex digit after it, so a
    // letter from A to F straight after one needs a split literal.
    expectLookups(
        {
            {{"material", "--tag", "WASSER\xC3\x89"}, 0, "401\n", ""},
            {{"material", "--tag", "\xC3\x96LS\xC3\x84URE"}, 0, "302\n", ""},
            {{"material", "--tag", "WEISS\xC3\x96L"}, 0, "304\n", ""},
            {{"material", "--tag", "citric acid"}, 0, "301\n", ""},
            {{"material", "303"}, 0, "Glyc\xC3\xA9rol\n", ""},
            {{"material", "--tag", "Glycerol"}, 1, "", "no material named \"Glycerol\""},
        },
        {"--materials", m_database});

    // The commands shown here print names only, so the other columns are read with SQLite itself.
    // The read-only flag keeps this check from creating or changing the file.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(m_database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* query = nullptr;
    // One row answers everything: the outer query stands on material 301, and the subqueries fetch
    // the count and the texts of 306 and 302. The column numbers below follow this order, so a new
    // column belongs at the end.
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT (SELECT count(*) FROM Materials WHERE MaterialID > 300), "
                                 "Alias IS NULL, Comments, Description, "
                                 "(SELECT SafetyNote FROM Materials WHERE MaterialID = 306), "
                                 "(SELECT Description FROM Materials WHERE MaterialID = 302) "
                                 "FROM Materials WHERE MaterialID = 301",
                                 -1, &query, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
    // For columns that hold text only: SQLite gives a null pointer for NULL, and std::string
    // cannot be built from that. The copy is needed because SQLite's pointer dies with the
    // statement.
    const auto text = [query](int column) {
        return std::string(reinterpret_cast<const char*>(sqlite3_column_text(query, column)));
    };
    // Counts the rows above ID 300, which takes in 401 from the second file and leaves out the
    // fixture's own 1 to 4.
    EXPECT_EQ(sqlite3_column_int(query, 0), 7);
    EXPECT_EQ(sqlite3_column_int(query, 1), 1);
    // The type tells an empty text from a missing value, which would be SQLITE_NULL. It is asked
    // before the text is fetched, since SQLite leaves the type undefined once a value has been
    // converted.
    EXPECT_EQ(sqlite3_column_type(query, 2), SQLITE_TEXT);
    EXPECT_EQ(text(2), "");
    EXPECT_EQ(text(3), "Citric acid, monohydrate");
    EXPECT_EQ(text(4), "Causes severe skin burns\nand eye damage");
    EXPECT_EQ(text(5), "Oleic acid, technical, \"red oil\"");
    // The statement goes first: sqlite3_close refuses to close a connection that still has an
    // unfinalized statement.
    sqlite3_finalize(query);
    sqlite3_close(db);
}

// The help of materials import names every column a CSV file may have.
TEST(MaterialsImportHelp, NamesEveryColumnAndItsKind) {
    const ToolRun help = runTool({"materials", "import", "--help"});
    EXPECT_EQ(help.status, 0);
    // Walks the schema's own table of columns, so a column added there without a line in the help
    // fails this test.
    for (const zrdao::detail::MaterialsColumn& column : zrdao::detail::kMaterialsColumns) {
        // The space before and the " (" after make the whole name match. Otherwise a name that is
        // part of a longer one would be found inside it.
        EXPECT_NE(help.out.find(std::string(" ") + column.name + " ("), std::string::npos)
            << column.name;
    }
    EXPECT_NE(help.out.find("MaterialID (whole number)"), std::string::npos);
    EXPECT_NE(help.out.find("Cost (number)"), std::string::npos);
    EXPECT_NE(help.out.find("data/sample-materials.csv"), std::string::npos);
}

TEST(BuiltInMaterials, AnswerWithoutAnyFile) {
    // Serves as the tool's working directory and starts empty, so the answers cannot come from a
    // file lying there.
    zrtest::TempDir workDir;
    const ToolRun known = runTool({"material", "101"}, "", {}, workDir.path());
    EXPECT_EQ(known.status, 0) << known.err;
    ASSERT_NE(known.out, "");
    // Drops the newline at the end. Feeding the printed name back as a tag must lead to 101 again,
    // which checks both directions without fixing the name in the test.
    const std::string name = known.out.substr(0, known.out.size() - 1);
    EXPECT_EQ(runTool({"material", "--tag", name}, "", {}, workDir.path()).out, "101\n");

    const ToolRun unknown =
        runTool({"material", "--tag", "no such material at all"}, "", {}, workDir.path());
    EXPECT_EQ(unknown.status, 1) << unknown.err;
    EXPECT_NE(unknown.err.find("in the built-in sample materials"), std::string::npos)
        << unknown.err;
    // Neither the lookup that succeeded nor the one that failed left a file behind in the working
    // directory.
    EXPECT_TRUE(std::filesystem::is_empty(workDir.path()));
}

TEST(EquipmentCommands, LookUpTagsIDsAndStateNames) {
    zrtest::ModelFixture model;
    model.exec(
        "INSERT INTO equipment (equipment_id, tag) VALUES (3, 'R-101'), (4, 'V-200');"
        "INSERT INTO equipment_states (state_id, name) VALUES (1, 'Clean'), (2, 'Dirty');");
    // As with materials, something not found gives status 1 with a reason, for an ID and for a tag
    // alike.
    expectLookups(
        {
            {{"equipment", "3"}, 0, "R-101\n", ""},
            {{"equipment", "--tag", "V-200"}, 0, "4\n", ""},
            {{"equipment", "5"}, 1, "", "no equipment with ID 5 in " + model.path()},
            {{"equipment", "--tag", "X-1"}, 1, "", "no equipment tagged \"X-1\""},
            {{"equipment-state", "2"}, 0, "Dirty\n", ""},
            {{"equipment-state", "7"}, 1, "", "no equipment state with ID 7"},
        },
        {"--model", model.path()});
    expectUsageError(runTool({"equipment", "--model", model.path()}), "either an ID or --tag");
    // Equipment states are looked up by ID alone, so this message asks for an ID and offers no
    // --tag.
    expectUsageError(runTool({"equipment-state", "--model", model.path()}), "ID");
    expectUsageError(runTool({"equipment", "3", "--model", model.folder().file("none.db")}),
                     "cannot read the model store");
}

TEST(EquipmentCommands, AnIDBeyond32BitsIsDamagedContentNeverAnotherNumber) {
    zrtest::ModelFixture model;
    // 9999999999 fits SQLite's 64-bit integers but not 32 bits, whose signed limit is 2147483647.
    // Cut to its low 32 bits it would become 1410065407, which looks like an ordinary ID.
    model.exec("INSERT INTO equipment (equipment_id, tag) VALUES (9999999999, 'R-WIDE')");
    const std::string damaged = "cannot read the model store " + model.path() +
                                ": the row of table equipment with equipment_id 9999999999 "
                                "holds an ID outside 32 bits";
    // Asked by tag, so the oversized number is the answer to be given and not something typed on
    // the command line.
    expectUsageError(runTool({"equipment", "--tag", "R-WIDE", "--model", model.path()}), damaged);
    const ToolRun batch = runTool({"ask", "-", "--model", model.path()}, "equipment.id R-WIDE\n");
    // The batch reports the same reason on standard output and exits with 2, the status of an
    // error, not the 1 of a negative answer.
    EXPECT_EQ(batch.out, "error: " + damaged + "\n");
    EXPECT_EQ(batch.status, 2);
}

}  // namespace
