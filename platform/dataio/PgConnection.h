// SPDX-License-Identifier: Apache-2.0
#pragma once

// A connection to a model store on a PostgreSQL server, over libpq: every
// statement with its values as parameters, prepared once per connection.
// Shared by the server backend and the store functions; not exported.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct pg_conn;
struct pg_result;

namespace zrdataio::pg {

// A parameter of a statement: its text, or nothing for NULL.
using Value = std::optional<std::string>;

// The answer of one statement; owns the libpq result.
class Result {
  public:
    Result() = default;
    explicit Result(pg_result* result);

    // Whether the statement ran (with rows or without).
    bool ok() const { return m_ok; }
    int rows() const;
    bool isNull(int row, int column) const;
    std::string text(int row, int column) const;
    const char* textPointer(int row, int column) const;
    std::int64_t integer(int row, int column) const;
    std::int64_t integerOr(int row, int column, std::int64_t fallback) const;

  private:
    std::shared_ptr<pg_result> m_result;
    bool m_ok = false;
};

class Connection {
  public:
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Connects as the URI says (credentials from it, PGPASSFILE or libpq's
    // environment), with the lock wait of the busy timeout; null with the
    // reason in `error`, the password never in it.
    static std::unique_ptr<Connection> open(const std::string& uri, std::string* error);

    // Runs fixed SQL text without parameters (transaction control, the
    // schema); false with the reason kept for lastError().
    bool exec(const char* sql);
    // Runs a statement with its values bound, prepared at its first use on
    // this connection (keyed by the text's address, so `sql` is a constant).
    Result run(const char* sql, const std::vector<Value>& values = {});
    // Runs fixed SQL text without parameters and hands back its rows (a
    // FETCH from a cursor).
    Result query(const char* sql);
    // Sends `data`, in COPY's text format, to a `COPY ... FROM STDIN`.
    bool copyIn(const char* copySql, const std::string& data);
    // The same in parts, for more rows than are held at once: begin, send
    // each part, end (which says whether the server took them all).
    bool beginCopy(const char* copySql);
    bool sendCopy(const std::string& data);
    bool endCopy();

    // The last failure as one line, or the connection's own state.
    std::string lastError() const;
    // Whether the server went away (the connection is unusable).
    bool lost() const;
    // Rolls back an open transaction, if any.
    void rollback();
    bool inTransaction() const;

    // Waits up to `timeoutMs` for a notification on a channel listened to
    // whose payload is `payload`; true when one came (several that came at
    // once count as one).
    bool waitForNotification(int timeoutMs, const std::string& payload);

    pg_conn* handle() const { return m_connection; }

  private:
    explicit Connection(pg_conn* connection) : m_connection(connection) {}
    bool noteResult(const Result& result, pg_result* raw);

    pg_conn* m_connection;
    std::unordered_map<const char*, std::string> m_prepared;
    std::string m_lastError;
    bool m_copyFailed = false;
};

// Whether a model path names a store on a server: a connection URI.
bool isServerUri(const std::string& path);

// The URI without its password (user:password@ or password=...), for messages.
std::string withoutPassword(const std::string& uri);

// A value as COPY's text format writes it in a column.
void appendCopyField(std::string& line, const std::string& value);

}  // namespace zrdataio::pg
