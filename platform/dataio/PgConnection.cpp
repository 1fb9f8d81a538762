// SPDX-License-Identifier: Apache-2.0
#include "dataio/PgConnection.h"

#include <libpq-fe.h>
#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace zrdataio::pg {

namespace {

// The busy timeout of docs/model-store.md, as the server's lock wait.
std::string lockTimeoutMs() {
    // The whole text has to be a number from 0 to 600000, otherwise the default of 5000 holds. So
    // "250" gives 250, while "5s" (the parse stops at the s) and "700000" (not clamped to the
    // limit) both give 5000.
    const char* text = std::getenv("ZRDATAIO_BUSY_TIMEOUT_MS");
    if (text != nullptr && *text != '\0') {
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        if (*end == '\0' && value >= 0 && value <= 600000) {
            // 0 is "no wait" for the file, but "wait for ever" for the server.
            return std::to_string(value == 0 ? 1 : value);
        }
    }
    return "5000";
}

// libpq's message as one line: its first line, without the trailing newline.
std::string firstLine(const char* message) {
    // A null message is read as empty text, so the steps below need no check for it. Only the
    // "ERROR" severity is cut off; a line that begins with another one keeps it.
    std::string text = message != nullptr ? message : "";
    const size_t end = text.find('\n');
    if (end != std::string::npos) {
        text.resize(end);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) {
        text.pop_back();
    }
    const std::string prefix = "ERROR:  ";
    if (text.rfind(prefix, 0) == 0) {
        text.erase(0, prefix.size());
    }
    return text;
}

}  // namespace

// Takes ownership of the libpq result: copies of a Result share it, and the last one to go clears
// it. libpq reports a null result as a fatal error, so that case ends as not ok as well. A COPY
// that has just started is not ok here either, which is why beginCopy looks at the status itself.
Result::Result(pg_result* result) : m_result(result, PQclear) {
    const ExecStatusType status = PQresultStatus(result);
    m_ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

int Result::rows() const {
    return m_result ? PQntuples(m_result.get()) : 0;
}

bool Result::isNull(int row, int column) const {
    return PQgetisnull(m_result.get(), row, column) != 0;
}

// The pointer belongs to the libpq result, so it is valid only while some copy of this Result
// lives. SQL NULL comes back as an empty string; isNull tells the two apart.
const char* Result::textPointer(int row, int column) const {
    return PQgetvalue(m_result.get(), row, column);
}

std::string Result::text(int row, int column) const {
    return std::string(textPointer(row, column),
                       static_cast<size_t>(PQgetlength(m_result.get(), row, column)));
}

// Relies on run and query asking for results in text format. A NULL field reads as 0 here, so a
// column that may be NULL needs integerOr.
std::int64_t Result::integer(int row, int column) const {
    return std::strtoll(textPointer(row, column), nullptr, 10);
}

std::int64_t Result::integerOr(int row, int column, std::int64_t fallback) const {
    return isNull(row, column) ? fallback : integer(row, column);
}

Connection::~Connection() {
    PQfinish(m_connection);
}

std::unique_ptr<Connection> Connection::open(const std::string& uri, std::string* error) {
    // Blocks until the connection is made or has failed. libpq hands back an object for a failed
    // attempt too, which must still be finished, so the unique_ptr takes it before the status is
    // looked at.
    pg_conn* raw = PQconnectdb(uri.c_str());
    std::unique_ptr<Connection> connection(new Connection(raw));
    // The server's notices (a warning as it shuts down) never reach standard
    // error: what failed is said in the one line of the caller's error.
    PQsetNoticeProcessor(
        raw, [](void* /*unused*/, const char* /*notice*/) {}, nullptr);
    if (raw == nullptr || PQstatus(raw) != CONNECTION_OK) {
        if (error != nullptr) {
            *error = "cannot connect to the server: " +
                     firstLine(raw != nullptr ? PQerrorMessage(raw) : "out of memory");
        }
        return nullptr;
    }
    // set_config rather than SET, because SET takes no bound parameters; the false makes each
    // setting last for the session and not just the transaction. The lock wait is a bare number,
    // which the server reads as milliseconds.
    const Result settings = connection->run(
        "SELECT set_config('lock_timeout', $1, false), "
        "set_config('client_encoding', 'UTF8', false)",
        {lockTimeoutMs()});
    if (!settings.ok()) {
        if (error != nullptr) {
            *error = connection->lastError();
        }
        return nullptr;
    }
    return connection;
}

// `raw` is the pointer that `result` already owns, so it must be used while `result` lives. A
// success leaves the earlier message in place, so lastError has a meaning only after a failure.
bool Connection::noteResult(const Result& result, pg_result* raw) {
    if (!result.ok()) {
        const char* message = raw != nullptr ? PQresultErrorMessage(raw) : nullptr;
        m_lastError = firstLine(
            message != nullptr && *message != '\0' ? message : PQerrorMessage(m_connection));
    }
    return result.ok();
}

bool Connection::exec(const char* sql) {
    pg_result* raw = PQexec(m_connection, sql);
    const Result result(raw);
    return noteResult(result, raw);
}

Result Connection::run(const char* sql, const std::vector<Value>& values) {
    // Only a successful preparation is stored. After a failed one the map's size is unchanged, so
    // the next attempt takes the same name: with two statements held, the third is "zr3" until it
    // succeeds.
    auto prepared = m_prepared.find(sql);
    if (prepared == m_prepared.end()) {
        const std::string name = "zr" + std::to_string(m_prepared.size() + 1);
        pg_result* raw = PQprepare(m_connection, name.c_str(), sql, 0, nullptr);
        Result made(raw);
        if (!noteResult(made, raw)) {
            return made;
        }
        prepared = m_prepared.emplace(sql, name).first;
    }
    // These pointers reach into the strings of `values`, which the caller keeps alive for the
    // call. An absent value becomes a null pointer, which libpq sends as SQL NULL.
    std::vector<const char*> texts;
    texts.reserve(values.size());
    for (const Value& value : values) {
        texts.push_back(value ? value->c_str() : nullptr);
    }
    pg_result* raw =
        PQexecPrepared(m_connection, prepared->second.c_str(), static_cast<int>(texts.size()),
                       texts.data(), nullptr, nullptr, 0);
    Result result(raw);
    noteResult(result, raw);
    return result;
}

Result Connection::query(const char* sql) {
    pg_result* raw = PQexec(m_connection, sql);
    Result result(raw);
    noteResult(result, raw);
    return result;
}

bool Connection::copyIn(const char* copySql, const std::string& data) {
    return beginCopy(copySql) && sendCopy(data) && endCopy();
}

bool Connection::beginCopy(const char* copySql) {
    pg_result* started = PQexec(m_connection, copySql);
    // A started COPY has a status that Result does not count as ok, so it is tested by hand. On
    // failure a Result takes over the pointer and records the message; on success it is cleared
    // directly, and the connection stays in COPY mode until endCopy.
    if (PQresultStatus(started) != PGRES_COPY_IN) {
        const Result failed(started);
        return noteResult(failed, started);
    }
    PQclear(started);
    m_copyFailed = false;
    return true;
}

bool Connection::sendCopy(const std::string& data) {
    // After one failed part the later ones are skipped, so the first message is kept and endCopy
    // still knows to abandon the COPY.
    if (!m_copyFailed &&
        PQputCopyData(m_connection, data.data(), static_cast<int>(data.size())) != 1) {
        m_copyFailed = true;
        m_lastError = firstLine(PQerrorMessage(m_connection));
    }
    return !m_copyFailed;
}

bool Connection::endCopy() {
    // Giving PQputCopyEnd a message makes the server fail the COPY, so the rows that did arrive
    // are not kept. `sent` is false in that case even when the call itself succeeds.
    const bool sent =
        PQputCopyEnd(m_connection, m_copyFailed ? "the rows could not be sent" : nullptr) == 1 &&
        !m_copyFailed;
    bool ok = true;
    // Every result of the COPY, so that the connection is ready for the next statement.
    pg_result* raw = nullptr;
    while ((raw = PQgetResult(m_connection)) != nullptr) {
        const Result result(raw);
        // noteResult stands first so that it runs for each result, even once `ok` is false.
        ok = noteResult(result, raw) && ok;
    }
    if (!sent && ok) {
        m_lastError = firstLine(PQerrorMessage(m_connection));
    }
    return ok && sent;
}

std::string Connection::lastError() const {
    if (lost()) {
        return "the connection to the server was lost (" + firstLine(PQerrorMessage(m_connection)) +
               ")";
    }
    return m_lastError;
}

// The state as libpq last knew it; nothing is sent to find out. A server that went away shows here
// only after some call on the connection has failed.
bool Connection::lost() const {
    return PQstatus(m_connection) != CONNECTION_OK;
}

bool Connection::inTransaction() const {
    const PGTransactionStatusType status = PQtransactionStatus(m_connection);
    // A transaction that an error has aborted still counts as open, since the server refuses
    // further statements until it is rolled back.
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

void Connection::rollback() {
    if (inTransaction()) {
        // The ROLLBACK may fail and overwrite the message, so the reason that led here is put back
        // for a caller who asks afterwards.
        const std::string kept = m_lastError;
        exec("ROLLBACK");
        m_lastError = kept;
    }
}

bool Connection::waitForNotification(int timeoutMs, const std::string& payload) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool came = false;
    for (;;) {
        if (PQconsumeInput(m_connection) == 0) {
            return false;
        }
        // The queue is emptied even after a match, and notifications with another payload are
        // dropped. Each one is allocated by libpq and must be freed.
        for (PGnotify* notification = PQnotifies(m_connection); notification != nullptr;
             notification = PQnotifies(m_connection)) {
            came = came || payload == notification->extra;
            PQfreemem(notification);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Tested after the input was read, so a timeout of 0 still looks once. When poll runs out
        // of time it returns 0, and the loop makes one last pass before ending here.
        if (came || left.count() <= 0) {
            return came;
        }
        pollfd watched{PQsocket(m_connection), POLLIN, 0};
        if (watched.fd < 0 || ::poll(&watched, 1, static_cast<int>(left.count())) < 0) {
            return false;
        }
    }
}

bool isServerUri(const std::string& path) {
    return path.rfind("postgresql://", 0) == 0 || path.rfind("postgres://", 0) == 0;
}

std::string withoutPassword(const std::string& uri) {
    std::string shown = uri;
    const size_t scheme = shown.find("://");
    const size_t authorityStart = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t at = shown.find('@', authorityStart);
    const size_t authorityEnd = shown.find_first_of("/?", authorityStart);
    if (at != std::string::npos && (authorityEnd == std::string::npos || at < authorityEnd)) {
        const size_t colon = shown.find(':', authorityStart);
        if (colon != std::string::npos && colon < at) {
            shown.erase(colon, at - colon);
        }
    }
    // A password among the parameters: password=...&
    for (size_t found = shown.find("password="); found != std::string::npos;
         found = shown.find("password=", found + 1)) {
        if (found == 0 || (shown[found - 1] != '?' && shown[found - 1] != '&')) {
            continue;
        }
        const size_t end = shown.find('&', found);
        // One separator goes with the parameter. "?x=1&password=a&y=2" loses the & before it and
        // becomes "?x=1&y=2"; "?password=a&x=1" loses the & after it and becomes "?x=1".
        const size_t from = shown[found - 1] == '&' ? found - 1 : found;
        const size_t to = end == std::string::npos  ? shown.size()
                          : shown[found - 1] == '&' ? end
                                                    : end + 1;
        shown.erase(from, to - from);
        // Steps back so that the next search begins where the text was cut out, which finds a
        // second password that followed directly.
        found = from == 0 ? 0 : from - 1;
    }
    // When the password was the only parameter, its ? is left over and goes here.
    if (!shown.empty() && (shown.back() == '?' || shown.back() == '&')) {
        shown.pop_back();
    }
    return shown;
}

// Tabs part the columns and newlines end the rows of COPY's text format, so both are escaped
// inside a value. Doubling the backslash also keeps a value of \N from being read as NULL.
void appendCopyField(std::string& line, const std::string& value) {
    for (char ch : value) {
        switch (ch) {
            case '\\':
                line += "\\\\";
                break;
            case '\t':
                line += "\\t";
                break;
            case '\n':
                line += "\\n";
                break;
            case '\r':
                line += "\\r";
                break;
            default:
                line += ch;
        }
    }
}

}  // namespace zrdataio::pg
