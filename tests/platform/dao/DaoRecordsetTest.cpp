// SPDX-License-Identifier: Apache-2.0
#include "dao/DaoRecordset.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "platform/dao/MaterialsFixture.h"

namespace {

using zrtest::MaterialsFixture;

// A recordset of names, IDs and costs over a query chosen per test.
class NameSet : public CDaoRecordset {
  public:
    // The counts must agree with DoFieldExchange, which names three output columns and one
    // parameter. A recordset that declares other counts fails to open.
    explicit NameSet(CDaoDatabase* db) : CDaoRecordset(db) {
        m_nFields = 3;
        m_nParams = 1;
    }
    CString GetDefaultSQL() override { return m_query; }
    // SetFieldType() decides how the calls after it are taken: the first three fill members from
    // the row's columns, the last one supplies the value bound to the query's pMaterialID. The
    // address of a member is also what IsFieldNull() is asked with.
    void DoFieldExchange(CDaoFieldExchange* pFX) override {
        pFX->SetFieldType(CDaoFieldExchange::outputColumn);
        DFX_Text(pFX, "[MaterialName]", m_name);
        DFX_Long(pFX, "[MaterialID]", m_id);
        DFX_Double(pFX, "Cost", m_cost);
        pFX->SetFieldType(CDaoFieldExchange::param);
        DFX_Long(pFX, "pMaterialID", m_param);
    }

    // Read through GetDefaultSQL(), so a test that wants another query must set it before Open().
    CString m_query = "[QryMaterialCommonSet]";
    CString m_name;
    // No row of the fixture holds -5 as its ID or cost, so a member that was not filled stands out
    // in the text of rows().
    long m_id = -5;
    double m_cost = -5.0;
    // With -1 the common query gives all the rows, with 102 only the row of that ID, and with 999
    // none.
    long m_param = -1;
};

class DaoRecordsetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Between them the rows have a NULL in each of the three columns that NameSet reads. Each
        // row has a data source of its own, the last one written in lower case, and the query for
        // inorganics must still find it.
        materials.exec(
            "INSERT INTO Materials (MaterialName, MaterialID, Cost, DataSource) VALUES "
            "('Water', 101, 0.5, 'Fenmarch Pure Components'), "
            "(NULL, 102, NULL, 'Fenmarch Solids'), "
            "('Salt', NULL, 2.25, 'fenmarch inorganics')");
        db.Open(materials.path().c_str());
    }

    // Every row from the current one on, as "name/id/cost" with "null" for NULL.
    static std::vector<std::string> rows(NameSet& set) {
        // The loop leaves the set at its end, so a second call gives nothing until the set is
        // requeried. Costs have the six decimals of std::to_string: 0.5 becomes "0.500000".
        std::vector<std::string> out;
        for (; !set.IsEOF(); set.MoveNext()) {
            // NULL is asked for by the member's address, since the member's own value cannot tell
            // a NULL name from an empty one.
            out.push_back((set.IsFieldNull(&set.m_name) ? "null" : set.m_name.str()) + "/" +
                          (set.IsFieldNull(&set.m_id) ? "null" : std::to_string(set.m_id)) + "/" +
                          (set.IsFieldNull(&set.m_cost) ? "null" : std::to_string(set.m_cost)));
        }
        return out;
    }

    // Opens and gives the engine's text; "" on success.
    static std::string openError(NameSet& set) {
        try {
            set.Open();
        } catch (CDaoException* e) {
            // The text is copied before Delete(), after which the exception must not be touched.
            const std::string text = e->m_pErrorInfo->m_strDescription.str();
            e->Delete();
            return text;
        }
        return "";
    }

    // Declared before db, so it is destroyed after it: the database object goes first, while the
    // materials it opened still exist.
    MaterialsFixture materials;
    CDaoDatabase db;
};

TEST_F(DaoRecordsetTest, RunsTheStoredQueryWithTheBoundParameter) {
    NameSet set(&db);
    set.Open();
    EXPECT_TRUE(set.IsOpen());
    EXPECT_EQ(rows(set), (std::vector<std::string>{"Water/101/0.500000", "null/102/null",
                                                   "Salt/null/2.250000"}));
    set.m_param = 102;
    // The changed member takes effect only here, where the query runs again with the new value
    // bound.
    set.Requery();
    EXPECT_EQ(rows(set), (std::vector<std::string>{"null/102/null"}));
    // The earlier run ended on "Salt"; after a row with a NULL name nothing of that may remain in
    // the member.
    EXPECT_TRUE(set.m_name.IsEmpty());
    set.m_param = 999;
    set.Requery();
    // A run without rows is no error: the set is at its end at once and its fields count as NULL.
    EXPECT_TRUE(set.IsEOF());
    EXPECT_TRUE(set.IsFieldNull(&set.m_id));
}

TEST_F(DaoRecordsetTest, EachDataSourceQueryKeepsToItsOwnMaterials) {
    // The names come with and without brackets and in other letter cases, and each still finds its
    // stored query. The parameter stays -1, so each query gives all the rows of its data source.
    const struct {
        const char* query;
        std::vector<std::string> rows;
    } cases[] = {
        {"[qryMaterialCommonPureComponent]", {"Water/101/0.500000"}},
        {"qryMaterialCommonSolid", {"null/102/null"}},
        {"[QRYMATERIALCOMMONINORGANIC]", {"Salt/null/2.250000"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        NameSet set(&db);
        set.m_query = c.query;
        set.Open();
        EXPECT_EQ(rows(set), c.rows);
    }
}

TEST_F(DaoRecordsetTest, FaultsLeaveTheRecordsetClosedAndTheDatabaseUnchanged) {
    // Each stored query has one fault: it writes, it hides a write behind a first statement that
    // reads, it lacks the Cost column, it has parameters that nobody binds, or it does not parse.
    materials.exec(
        "INSERT INTO StoredQueries VALUES ('qryWrites', 'DELETE FROM Materials'), "
        "('qryTwo', 'SELECT MaterialName, MaterialID, Cost FROM Materials; DELETE FROM "
        "Materials'), "
        "('qryNoCost', 'SELECT MaterialName, MaterialID FROM Materials WHERE MaterialID = "
        ":pMaterialID'), "
        "('qryTwoParams', 'SELECT MaterialName, MaterialID, Cost FROM Materials WHERE "
        "MaterialID = :pMaterialID OR Alias = :pAlias OR Class = ?'), "
        "('qryBroken', 'SELEC MaterialName FROM Materials')");
    // Taken after the insert above, so the comparison at the end shows only what the failed opens
    // did, such as a DELETE that ran.
    const std::string before = MaterialsFixture::contents(materials.path());
    // Text in brackets is looked up whole as a name, so the one with DROP TABLE is merely not
    // found. qryTwoParams has three parameters, :pMaterialID, :pAlias and ?, of which the
    // recordset binds the first, hence "Expected 2".
    const struct {
        const char* query;
        std::string error;
    } cases[] = {
        {"[qryMissing]",
         "The database engine cannot find the input table or query 'qryMissing'. Make sure it "
         "exists and that its name is spelled correctly."},
        {"",
         "Invalid SQL statement; expected 'DELETE', 'INSERT', 'PROCEDURE', 'SELECT', or "
         "'UPDATE'."},
        {"[Water'; DROP TABLE Materials; --]",
         "The database engine cannot find the input table or query 'Water'; DROP TABLE "
         "Materials; --'. Make sure it exists and that its name is spelled correctly."},
        {"[qryWrites]", "The stored query 'qryWrites' is not a single statement that only reads."},
        {"[qryTwo]", "The stored query 'qryTwo' is not a single statement that only reads."},
        {"[qryNoCost]", "Item not found in this collection."},
        {"[qryTwoParams]", "Too few parameters. Expected 2."},
        {"[qryBroken]", "near \"SELEC\": syntax error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        NameSet set(&db);
        set.m_query = c.query;
        EXPECT_EQ(openError(set), c.error);
        EXPECT_FALSE(set.IsOpen());
        // A set that failed to open reads as being at its end, so a loop over its rows does
        // nothing.
        EXPECT_TRUE(set.IsEOF());
    }
    EXPECT_EQ(MaterialsFixture::contents(materials.path()), before);
}

TEST_F(DaoRecordsetTest, AQueryThatWouldRunForeverIsStoppedWithAClearError) {
    // One row, then an endless count: the rows before the stop are no answer.
    materials.exec(
        "INSERT INTO StoredQueries VALUES ('qryEndless', 'WITH RECURSIVE c(x) AS (SELECT 1 "
        "UNION ALL SELECT x + 1 FROM c) SELECT ''n'' AS MaterialName, x AS MaterialID, 0.0 AS "
        "Cost FROM c WHERE x = 1 OR x < :pMaterialID')");
    NameSet set(&db);
    set.m_query = "[qryEndless]";
    // The error must come from Open() itself, although a first row was there, so a caller never
    // takes a part of the rows for the whole.
    EXPECT_EQ(openError(set),
              "The stored query 'qryEndless' was stopped after 100000000 steps of work.");
    EXPECT_FALSE(set.IsOpen());
    EXPECT_TRUE(set.IsEOF());

    // The limit holds for one run: other queries on the connection run as before.
    NameSet other(&db);
    other.Open();
    EXPECT_EQ(rows(other).size(), 3u);
}

// A crafted stored query could make one value take gigabytes before it
// answers; a value longer than the materials limit stops it instead.
TEST_F(DaoRecordsetTest, AValueLongerThanTheLimitStopsTheQueryWithAClearError) {
    // The limit is 1048576 bytes: 1048577 is one past it and is stopped, 1000000 is within it and
    // passes. In printf, "%.*c" repeats the character as often as the number says. Quotes are
    // doubled because each column is pasted into an SQL string below.
    const struct {
        const char* query;
        const char* column;  // of the query's one row
        bool stopped;
    } cases[] = {
        {"qryRandomBlob", "randomblob(999999999)", true},
        {"qryPrintf", "printf(''%.*c'', 99999999, ''x'')", true},
        {"qryZeroBlob", "zeroblob(999999999)", true},
        {"qryJustPast", "printf(''%.*c'', 1048577, ''x'')", true},
        {"qryLong", "printf(''%.*c'', 1000000, ''x'')", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        materials.exec(std::string("INSERT INTO StoredQueries VALUES ('") + c.query +
                       "', 'SELECT " + c.column +
                       " AS MaterialName, 1 AS MaterialID, 0.0 AS Cost')");
        NameSet set(&db);
        set.m_query = CString(std::string("[") + c.query + "]");
        EXPECT_EQ(openError(set),
                  c.stopped ? std::string("The stored query '") + c.query +
                                  "' was stopped: a value would be longer than 1048576 bytes, "
                                  "the most a materials database holds."
                            : std::string());
        EXPECT_EQ(set.IsOpen(), !c.stopped);
        // A stopped query leaves the name empty, not cut short; one that passes gives all of its
        // 1000000 characters.
        EXPECT_EQ(set.m_name.str().size(), c.stopped ? 0u : 1000000u);
    }
}

// What SQLite itself answers for `expression`, "null" for NULL.
std::string sqliteAnswer(const std::string& expression) {
    // A plain connection of its own, apart from the materials connection, so the answer is that of
    // SQLite's built-in functions.
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, ("SELECT " + expression).c_str(), -1, &statement, nullptr);
    // Stays if the expression does not prepare or gives no row, so a fault here shows up as a
    // difference and not as an empty answer.
    std::string answer = "<failed>";
    if (sqlite3_step(statement) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        // The text belongs to the statement, so it is copied into the string before the statement
        // is finalized.
        answer = text != nullptr ? reinterpret_cast<const char*>(text) : "null";
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return answer;
}

// Within the limit, printf() and format() answer on a materials connection
// exactly as SQLite's own, the NULL of an empty answer included.
TEST_F(DaoRecordsetTest, PrintfAndFormatAnswerAsSQLiteWithinTheLimit) {
    const char* const expressions[] = {
        "printf('%d items at %5.2f', 3, 2.5)",
        "format('%s-%s', 'a')",
        "printf('100%%')",
        "printf('')",
        "printf('%.0c', 'x')",
        "printf('%s', NULL)",
        "printf(NULL)",
        "printf('%')",
        "printf(7)",
        "printf('%q', 'it''s')",
    };
    int index = 0;
    for (const std::string expression : expressions) {
        SCOPED_TRACE(expression);
        // The number makes each stored query's name its own, as all of them stay in the same
        // table.
        const std::string name = "qryFormat" + std::to_string(++index);
        std::string quoted;
        for (const char ch : expression) {
            // The expression is stored inside an SQL string, where a quote is written twice:
            // printf('') goes in as printf('''') and is read back as it was.
            quoted += ch == '\'' ? "''" : std::string(1, ch);
        }
        materials.exec("INSERT INTO StoredQueries VALUES ('" + name + "', 'SELECT " + quoted +
                       " AS MaterialName, 1 AS MaterialID, 0.0 AS Cost')");
        NameSet set(&db);
        set.m_query = CString("[" + name + "]");
        ASSERT_EQ(openError(set), "");
        EXPECT_EQ(rows(set), (std::vector<std::string>{sqliteAnswer(expression) + "/1/0.000000"}));
    }
}

TEST_F(DaoRecordsetTest, BindingOtherCountsThanDeclaredIsAnError) {
    NameSet set(&db);
    // The exchange still names three columns, so 21 declared fields cannot match it. Only the fact
    // of an error is checked, not its text.
    set.m_nFields = 21;
    EXPECT_NE(openError(set), "");
    EXPECT_FALSE(set.IsOpen());
}

TEST_F(DaoRecordsetTest, ClosingTheDatabaseClosesItsRecordsets) {
    NameSet first(&db);
    NameSet second(&db);
    first.Open();
    second.Open();
    // Closing the database must reach both open recordsets, not just the one opened last.
    db.Close();
    EXPECT_FALSE(first.IsOpen());
    EXPECT_FALSE(second.IsOpen());
    NameSet third(&db);
    // A recordset that was given a database does not open it again by itself; on a closed one its
    // open fails.
    EXPECT_EQ(openError(third), "Object invalid or no longer set.");
}

TEST_F(DaoRecordsetTest, MovingPastTheLastRowAndRequeryingAClosedSetAreErrors) {
    NameSet set(&db);
    // One row only, so the first MoveNext() reaches the end. That move is allowed; it is the next
    // one that has no current record.
    set.m_param = 101;
    set.Open();
    set.MoveNext();
    EXPECT_TRUE(set.IsEOF());
    for (int step = 0; step < 2; ++step) {
        try {
            // The second step closes the set before it requeries, and the order of the steps
            // matters: once closed, the set could not show the error of moving past its end.
            step == 0 ? set.MoveNext() : (set.Close(), set.Requery());
            ADD_FAILURE() << "no exception";
        } catch (CDaoException* e) {
            EXPECT_EQ(e->m_pErrorInfo->m_lErrorCode,
                      step == 0 ? ZRDAO_ERR_NO_CURRENT_RECORD : ZRDAO_ERR_NOT_OPEN);
            e->Delete();
        }
    }
}

// An open for a query on a kept connection that nobody changed keeps the
// read of its check for the recordset's query: that read ends with the
// recordset's open, whether it succeeds or fails, or with the database's
// close, and the next open sees what was committed meanwhile.
TEST_F(DaoRecordsetTest, TheReadKeptForTheFirstQueryEndsWithItsOpen) {
    const struct {
        const char* name;
        // Works on the database just opened for a query; gives what it saw.
        std::string (*use)(CDaoDatabase& opened);
        std::string seen;
    } cases[] = {
        {"a recordset opened",
         [](CDaoDatabase& opened) {
             NameSet set(&opened);
             set.Open();
             return std::to_string(rows(set).size()) + " rows";
         },
         "3 rows"},
        {"a recordset whose query is not stored",
         [](CDaoDatabase& opened) {
             NameSet set(&opened);
             set.m_query = "[qryMissing]";
             return openError(set);
         },
         "The database engine cannot find the input table or query 'qryMissing'. Make sure it "
         "exists and that its name is spelled correctly."},
        {"no recordset, the database closed",
         [](CDaoDatabase& opened) {
             opened.Close();
             return std::string();
         },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The database is still open from SetUp() or from the case before, and is closed so that
        // OpenForQuery() starts anew on the same file.
        db.Close();
        db.OpenForQuery(materials.path().c_str());
        EXPECT_EQ(c.use(db), c.seen);
        // After the first two cases the database object is still open here, so it is the
        // recordset's open or its end, and not a close of the database, that must have let go of
        // the read.
        EXPECT_TRUE(MaterialsFixture::lockableAtOnce(materials.path()));
    }
    // Changed through the fixture while db is closed by the last case. The next open must give two
    // rows; a read kept from before the DELETE would still give three.
    materials.exec("DELETE FROM Materials WHERE MaterialID = 101");
    db.OpenForQuery(materials.path().c_str());
    NameSet set(&db);
    set.Open();
    EXPECT_EQ(rows(set), (std::vector<std::string>{"null/102/null", "Salt/null/2.250000"}));
}

// A positioned open finds the first row of its own query whose name folds
// like the text, a name beyond ASCII before the one the name index finds
// included, and leaves no read of the file behind.
TEST_F(DaoRecordsetTest, APositionedOpenFindsTheFirstRowOfItsQueryThatFoldsAlike) {
    // The three names differ only in letter case, and the first letter is beyond ASCII, where
    // SQLite's own NOCASE does not fold. For the text with the small letters, a plain search finds
    // row 203, yet the first row that folds alike is 201, and that is where the set must stand.
    materials.exec(
        "INSERT INTO Materials (MaterialName, MaterialID, DataSource) VALUES "
        "('\xC3\x96L', 201, 'Fenmarch Pure Components'), "
        "('\xC3\x96l', 202, 'Fenmarch Solids'), ('\xC3\xB6l', 203, 'Fenmarch Solids')");
    const struct {
        const char* query;
        const char* text;
        std::vector<std::string> rows;
    } cases[] = {
        {"QryMaterialCommonSet",
         "\xC3\xB6l",
         {"\xC3\x96L/201/null", "\xC3\x96l/202/null", "\xC3\xB6l/203/null"}},
        {"qryMaterialCommonSolid", "\xC3\xB6L", {"\xC3\x96l/202/null", "\xC3\xB6l/203/null"}},
        {"qryMaterialCommonPureComponent", "\xC3\x96l", {"\xC3\x96L/201/null"}},
        {"qryMaterialCommonInorganic", "\xC3\x96l", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        NameSet set(&db);
        set.m_query = c.query;
        // The member's address says which column is compared with the text.
        set.OpenAtFirstMatch(AFX_DAO_USE_DEFAULT_TYPE, set.GetDefaultSQL(), &set.m_name, c.text);
        // Asked while the set is still open: its rows must be readable afterwards without a lock
        // on the file.
        EXPECT_TRUE(MaterialsFixture::lockableAtOnce(materials.path()));
        // rows() starts at the row that was found, so the rows before it, such as Water, are
        // missing. The query for inorganics has Salt but no match, and the set then stands at its
        // end, not at its first row.
        EXPECT_EQ(rows(set), c.rows);
    }
}

// Without a database the recordset connects to its default database itself.
class DefaultDatabaseSet : public NameSet {
  public:
    // The null database makes Open() ask GetDefaultDBName() for the file to connect to.
    explicit DefaultDatabaseSet(std::string path) : NameSet(nullptr), m_path(std::move(path)) {}
    CString GetDefaultDBName() override { return CString(m_path); }
    std::string m_path;
};

TEST_F(DaoRecordsetTest, WithoutADatabaseItOpensItsDefaultDatabaseAndDropsItOnClose) {
    DefaultDatabaseSet set(materials.path());
    set.Open();
    ASSERT_NE(set.m_pDatabase, nullptr);
    EXPECT_TRUE(set.m_pDatabase->IsOpen());
    EXPECT_EQ(rows(set).size(), 3u);
    set.Close();
    // The recordset made this database itself, so Close() also takes it away and leaves no pointer
    // to it.
    EXPECT_EQ(set.m_pDatabase, nullptr);

    DefaultDatabaseSet missing(materials.folder().file("none.db"));
    EXPECT_NE(openError(missing).find("Could not find file"), std::string::npos);
    // An open that fails must not leave a half-made database behind in the pointer either.
    EXPECT_EQ(missing.m_pDatabase, nullptr);
}

TEST(RuntimeClass, NamesTheClassAndItsBase) {
    EXPECT_STREQ(RUNTIME_CLASS(CDaoRecordset)->m_lpszClassName, "CDaoRecordset");
    // The chain of runtime classes ends at CDaoRecordset here, so code that walks the bases must
    // expect null at this point.
    EXPECT_EQ(RUNTIME_CLASS(CDaoRecordset)->m_pBaseClass, nullptr);
    // A class counts as derived from itself.
    EXPECT_TRUE(RUNTIME_CLASS(CDaoRecordset)->IsDerivedFrom(RUNTIME_CLASS(CDaoRecordset)));
}

}  // namespace
