// SPDX-License-Identifier: Apache-2.0
#include "dao/MaterialsStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

#include "dao/CsvReader.h"
#include "dao/InMemoryDatabases.h"
#include "dao/MaterialsSchema.h"
#include "dao/PasswordVerifier.h"
#include "dao/TextMatching.h"
#include "dao/ValueLimit.h"
#include "files/FileSafety.h"

namespace zrdao {

namespace {

using detail::ColumnKind;
using detail::equalNoCase;
using detail::kMaterialsColumns;
using detail::MaterialsColumn;
using detail::trimmed;

// Creates materials databases, fills them from CSV files and sets their password. Changes to an
// existing database go through a Connection, which refuses another application's file, and prepare
// their input before BEGIN IMMEDIATE takes the write lock. Under that lock the current password is
// checked before anything is written, and a failed step rolls the transaction back. Failures
// travel as false with a reason in `error`, which may be null; since `fail` returns false, a check
// can read `ok || fail(...)`.
bool fail(std::string* error, const std::string& reason) {
    if (error != nullptr) {
        *error = reason;
    }
    return false;
}

// One connection, closed when it goes.
class Connection {
  public:
    Connection() = default;
    // Also frees the handle that a failed open leaves, and rolls back a transaction still open, as
    // after a failed COMMIT. A null handle is ignored.
    ~Connection() { sqlite3_close_v2(m_db); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens an existing database for writing, a file or one of this
    // process's in-memory databases; never creates one, and refuses a file
    // whose mode has no write permission bit or that another program made.
    bool openExisting(const std::string& path, std::string* error) {
        // Without SQLITE_OPEN_CREATE, a file removed after the stat below makes the open fail
        // instead of leaving a new, empty database.
        int flags = SQLITE_OPEN_READWRITE;
        std::string fileName = path;
        struct stat info {};
        // Asked before the file system, because an in-memory name has no file to stat. Only these
        // names are opened with the URI flag.
        if (detail::isInMemoryDatabase(path)) {
            flags |= SQLITE_OPEN_URI;
        } else if (path.empty() || ::stat(path.c_str(), &info) != 0) {
            return fail(error, "no database at '" + path + "'");
        } else if (!zrfiles::requireWriteBit(path, error)) {
            return false;
        } else if (path.rfind("file:", 0) == 0) {
            // Keeps SQLite from reading a real file's name as a URI where URI names are on by
            // default: "file:a.db" becomes "./file:a.db".
            fileName = "./" + path;
        }
        // SQLite reads the file at the first statement rather than at the open, so a file that is
        // no database is found out by the application id check.
        return openAs(fileName, flags, error) && requireMaterialsApplication(error);
    }

    // Whether the database may be a materials database by its application
    // id: another program's file, or a model store, is refused as what it is.
    bool requireMaterialsApplication(std::string* error) {
        int rc = SQLITE_OK;
        const std::string foreign = detail::foreignApplicationOf(m_db, rc);
        // Tested first, because a failed read also gives an empty reason, which by itself would
        // let the file pass.
        if (rc != SQLITE_OK) {
            return fail(error, sqlite3_errmsg(m_db));
        }
        return foreign.empty() || fail(error, "the file " + foreign);
    }

    // To be called once per object: a second open would overwrite m_db without closing the first
    // handle.
    bool openAs(const std::string& fileName, int flags, std::string* error) {
        const int rc = sqlite3_open_v2(fileName.c_str(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK) {
            // The handle is null when SQLite could not allocate one; the message then comes from
            // the code alone.
            return fail(error, m_db != nullptr ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
        }
        // Lets a statement wait up to two seconds for another connection's lock before it fails as
        // busy, which BEGIN IMMEDIATE meets first.
        sqlite3_busy_timeout(m_db, 2000);
        // What is written must stay within what the lookups read back.
        detail::limitValueLength(m_db);
        return true;
    }

    // Runs the statements of `sql` in turn and stops at the first that fails. Those before it stay
    // in effect unless a transaction around them is rolled back.
    bool exec(const std::string& sql, std::string* error) {
        char* message = nullptr;
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            // Copied before the engine's message is freed.
            const std::string reason = message != nullptr ? message : sqlite3_errmsg(m_db);
            sqlite3_free(message);
            return fail(error, reason);
        }
        return true;
    }

    // Runs `sql` in one transaction: all of it or nothing.
    bool execInTransaction(const std::string& sql, std::string* error) {
        // IMMEDIATE takes the write lock at once, so a busy database fails here and not halfway
        // through the script. `sql` must not begin or end a transaction itself.
        if (!exec("BEGIN IMMEDIATE", error)) {
            return false;
        }
        if (!exec(sql, error)) {
            rollback();
            return false;
        }
        return exec("COMMIT", error);
    }

    // The result is ignored: after some errors the engine has already rolled back, and this
    // statement then merely fails.
    void rollback() { sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr); }

    // Whether the database has a table of that name; false with a reason
    // when the file cannot be read as a database.
    bool hasTable(const char* name, bool& present, std::string* error) {
        sqlite3_stmt* statement = nullptr;
        int rc = sqlite3_prepare_v2(
            m_db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1", -1, &statement,
            nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_bind_text(statement, 1, name, -1, SQLITE_STATIC);
            rc = sqlite3_step(statement);
        }
        sqlite3_finalize(statement);
        // A row means yes and SQLITE_DONE means no. With any other code, from preparing or
        // stepping, `present` is false but is no answer, so callers must test the result first.
        // The name is compared with regard to case.
        present = rc == SQLITE_ROW;
        return rc == SQLITE_ROW || rc == SQLITE_DONE || fail(error, sqlite3_errmsg(m_db));
    }

    sqlite3* get() const { return m_db; }

  private:
    sqlite3* m_db = nullptr;
};

// Binary mode passes line ends and other bytes on unchanged. An empty file gives an empty text and
// true; importMaterialsCsv refuses it later if it parses to no records.
bool readWholeFile(const std::string& path, std::string& text, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return fail(error, "cannot read '" + path + "'");
    }
    std::ostringstream content;
    content << in.rdbuf();
    text = content.str();
    return true;
}

// The columns a CSV header names, in header order.
bool columnsOfHeader(const detail::CsvRecord& header, std::vector<const MaterialsColumn*>& columns,
                     std::string* error) {
    for (const detail::CsvField& field : header.fields) {
        std::string name = trimmed(field.text);
        // A bracketed name counts as the bare one, [CASCode] as CASCode. The length is tested
        // first because front and back need a string that is not empty.
        if (name.size() >= 2 && name.front() == '[' && name.back() == ']') {
            name = name.substr(1, name.size() - 2);
        }
        const MaterialsColumn* match = nullptr;
        for (const MaterialsColumn& column : kMaterialsColumns) {
            if (equalNoCase(name, column.name)) {
                match = &column;
            }
        }
        if (match == nullptr) {
            return fail(error, "line 1: '" + name + "' is not a column of the Materials table");
        }
        // Columns are compared by their address in kMaterialsColumns, so the same column is caught
        // however the header spells it, as with "Cost" and "[Cost]".
        for (const MaterialsColumn* earlier : columns) {
            if (earlier == match) {
                return fail(error,
                            std::string("line 1: the column ") + match->name + " is named twice");
            }
        }
        columns.push_back(match);
    }
    return !columns.empty() || fail(error, "the CSV file names no column");
}

// The INSERT for these columns, made of the table's own column names only.
std::string insertStatement(const std::vector<const MaterialsColumn*>& columns) {
    // The parameters are numbered from 1 in header order, which insertRecords relies on when it
    // binds field i to i + 1. A header of Cost and Alias gives "(Cost, Alias) VALUES (?1, ?2)".
    std::string names;
    std::string values;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        names += (i == 0 ? "" : ", ") + std::string(columns[i]->name);
        values += (i == 0 ? "?" : ", ?") + std::to_string(i + 1);
    }
    return "INSERT INTO Materials (" + names + ") VALUES (" + values + ")";
}

// Binds one CSV field according to its column's kind. insertRecords goes by `reason` and not by
// the result, so each return of false must come with a reason.
bool bindField(sqlite3_stmt* statement, int index, const MaterialsColumn& column,
               const detail::CsvField& field, std::string& reason) {
    // An empty field becomes NULL, except a quoted one in a text column, which is stored as an
    // empty text. In a number column the quotes make no difference.
    if (field.text.empty() && (!field.quoted || column.kind != ColumnKind::Text)) {
        sqlite3_bind_null(statement, index);
        return true;
    }
    if (column.kind == ColumnKind::Text) {
        // The length is passed, so a zero byte does not end the text, and SQLITE_TRANSIENT has
        // SQLite copy it. A text above the connection's length limit is refused here already.
        const int rc = sqlite3_bind_text(statement, index, field.text.data(),
                                         static_cast<int>(field.text.size()), SQLITE_TRANSIENT);
        if (rc != SQLITE_OK) {
            reason = std::string(column.name) + ": " +
                     (rc == SQLITE_TOOBIG ? detail::valueTooLong() : sqlite3_errstr(rc));
        }
        return rc == SQLITE_OK;
    }
    const std::string number = trimmed(field.text);
    const char* first = number.data();
    const char* last = first + number.size();
    if (column.kind == ColumnKind::Integer) {
        long long value = 0;
        const auto [end, ec] = std::from_chars(first, last, value);
        // The whole text must be used up: of "12.5" only "12" is read, so it is refused rather
        // than cut. The value is read as 64 bits and then held to 32, so 2147483647 passes and
        // 2147483648 does not.
        if (ec != std::errc() || end != last || value < std::numeric_limits<std::int32_t>::min() ||
            value > std::numeric_limits<std::int32_t>::max()) {
            reason = std::string(column.name) + " '" + field.text + "' is not a whole number";
            return false;
        }
        sqlite3_bind_int64(statement, index, value);
        return true;
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(first, last, value);
    // from_chars also accepts "inf" and "nan", which the last test refuses; a number too large for
    // a double, such as 1e400, fails through `ec`.
    if (ec != std::errc() || end != last || !std::isfinite(value)) {
        reason = std::string(column.name) + " '" + field.text + "' is not a number";
        return false;
    }
    sqlite3_bind_double(statement, index, value);
    return true;
}

bool insertRecords(Connection& db, const std::vector<detail::CsvRecord>& records,
                   const std::vector<const MaterialsColumn*>& columns, std::string* error) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db.get(), insertStatement(columns).c_str(), -1, &statement, nullptr) !=
        SQLITE_OK) {
        return fail(error, sqlite3_errmsg(db.get()));
    }
    std::string reason;
    long line = 0;
    // Record 0 is the header. The loop ends at the first bad record with the earlier ones already
    // inserted, so the caller must roll back on false. A file with only a header inserts nothing
    // and succeeds.
    for (std::size_t r = 1; r < records.size() && reason.empty(); ++r) {
        const detail::CsvRecord& record = records[r];
        line = record.line;
        // Must come before the binding, which indexes the record's fields by the header's columns.
        if (record.fields.size() != columns.size()) {
            reason = "has " + std::to_string(record.fields.size()) + " fields, the header " +
                     std::to_string(columns.size());
            break;
        }
        for (std::size_t i = 0; i < columns.size() && reason.empty(); ++i) {
            bindField(statement, static_cast<int>(i + 1), *columns[i], record.fields[i], reason);
        }
        // A record with a field that did not bind is not inserted; SQLITE_DONE stands in so that
        // the tests below leave its reason alone.
        const int rc = reason.empty() ? sqlite3_step(statement) : SQLITE_DONE;
        // Values that each fit can still make a row above SQLite's length limit, which shows only
        // at this step.
        if (rc == SQLITE_TOOBIG) {
            reason = detail::valueTooLong();
        } else if (rc != SQLITE_DONE) {
            reason = sqlite3_errmsg(db.get());
        }
        // A reset readies the statement for the next record but keeps its bindings, hence the
        // separate clearing. The engine's message has been read by now.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
    sqlite3_finalize(statement);
    return reason.empty() || fail(error, "line " + std::to_string(line) + ": " + reason);
}

// The verifier the database carries, empty when it carries none.
bool readVerifier(Connection& db, std::string& verifier, std::string* error) {
    bool present = false;
    verifier.clear();
    if (!db.hasTable(detail::kVerifierTable, present, error)) {
        return false;
    }
    // A missing table is an answer and not an error; selecting from it would fail to prepare.
    if (!present) {
        return true;
    }
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(
        db.get(),
        (std::string("SELECT Verifier FROM ") + detail::kVerifierTable + " LIMIT 1").c_str(), -1,
        &statement, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
    }
    // No row, or a NULL, leaves the verifier empty, just as a missing table does. The text belongs
    // to the statement and is copied before that is finalized.
    if (rc == SQLITE_ROW && sqlite3_column_text(statement, 0) != nullptr) {
        verifier = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    sqlite3_finalize(statement);
    return rc == SQLITE_ROW || rc == SQLITE_DONE || fail(error, sqlite3_errmsg(db.get()));
}

// Whether a writer may change the database at `path`: it carries no
// verifier, or `password` is the password its verifier was made of. Checked
// inside the write's transaction, so that the verifier checked is the one in
// force when the write lands.
bool admitWriter(Connection& db, const std::string& path, const std::string& password,
                 std::string* error) {
    std::string verifier;
    if (!readVerifier(db, verifier, error)) {
        return false;
    }
    if (verifier.empty()) {
        return true;
    }
    // Comes before the password is looked at, so a verifier beyond the limits is refused whatever
    // was given and never reaches verifyPassword.
    if (!detail::verifierWithinLimits(verifier)) {
        return fail(error, detail::verifierBeyondLimits(path));
    }
    // Empty can only mean that none was given, since setMaterialsPassword accepts no empty
    // password. The overloads without a current password end here when the database has one.
    if (password.empty()) {
        return fail(error, "the database has a password, and its current password was not given");
    }
    return detail::verifyPassword(verifier, password) ||
           fail(error, "the current password given is not the database's password");
}

bool requireMaterialsTable(Connection& db, std::string* error) {
    bool present = false;
    if (!db.hasTable("Materials", present, error)) {
        return false;
    }
    return present || fail(error, "the database has no Materials table");
}

}  // namespace

bool createEmptyMaterialsDatabase(const std::string& path, std::string* error) {
    if (path.empty()) {
        return fail(error, "no path given for the materials database");
    }
    // Only its owner reads a materials database, which may hold a password
    // verifier.
    return zrfiles::createWhole(
        path, 0600,
        [](const std::string& temporaryPath, std::string* buildError) {
            // Closes when the callback returns, so createWhole goes on with a file that this
            // connection no longer holds open.
            Connection db;
            // Opened directly, without the checks of openExisting, because the file gets its
            // application id only from the script. There is no create flag, so the temporary file
            // must exist by now.
            return db.openAs(
                       temporaryPath.rfind("file:", 0) == 0 ? "./" + temporaryPath : temporaryPath,
                       SQLITE_OPEN_READWRITE, buildError) &&
                   db.execInTransaction(detail::materialsSchemaSql(), buildError);
        },
        error);
}

bool importMaterialsCsv(const std::string& dbPath, const std::string& csvPath,
                        const std::string& currentPassword, std::string* error) {
    std::string text;
    std::vector<detail::CsvRecord> records;
    std::vector<const MaterialsColumn*> columns;
    // The CSV file is read and parsed before the database is opened, so a malformed one takes no
    // lock and needs no rollback.
    if (!readWholeFile(csvPath, text, error) || !detail::parseCsv(text, records, error)) {
        return false;
    }
    if (records.empty()) {
        return fail(error, "the CSV file has no header line");
    }
    if (!columnsOfHeader(records.front(), columns, error)) {
        return false;
    }
    Connection db;
    if (!db.openExisting(dbPath, error) || !requireMaterialsTable(db, error) ||
        !db.exec("BEGIN IMMEDIATE", error)) {
        return false;
    }
    // The order matters: password, rows, then the name index, which an older database gains here.
    // All of it shares one transaction, so a bad 60th record also undoes the 59 inserted before
    // it.
    if (!admitWriter(db, dbPath, currentPassword, error) ||
        !insertRecords(db, records, columns, error) || !db.exec(detail::kNameIndexSql, error)) {
        db.rollback();
        return false;
    }
    return db.exec("COMMIT", error);
}

// Serves databases without a password; one that has a verifier refuses the empty current password
// passed here.
bool importMaterialsCsv(const std::string& dbPath, const std::string& csvPath, std::string* error) {
    return importMaterialsCsv(dbPath, csvPath, std::string(), error);
}

// Sets a first password; replacing one takes the overload with the current password.
bool setMaterialsPassword(const std::string& dbPath, const std::string& password,
                          std::string* error) {
    return setMaterialsPassword(dbPath, password, std::string(), error);
}

bool setMaterialsPassword(const std::string& dbPath, const std::string& password,
                          const std::string& currentPassword, std::string* error) {
    if (password.empty()) {
        return fail(error, "the password is empty");
    }
    if (password.find('\0') != std::string::npos) {
        return fail(error, "the password holds a zero character");
    }
    Connection db;
    if (!db.openExisting(dbPath, error) || !requireMaterialsTable(db, error)) {
        return false;
    }
    std::string verifier;
    // The verifier is made before the write lock is taken, so other writers do not wait for it and
    // its failure leaves nothing to roll back.
    if (!detail::makeVerifier(password, verifier, error) || !db.exec("BEGIN IMMEDIATE", error)) {
        return false;
    }
    const std::string table = detail::kVerifierTable;
    // Collects the failure apart from `error`, so that the rollback can run before it is reported.
    std::string reason;
    sqlite3_stmt* statement = nullptr;
    // Each step runs only if the one before it succeeded, the password check first. The CHECK on
    // Id allows a single row, so INSERT OR REPLACE exchanges the old verifier for the new one.
    bool written =
        admitWriter(db, dbPath, currentPassword, &reason) &&
        db.exec("CREATE TABLE IF NOT EXISTS " + table +
                    " (Id INTEGER PRIMARY KEY CHECK (Id = 1), Verifier TEXT NOT NULL)",
                &reason) &&
        sqlite3_prepare_v2(
            db.get(),
            ("INSERT OR REPLACE INTO " + table + " (Id, Verifier) VALUES (1, ?1)").c_str(), -1,
            &statement, nullptr) == SQLITE_OK;
    if (written) {
        sqlite3_bind_text(statement, 1, verifier.c_str(), -1, SQLITE_TRANSIENT);
        written = sqlite3_step(statement) == SQLITE_DONE;
    }
    // An empty reason means that preparing or stepping the INSERT failed, as the earlier steps
    // give their own. The engine's message is read here because the ROLLBACK below would replace
    // it.
    if (!written && reason.empty()) {
        reason = sqlite3_errmsg(db.get());
    }
    // Finalized before the transaction ends, since a write statement still in progress would make
    // COMMIT fail. It is null when an earlier step failed, which is harmless.
    sqlite3_finalize(statement);
    if (!written) {
        db.rollback();
        return fail(error, reason);
    }
    return db.exec("COMMIT", error);
}

bool useInMemoryMaterials(const std::string& sqlScript, std::string& pathOut, std::string* error) {
    std::string name;
    sqlite3* keeper = nullptr;
    if (!detail::makeInMemoryDatabase(name, keeper, error)) {
        return false;
    }
    // A second connection, closed on return; the keeper in the registry is what preserves the
    // content after that.
    Connection db;
    // The layout is committed before `sqlScript` runs, and the script gets no transaction from
    // here, so it can use the tables and may hold transactions of its own.
    if (!db.openExisting(name, error) ||
        !db.execInTransaction(detail::materialsSchemaSql(), error) || !db.exec(sqlScript, error)) {
        return false;
    }
    // Set only on success; on failure the caller's value stays.
    pathOut = name;
    return true;
}

}  // namespace zrdao
