// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "dataio/ReadStatus.h"

namespace zrdataio::sqlite {

// How long a statement waits for another connection's lock before it gives
// up: long enough that a writer gets its turn between readers' short
// transactions, short enough that a store held locked fails a call within
// seconds. The environment variable ZRDATAIO_BUSY_TIMEOUT_MS (a whole number
// of milliseconds up to kMaxBusyTimeoutMs) sets another time.
inline constexpr int kDefaultBusyTimeoutMs = 5000;
inline constexpr int kMaxBusyTimeoutMs = 600000;

// The busy timeout that new connections get, in milliseconds.
int busyTimeoutMs();

// The longest value, text or blob, that a connection to a model store reads
// or writes, in bytes (SQLite's SQLITE_LIMIT_LENGTH, which also bounds a
// whole row). A store's values are names, row types and descriptions of a
// line or two; without the bound a crafted store (a generated column, a
// trigger) could make one value of gigabytes.
inline constexpr int kMostValueBytes = 1024 * 1024;

// Why a value past kMostValueBytes is refused, for stores of either kind.
std::string valueTooLongMessage();

// A prepared statement borrowed from a connection's cache for one use. It is
// reset and its bindings cleared when the borrow ends, so the next borrower
// finds it fresh and no read transaction stays open. A failed bind makes
// every later step fail with its code (SQLITE_TOOBIG for a value past
// kMostValueBytes).
class Statement {
  public:
    explicit Statement(sqlite3_stmt* statement) : m_statement(statement) {}
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;

    // False when the statement could not be prepared.
    explicit operator bool() const { return m_statement != nullptr; }

    // Binds to the 1-based parameter.
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, const std::string& text);
    Statement& bindNull(int index);

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    // Runs the statement to its end; true on SQLITE_DONE.
    bool run();

    std::int64_t integer(int column) const;
    // The column's integer, or `fallback` when it is NULL.
    std::int64_t integerOr(int column, std::int64_t fallback) const;
    double real(int column) const;
    bool isNull(int column) const;
    // The column's storage class: SQLITE_INTEGER, SQLITE_TEXT, SQLITE_NULL, ...
    int type(int column) const;
    // The column's text; empty for NULL.
    std::string text(int column) const;
    const char* textPointer(int column) const;
    // The column's value as SQL's quote() writes it; empty when that cannot
    // be worked out. For naming a row, not for reading many.
    std::string quoted(int column) const;

  private:
    // Keeps the first failed bind's code for every later step to return:
    // SQLITE_TOOBIG as it is, any other as SQLITE_MISUSE.
    void noteBind(int code);

    sqlite3_stmt* m_statement;
    int m_bindCode = SQLITE_OK;
};

// One open SQLite connection with its prepared statements, kept for reuse
// and finalized when the connection closes.
class Connection {
  public:
    // Opens an existing file without ever creating it; read-only when asked.
    // Paths are always file names, never URIs.
    static std::unique_ptr<Connection> openFile(const std::string& path, bool readOnly,
                                                std::string* error);
    // Creates the file, which must not exist.
    static std::unique_ptr<Connection> createFile(const std::string& path, std::string* error);
    // A private database in memory.
    static std::unique_ptr<Connection> openMemory(std::string* error);

    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The cached statement for this SQL text, prepared on first use. The
    // key is the text's address: pass string literals only. An empty
    // Statement when the SQL cannot be prepared (no such table, not a
    // database, ...); a failed preparation is tried again next time.
    Statement cached(const char* sql);

    // Runs SQL text of one or more statements; false with the engine's
    // message in `error`.
    bool exec(const char* sql, std::string* error = nullptr);

    // Runs the SQL text in one transaction: all of it or none of it.
    bool execInTransaction(const std::string& sql, std::string* error = nullptr);

    // The engine's message for the last failure; for a value past
    // kMostValueBytes, one that names the bound.
    std::string lastError() const;

    // Why a statement of this connection failed with `code` (an error code
    // of step(), or SQLITE_MISUSE for a statement that could not be
    // prepared), as a read failure.
    ReadStatus readFailure(int code) const;

    sqlite3* handle() const { return m_db; }

  private:
    explicit Connection(sqlite3* db);
    static std::unique_ptr<Connection> open(const std::string& name, int flags, std::string* error);

    sqlite3* m_db;
    std::unordered_map<const char*, sqlite3_stmt*> m_statements;
};

}  // namespace zrdataio::sqlite
