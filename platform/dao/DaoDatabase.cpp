// SPDX-License-Identifier: Apache-2.0
#include "dao/DaoDatabase.h"

#include <sodium.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "dao/DaoRecordset.h"
#include "dao/InMemoryDatabases.h"
#include "dao/KeptConnections.h"
#include "dao/MaterialsSchema.h"
#include "dao/PasswordVerifier.h"
#include "dao/ValueLimit.h"
#include "files/FileSafety.h"

namespace {

constexpr int kBusyTimeoutMs = 2000;

long& openedCount() {
    static long count = 0;
    return count;
}

// A text that is overwritten with zeros when it goes: for passwords.
struct SecretText {
    std::string text;
    ~SecretText() { sodium_memzero(text.data(), text.size()); }
};

bool equalNoCase(const std::string& text, std::size_t at, const std::string& word) {
    if (text.size() < at + word.size()) {
        return false;
    }
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(text[at + i])) !=
            std::toupper(static_cast<unsigned char>(word[i]))) {
            return false;
        }
    }
    return true;
}

// The password of a connect string: what follows "PWD=" up to the closing
// ';'. The database part is skipped first when it names the database being
// opened, so that a path holding ";PWD=" cannot be mistaken for the password.
void passwordFromConnect(const std::string& connect, const std::string& name,
                         std::string& password) {
    std::size_t at = 0;
    const std::string databasePart = ";DATABASE=" + name;
    if (equalNoCase(connect, 0, databasePart)) {
        at = databasePart.size();
    }
    for (; at < connect.size(); ++at) {
        const bool keyStart = at == 0 || connect[at - 1] == ';';
        if (keyStart && equalNoCase(connect, at, "PWD=")) {
            std::size_t end = connect.size();
            if (end > at + 4 && connect[end - 1] == ';') {
                --end;
            }
            password.assign(connect, at + 4, end - (at + 4));
            return;
        }
    }
    password.clear();
}

// A plain path as SQLite must see it so that it is never read as a URI.
std::string plainFileName(const std::string& path) {
    if (path.rfind("file:", 0) == 0) {
        return "./" + path;
    }
    return path;
}

[[noreturn]] void throwEngineError(sqlite3* db, const std::string& name, int rc) {
    if (rc == SQLITE_NOTADB) {
        AfxThrowDaoException(ZRDAO_ERR_UNRECOGNIZED_FORMAT,
                             CString("Unrecognized database format '" + name + "'."));
    }
    AfxThrowDaoException(ZRDAO_ERR_ENGINE,
                         CString(db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
}

// Refuses a file that another program, or the model store, made: its
// application id says so. Reading it is also the first read of the file,
// which tells whether it is a database.
void requireMaterialsApplication(sqlite3* db, const std::string& name) {
    int rc = SQLITE_OK;
    const std::string foreign = zrdao::detail::foreignApplicationOf(db, rc);
    if (rc != SQLITE_OK) {
        throwEngineError(db, name, rc);
    }
    if (!foreign.empty()) {
        AfxThrowDaoException(ZRDAO_ERR_UNRECOGNIZED_FORMAT,
                             CString("'" + name + "' " + foreign + "."));
    }
}

// The verifier the database carries, empty when it carries none.
std::string readVerifier(sqlite3* db, const std::string& name) {
    static const std::string findTable =
        "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1";
    static const std::string readRow =
        std::string("SELECT Verifier FROM ") + zrdao::detail::kVerifierTable + " LIMIT 1";
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, findTable.c_str(), -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(statement, 1, zrdao::detail::kVerifierTable, -1, SQLITE_STATIC);
        rc = sqlite3_step(statement);
    }
    const bool hasTable = rc == SQLITE_ROW;
    sqlite3_finalize(statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        throwEngineError(db, name, rc);
    }
    if (!hasTable) {
        return std::string();
    }
    statement = nullptr;
    rc = sqlite3_prepare_v2(db, readRow.c_str(), -1, &statement, nullptr);
    std::string verifier;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(statement, 0);
            verifier = text != nullptr ? reinterpret_cast<const char*>(text) : "";
        }
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        throwEngineError(db, name, rc);
    }
    return verifier;
}

// Adds the name index of the materials layout to a database made before the
// layout had it, when the connection may write. A database that cannot take
// it now (read-only, locked, no Materials table) is left as it is: its
// lookups find names without the index.
void addNameIndex(sqlite3* db) {
    static const char* const kMissing =
        "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'Materials' "
        "AND NOT EXISTS (SELECT 1 FROM sqlite_master WHERE type = 'index' "
        "AND name = 'MaterialsByName')";
    if (sqlite3_db_readonly(db, "main") != 0) {
        return;
    }
    sqlite3_stmt* statement = nullptr;
    bool missing = false;
    if (sqlite3_prepare_v2(db, kMissing, -1, &statement, nullptr) == SQLITE_OK) {
        missing = sqlite3_step(statement) == SQLITE_ROW;
    }
    sqlite3_finalize(statement);
    if (missing) {
        sqlite3_exec(db, zrdao::detail::kNameIndexSql, nullptr, nullptr, nullptr);
    }
}

// The connection to `path`: the one kept for the same file when there is
// one, else a new one. Throws CDaoException when the file is missing or
// cannot be opened.
std::unique_ptr<zrdao::detail::KeptConnection> connectionTo(const std::string& path, bool exclusive,
                                                            bool readOnly) {
    // A connection is used from one thread at a time, so SQLite need not lock
    // around each call.
    int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    std::string fileName;
    struct stat info {};
    if (zrdao::detail::isInMemoryDatabase(path)) {
        flags |= SQLITE_OPEN_URI;
        fileName = path;
    } else if (!path.empty() && ::stat(path.c_str(), &info) == 0) {
        fileName = plainFileName(path);
        // A file whose mode has no write permission bit is read only, whoever
        // runs: root would otherwise write it (the name index below).
        if (!zrfiles::hasWriteBit(info.st_mode)) {
            flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX;
        }
    } else {
        AfxThrowDaoException(ZRDAO_ERR_FILE_NOT_FOUND,
                             CString("Could not find file '" + path + "'."));
    }

    // An exclusive connection locks the file for its life: it is never kept.
    if (!exclusive) {
        auto kept = zrdao::detail::takeKeptConnection(path, readOnly, info.st_dev, info.st_ino,
                                                      info.st_mode);
        if (kept) {
            return kept;
        }
    }
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(fileName.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        try {
            throwEngineError(db, path, rc);
        } catch (CDaoException*) {
            sqlite3_close_v2(db);
            throw;
        }
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    zrdao::detail::limitValueLength(db);
    if (exclusive) {
        sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr);
    }
    return std::make_unique<zrdao::detail::KeptConnection>(db, path, readOnly, info.st_dev,
                                                           info.st_ino, info.st_mode);
}

// Lets in the caller of the connection to `path` with the password of
// `connect`, reading the application id, the verifier and the layout again
// only when someone may have changed them since the connection last read
// them. With `shareRead`, a connection found unchanged is left inside the
// read transaction of that check. Throws CDaoException when the file is not
// a materials database, the verifier is damaged or the password is not
// valid: the caller then drops the connection, which ends the transaction.
void admit(zrdao::detail::KeptConnection& connection, const std::string& path, const char* connect,
           bool readOnly, bool shareRead) {
    if (shareRead) {
        connection.beginSharedRead();
    }
    const bool checkAgain = !connection.unchangedSinceCheck();
    if (checkAgain) {
        connection.endSharedRead();
        requireMaterialsApplication(connection.handle(), path);
        connection.markChecked(readVerifier(connection.handle(), path));
    }
    const std::string& verifier = connection.verifier();
    if (!verifier.empty() && !zrdao::detail::verifierWithinLimits(verifier)) {
        AfxThrowDaoException(ZRDAO_ERR_UNRECOGNIZED_FORMAT,
                             CString(zrdao::detail::verifierBeyondLimits(path)));
    }
    if (!verifier.empty()) {
        SecretText password;
        passwordFromConnect(connect != nullptr ? connect : "", path, password.text);
        if (!zrdao::detail::verifyPassword(verifier, password.text)) {
            AfxThrowDaoException(ZRDAO_ERR_INVALID_PASSWORD, "Not a valid password.");
        }
    }
    if (checkAgain && !readOnly) {
        addNameIndex(connection.handle());
    }
}

}  // namespace

CDaoDatabase::CDaoDatabase(CDaoWorkspace* /*pWorkspace*/) {}

CDaoDatabase::~CDaoDatabase() {
    CDaoDatabase::Close();
}

void CDaoDatabase::Open(LPCTSTR name, BOOL exclusive, BOOL readOnly, LPCTSTR connect) {
    openConnection(name, exclusive, readOnly, connect, false);
}

void CDaoDatabase::OpenForQuery(LPCTSTR name, BOOL exclusive, BOOL readOnly, LPCTSTR connect) {
    openConnection(name, exclusive, readOnly, connect, true);
}

void CDaoDatabase::openConnection(LPCTSTR name, BOOL exclusive, BOOL readOnly, LPCTSTR connect,
                                  bool shareRead) {
    Close();
    const std::string path = name != nullptr ? name : "";
    m_strName = path.c_str();
    std::unique_ptr<zrdao::detail::KeptConnection> connection =
        connectionTo(path, exclusive != FALSE, readOnly != FALSE);
    admit(*connection, path, connect, readOnly != FALSE, shareRead);
    m_connection = std::move(connection);
    m_exclusive = exclusive != FALSE;
    ++openedCount();
}

void CDaoDatabase::Close() {
    // Closing a recordset detaches it, so work on a copy of the list.
    const std::vector<CDaoRecordset*> recordsets = m_openRecordsets;
    for (CDaoRecordset* recordset : recordsets) {
        recordset->Close();
    }
    m_openRecordsets.clear();
    if (m_connection) {
        m_connection->endSharedRead();
    }
    if (m_connection && !m_exclusive) {
        zrdao::detail::keepConnection(std::move(m_connection));
    }
    m_connection.reset();
    m_exclusive = false;
}

sqlite3* CDaoDatabase::handle() const {
    return m_connection ? m_connection->handle() : nullptr;
}

long CDaoDatabase::connectionsOpened() {
    return openedCount();
}

void CDaoDatabase::attach(CDaoRecordset* recordset) {
    m_openRecordsets.push_back(recordset);
}

void CDaoDatabase::detach(CDaoRecordset* recordset) {
    m_openRecordsets.erase(std::remove(m_openRecordsets.begin(), m_openRecordsets.end(), recordset),
                           m_openRecordsets.end());
}
