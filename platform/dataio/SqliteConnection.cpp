// SPDX-License-Identifier: Apache-2.0
#include "dataio/SqliteConnection.h"

#include <cerrno>
#include <cstdlib>
#include <utility>

namespace zrdataio::sqlite {

namespace {
void setError(std::string* error, const std::string& text) {
    // A null `error` means the caller wants no text, as with the ROLLBACK in execInTransaction.
    if (error != nullptr) {
        *error = text;
    }
}

// A path as SQLite must see it so that it always names a file: a name that
// starts with "file:" would otherwise be read as a URI wherever URIs are on.
std::string plainFileName(const std::string& path) {
    // rfind with position 0 tests the start only: "file:a.db" becomes "./file:a.db", while
    // "/data/file:a.db" stays as it is.
    return path.rfind("file:", 0) == 0 ? "./" + path : path;
}
}  // namespace

int busyTimeoutMs() {
    const char* text = std::getenv("ZRDATAIO_BUSY_TIMEOUT_MS");
    if (text == nullptr || *text == '\0') {
        return kDefaultBusyTimeoutMs;
    }
    // strtol reports overflow only through errno and never clears it, so a value left by an
    // earlier call would otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // The whole text must be a number in range: "250" is taken, "250ms" stops at the "m" and gives
    // the default, and "0" is valid and means no waiting.
    if (errno != 0 || *end != '\0' || value < 0 || value > kMaxBusyTimeoutMs) {
        return kDefaultBusyTimeoutMs;
    }
    return static_cast<int>(value);
}

// Resets without finalizing, because the Connection keeps the prepared statement for reuse. The
// reset ends the cursor, which could otherwise hold a read lock, and clearing the bindings keeps
// old values out of the next use.
Statement::~Statement() {
    if (m_statement != nullptr) {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
}

// Emptying the source leaves one object to do the reset; otherwise the moved-from destructor would
// rewind a statement still being read.
Statement::Statement(Statement&& other) noexcept
    : m_statement(std::exchange(other.m_statement, nullptr)), m_bindCode(other.m_bindCode) {}

Statement& Statement::bind(int index, std::int64_t value) {
    noteBind(m_statement == nullptr
                 ? SQLITE_MISUSE
                 : sqlite3_bind_int64(m_statement, index, static_cast<sqlite3_int64>(value)));
    return *this;
}

// SQLITE_TRANSIENT makes SQLite copy the bytes at once, so `text` may be a temporary.
Statement& Statement::bind(int index, const std::string& text) {
    noteBind(m_statement == nullptr
                 ? SQLITE_MISUSE
                 : sqlite3_bind_text(m_statement, index, text.data(), static_cast<int>(text.size()),
                                     SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::bindNull(int index) {
    noteBind(m_statement == nullptr ? SQLITE_MISUSE : sqlite3_bind_null(m_statement, index));
    return *this;
}

// Keeps the first failure of a chain of binds, which step() then returns instead of running with a
// parameter missing. Only SQLITE_TOOBIG keeps its own code; a wrong index, SQLITE_RANGE, becomes
// SQLITE_MISUSE.
void Statement::noteBind(int code) {
    if (m_bindCode == SQLITE_OK && code != SQLITE_OK) {
        m_bindCode = code == SQLITE_TOOBIG ? code : SQLITE_MISUSE;
    }
}

int Statement::step() {
    if (m_statement == nullptr) {
        return SQLITE_MISUSE;
    }
    if (m_bindCode != SQLITE_OK) {
        return m_bindCode;
    }
    return sqlite3_step(m_statement);
}

// Steps past any rows to the end, so that a statement that returns rows also completes; true only
// on SQLITE_DONE.
bool Statement::run() {
    int code = step();
    while (code == SQLITE_ROW) {
        code = step();
    }
    return code == SQLITE_DONE;
}

std::int64_t Statement::integer(int column) const {
    return sqlite3_column_int64(m_statement, column);
}

std::int64_t Statement::integerOr(int column, std::int64_t fallback) const {
    return isNull(column) ? fallback : integer(column);
}

double Statement::real(int column) const {
    return sqlite3_column_double(m_statement, column);
}

bool Statement::isNull(int column) const {
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

int Statement::type(int column) const {
    return sqlite3_column_type(m_statement, column);
}

std::string Statement::text(int column) const {
    const char* text = textPointer(column);
    // The byte count is asked for after the text pointer, since fetching the text may convert the
    // value and change its length. Taking the length also keeps embedded zero bytes; NULL gives ""
    // with length 0.
    return std::string(text, static_cast<size_t>(sqlite3_column_bytes(m_statement, column)));
}

// The pointer belongs to SQLite and lasts only until the next step, the reset or a conversion of
// the same column; text() makes a copy that outlasts them.
const char* Statement::textPointer(int column) const {
    const unsigned char* text = sqlite3_column_text(m_statement, column);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

// Text it's comes back as 'it''s' and a NULL as the word NULL, so an empty result means that the
// quoting itself failed.
std::string Statement::quoted(int column) const {
    // quote() of the value itself, bound to a statement of its own, so that
    // the text is SQL's to the last digit of a real.
    sqlite3_stmt* quote = nullptr;
    std::string text;
    if (sqlite3_prepare_v2(sqlite3_db_handle(m_statement), "SELECT quote(?1)", -1, &quote,
                           nullptr) == SQLITE_OK &&
        sqlite3_bind_value(quote, 1, sqlite3_column_value(m_statement, column)) == SQLITE_OK &&
        sqlite3_step(quote) == SQLITE_ROW) {
        const unsigned char* quotedText = sqlite3_column_text(quote, 0);
        if (quotedText != nullptr) {
            text.assign(reinterpret_cast<const char*>(quotedText),
                        static_cast<size_t>(sqlite3_column_bytes(quote, 0)));
        }
    }
    sqlite3_finalize(quote);
    return text;
}

Connection::Connection(sqlite3* db) : m_db(db) {}

// Statements are finalized first, because sqlite3_close refuses to close a connection that still
// has any. No Statement may outlive its Connection, as its destructor would reset a finalized one.
Connection::~Connection() {
    for (auto& entry : m_statements) {
        sqlite3_finalize(entry.second);
    }
    sqlite3_close(m_db);
}

std::unique_ptr<Connection> Connection::open(const std::string& name, int flags,
                                             std::string* error) {
    sqlite3* db = nullptr;
    // SQLITE_OPEN_NOMUTEX leaves out SQLite's own locking, so callers must keep two threads from
    // using one connection at once.
    const int code = sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (code != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the message and must be closed;
        // the message is therefore copied first.
        setError(error, db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code));
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kMostValueBytes);
    // From here on codes carry detail in their upper bits, which is why lastError and readFailure
    // mask with 0xff.
    sqlite3_extended_result_codes(db, 1);
    // The backend keeps the rows it reads itself, so the pages behind them
    // need not stay cached as well. The setting reads the schema, so it is
    // made before the busy timeout is set: on a store locked by a writer it
    // fails at once (the connection keeps SQLite's default cache) instead of
    // waiting the whole timeout before the read that waits it again.
    sqlite3_exec(db, "PRAGMA cache_size = -512", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db, busyTimeoutMs());
    return std::unique_ptr<Connection>(new Connection(db));
}

// Neither mode includes SQLITE_OPEN_CREATE, so a missing file is an error here and not a new empty
// store.
std::unique_ptr<Connection> Connection::openFile(const std::string& path, bool readOnly,
                                                 std::string* error) {
    return open(plainFileName(path), readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE,
                error);
}

std::unique_ptr<Connection> Connection::createFile(const std::string& path, std::string* error) {
    return open(plainFileName(path), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error);
}

std::unique_ptr<Connection> Connection::openMemory(std::string* error) {
    return open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, error);
}

// Calls with the same SQL share one prepared statement, so two live Statements for it would
// disturb each other's bindings and cursor. A failed prepare is not kept: the caller gets an empty
// Statement whose step() returns SQLITE_MISUSE, and the next call tries again.
Statement Connection::cached(const char* sql) {
    auto found = m_statements.find(sql);
    if (found != m_statements.end()) {
        return Statement(found->second);
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
            SQLITE_OK ||
        statement == nullptr) {
        sqlite3_finalize(statement);
        return Statement(nullptr);
    }
    m_statements.emplace(sql, statement);
    return Statement(statement);
}

bool Connection::exec(const char* sql, std::string* error) {
    char* message = nullptr;
    const int code = sqlite3_exec(m_db, sql, nullptr, nullptr, &message);
    if (code != SQLITE_OK) {
        setError(error, message != nullptr ? message : sqlite3_errstr(code));
    }
    sqlite3_free(message);
    return code == SQLITE_OK;
}

bool Connection::execInTransaction(const std::string& sql, std::string* error) {
    // IMMEDIATE takes the write lock up front, so a busy store fails before any of `sql` has run.
    if (!exec("BEGIN IMMEDIATE", error)) {
        return false;
    }
    if (!exec(sql.c_str(), error) || !exec("COMMIT", error)) {
        // Some errors make SQLite roll back by itself, while a COMMIT that finds the store busy
        // leaves the transaction open. Autocommit is 0 only in the latter case, and the ROLLBACK
        // passes no `error` so that the first message stays.
        if (sqlite3_get_autocommit(m_db) == 0) {
            exec("ROLLBACK");
        }
        return false;
    }
    return true;
}

std::string valueTooLongMessage() {
    return "a value would be longer than " + std::to_string(kMostValueBytes) +
           " bytes, the most a model store holds";
}

std::string Connection::lastError() const {
    if ((sqlite3_errcode(m_db) & 0xff) == SQLITE_TOOBIG) {
        return valueTooLongMessage();
    }
    return sqlite3_errmsg(m_db);
}

ReadStatus Connection::readFailure(int code) const {
    using Kind = ReadStatus::Kind;
    // The low byte is the primary code: SQLITE_BUSY_SNAPSHOT, 517, masks to 5, SQLITE_BUSY.
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return {Kind::kLocked, "the store is locked by another connection (waited " +
                                       std::to_string(busyTimeoutMs()) + " ms)"};
        case SQLITE_IOERR:
            return {Kind::kIOError, "an input/output error stopped the read (" + lastError() + ")"};
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return {Kind::kDamaged,
                    "the file is damaged or not a model store (" + lastError() + ")"};
        case SQLITE_TOOBIG:
            return {Kind::kDamaged, lastError()};
        // A missing table shows up as SQLITE_ERROR when the query is prepared, and as
        // SQLITE_MISUSE once the empty Statement from cached() is stepped, so both mean a file
        // without the expected schema.
        case SQLITE_MISUSE:
        case SQLITE_ERROR:
            return {Kind::kDamaged, "the file is not a model store (" + lastError() + ")"};
        default:
            return {Kind::kUnavailable, lastError()};
    }
}

}  // namespace zrdataio::sqlite
