// SPDX-License-Identifier: Apache-2.0
#include "dataio/ModelCopy.h"

#include <cinttypes>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "dataio/ModelSchema.h"
#include "dataio/ModelSource.h"
#include "dataio/ModelStore.h"
#include "dataio/PgConnection.h"
#include "dataio/PgStore.h"
#include "dataio/SqliteConnection.h"
#include "dataio/StoreChecks.h"
#include "files/FileSafety.h"

namespace zrdataio {

namespace {

using Row = std::vector<pg::Value>;
using RowHandler = std::function<bool(const Row&)>;

// Rows a server sends at once while a table is read: enough to keep the
// round trips few, few enough that a table of millions is never held whole.
constexpr int kFetchRows = 10000;
// Bytes of COPY text sent to a server at once.
constexpr size_t kCopyChunkBytes = 1 << 20;

void setError(std::string* error, const std::string& text) {
    if (error != nullptr) {
        *error = text;
    }
}

// Per table of modelTables(), in its order: the SQL that reads the table in
// key order, writes a row, lists whether it exists, empties it. Made once
// from the schema's own names (no text from outside): the SQLite connection
// caches statements by the text's address.
struct TableSql {
    std::string select;
    std::string insert;  // SQLite, ?1...
    std::string copy;    // server: COPY ... FROM STDIN
    std::string cursor;  // server: DECLARE ... CURSOR
    std::string clear;
};

// A list of the table's columns, the first `count` of them: "a, b, c".
std::string columnList(const ModelTable& table, size_t count) {
    std::string list;
    // The index is not checked against the table, so count must not pass table.columns.size(); the
    // callers give that size or keyColumns.
    for (size_t i = 0; i < count; ++i) {
        list += i == 0 ? "" : ", ";
        list += table.columns[i];
    }
    return list;
}

// For a table t of columns a, b, c with one key column this gives SELECT a, b, c FROM t ORDER BY a
// and INSERT INTO t (a, b, c) VALUES (?1, ?2, ?3). All the texts share one column order, so a row
// read by select fits insert and copy by position alone.
TableSql sqlOf(const ModelTable& table) {
    const std::string columns = columnList(table, table.columns.size());
    std::string parameters;
    for (size_t i = 1; i <= table.columns.size(); ++i) {
        parameters += i == 1 ? "?" : ", ?";
        parameters += std::to_string(i);
    }
    const std::string name = table.name;
    TableSql sql;
    sql.select = "SELECT " + columns;
    sql.select += " FROM " + name;
    sql.select += " ORDER BY " + columnList(table, table.keyColumns);
    sql.insert = "INSERT INTO " + name;
    sql.insert += " (" + columns + ") VALUES (";
    sql.insert += parameters + ")";
    sql.copy = "COPY " + name;
    sql.copy += " (" + columns + ") FROM STDIN";
    // The cursor wraps the same select, so both kinds of source read the same columns by the same
    // key.
    sql.cursor = "DECLARE zr_copy NO SCROLL CURSOR FOR " + sql.select;
    sql.clear = "DELETE FROM " + name;
    return sql;
}

// The static vector is built on the first call and does not change after it, so the c_str()
// pointers given to cached() keep their address and text. Element t belongs to modelTables()[t],
// an index the callers rely on.
const std::vector<TableSql>& tableSql() {
    static const std::vector<TableSql> made = [] {
        std::vector<TableSql> all;
        all.reserve(modelTables().size());
        for (const ModelTable& table : modelTables()) {
            all.push_back(sqlOf(table));
        }
        return all;
    }();
    return made;
}

// A store read as one commit left it, table by table.
class CopySource {
  public:
    virtual ~CopySource() = default;
    // Hands every row of the table to `row` in key order; false with the
    // reason in `error`. A table the store lacks hands nothing and is true,
    // with `held` false.
    virtual bool readTable(size_t table, const RowHandler& row, bool& held, std::string* error) = 0;
};

// The destination, inside its one transaction.
class CopyDestination {
  public:
    // A destination dropped before its commit undoes its work: both derived destructors roll back,
    // so copyTables can return at the first failure without cleaning up.
    virtual ~CopyDestination() = default;
    virtual long stepsHeld(std::string* error) = 0;  // -1 on a failure
    virtual bool clear(std::string* error) = 0;
    // Tables are written one at a time: beginTable, then addRow for each row, then endTable. On a
    // server the connection is inside a COPY between the first and the last, so no other statement
    // may run on it there.
    virtual bool beginTable(size_t table, std::string* error) = 0;
    virtual bool addRow(const Row& row, std::string* error) = 0;
    virtual bool endTable(std::string* error) = 0;
    virtual bool commit(std::string* error) = 0;
};

// ---- A store file ---------------------------------------------------------

// A value as the file holds it, as text: a real number with every digit it
// needs to come back the same.
pg::Value fileValue(const sqlite::Statement& query, int column) {
    // The storage class of this one value decides, not the declared type of its column, since
    // SQLite lets the two differ.
    switch (query.type(column)) {
        case SQLITE_NULL:
            return std::nullopt;
        case SQLITE_FLOAT: {
            // 17 significant digits bring back any finite double: 0.1 is written
            // 0.10000000000000001. The longest such form, with sign and three-digit exponent, has
            // 24 characters, so 32 hold it and the closing zero.
            char text[32];
            std::snprintf(text, sizeof text, "%.17g", query.real(column));
            return std::string(text);
        }
        default:
            return query.text(column);
    }
}

class FileSource final : public CopySource {
  public:
    explicit FileSource(sqlite::Connection& connection) : m_connection(connection) {}

    bool readTable(size_t table, const RowHandler& row, bool& held, std::string* error) override {
        // Asking sqlite_master first tells a table that an old file lacks, which is no failure,
        // from a select that cannot be prepared, which is one.
        sqlite::Statement exists =
            m_connection.cached("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
        exists.bind(1, std::string(modelTables()[table].name));
        held = exists.step() == SQLITE_ROW;
        if (!held) {
            return true;
        }
        sqlite::Statement query = m_connection.cached(tableSql()[table].select.c_str());
        const int columns = static_cast<int>(modelTables()[table].columns.size());
        Row values(static_cast<size_t>(columns));
        // A statement that could not be prepared gets SQLITE_MISUSE, skips the loop and ends in
        // the error branch below, so it cannot pass for an empty table.
        int code = query ? query.step() : SQLITE_MISUSE;
        for (; code == SQLITE_ROW; code = query.step()) {
            for (int c = 0; c < columns; ++c) {
                // A pg::Value carries text or null and has nothing to mark a blob, so the copy
                // stops rather than hand the bytes on as text.
                if (query.type(c) == SQLITE_BLOB) {
                    setError(error, std::string("table ") + modelTables()[table].name +
                                        " holds a blob in column " +
                                        modelTables()[table].columns[static_cast<size_t>(c)]);
                    return false;
                }
                values[static_cast<size_t>(c)] = fileValue(query, c);
            }
            // The same values are filled again for the next row, so the handler must use them
            // before it returns. Its false ends the read, with the reason left to the handler.
            if (!row(values)) {
                return false;
            }
        }
        // Any other code means that the rows broke off; taking it for the end would copy part of a
        // table and report success.
        if (code != SQLITE_DONE) {
            setError(error, m_connection.readFailure(code).message());
            return false;
        }
        return true;
    }

  private:
    sqlite::Connection& m_connection;
};

// Writes rows through one cached INSERT per table. begin() must succeed before copyTables gets the
// object, as commit() and the rollback in the destructor act on the transaction it opens.
class FileDestination final : public CopyDestination {
  public:
    explicit FileDestination(std::unique_ptr<sqlite::Connection> connection)
        : m_owned(std::move(connection)), m_connection(m_owned.get()) {}
    // Borrows the connection, which must outlive this object; m_owned stays null, so the caller's
    // database is still open after the copy.
    explicit FileDestination(sqlite::Connection& connection) : m_connection(&connection) {}
    ~FileDestination() override {
        // Autocommit is 0 while a transaction is open, so this undoes a copy that stopped early
        // and does nothing after a commit.
        if (sqlite3_get_autocommit(m_connection->handle()) == 0) {
            m_connection->exec("ROLLBACK");
        }
    }

    // IMMEDIATE takes the write lock at once, so no other writer can add steps between the count
    // in stepsHeld and the commit.
    bool begin(std::string* error) { return m_connection->exec("BEGIN IMMEDIATE", error); }

    long stepsHeld(std::string* error) override {
        sqlite::Statement count =
            m_connection->cached("SELECT count(DISTINCT step_id) FROM text_recipe_rows");
        if (!count || count.step() != SQLITE_ROW) {
            setError(error, m_connection->lastError());
            return -1;
        }
        return static_cast<long>(count.integer(0));
    }

    // Runs from the last table to the first: with three tables t takes the values 2, 1, 0. The
    // test compares before it subtracts, so the body never sees a wrapped unsigned index.
    bool clear(std::string* error) override {
        // Members before their sets, which they refer to.
        for (size_t t = modelTables().size(); t-- > 0;) {
            if (!m_connection->exec(tableSql()[t].clear.c_str(), error)) {
                return false;
            }
        }
        return true;
    }

    bool beginTable(size_t table, std::string* /*error*/) override {
        m_table = table;
        return true;
    }

    bool addRow(const Row& row, std::string* error) override {
        // The text of a table's insert keeps one address, by which cached() finds the statement
        // again for the next row.
        sqlite::Statement insert = m_connection->cached(tableSql()[m_table].insert.c_str());
        for (size_t c = 0; c < row.size(); ++c) {
            // SQLite counts parameters from 1, so row[0] belongs to ?1.
            const int index = static_cast<int>(c + 1);
            if (row[c]) {
                insert.bind(index, *row[c]);  // the column's affinity makes numbers of numbers
            } else {
                insert.bindNull(index);
            }
        }
        if (!insert.run()) {
            setError(error, std::string("table ") + modelTables()[m_table].name + ": " +
                                m_connection->lastError());
            return false;
        }
        return true;
    }

    bool endTable(std::string* /*error*/) override { return true; }

    bool commit(std::string* error) override { return m_connection->exec("COMMIT", error); }

  private:
    // Declared before m_connection, because members are initialised in this order and the owning
    // constructor takes m_owned.get() for m_connection.
    std::unique_ptr<sqlite::Connection> m_owned;
    sqlite::Connection* m_connection;
    size_t m_table = 0;
};

// ---- A store on a server -------------------------------------------------

class ServerSource final : public CopySource {
  public:
    explicit ServerSource(pg::Connection& connection) : m_connection(connection) {}

    bool readTable(size_t table, const RowHandler& row, bool& held, std::string* error) override {
        // No lookup is made here: a table missing on the server makes the DECLARE fail, and the
        // copy with it.
        held = true;
        // A cursor declared without WITH HOLD lives only inside a transaction, here the one that
        // withSource opened.
        if (!m_connection.exec(tableSql()[table].cursor.c_str())) {
            setError(error, m_connection.lastError());
            return false;
        }
        const size_t columns = modelTables()[table].columns.size();
        Row values(columns);
        const std::string fetch = "FETCH " + std::to_string(kFetchRows) + " FROM zr_copy";
        for (;;) {
            const pg::Result part = m_connection.query(fetch.c_str());
            if (!part.ok()) {
                setError(error, m_connection.lastError());
                return false;
            }
            for (int r = 0; r < part.rows(); ++r) {
                for (size_t c = 0; c < columns; ++c) {
                    const int column = static_cast<int>(c);
                    // The null flag is asked first to keep NULL apart from an empty string.
                    values[c] = part.isNull(r, column) ? pg::Value() : part.text(r, column);
                }
                if (!row(values)) {
                    return false;
                }
            }
            // A short part is the last one. A table of 25000 rows comes as 10000, 10000 and 5000;
            // one of 20000 needs a third fetch, which gives 0 rows.
            if (part.rows() < kFetchRows) {
                break;
            }
        }
        // Closing frees the name zr_copy, which the next table declares again in the same
        // transaction. The comma expression sets the error and yields false.
        return m_connection.exec("CLOSE zr_copy") ||
               (setError(error, m_connection.lastError()), false);
    }

  private:
    pg::Connection& m_connection;
};

// Writes rows as COPY text gathered in m_data, so a table costs one COPY and a few sends rather
// than a statement for each row.
class ServerDestination final : public CopyDestination {
  public:
    explicit ServerDestination(std::unique_ptr<pg::Connection> connection)
        : m_connection(std::move(connection)) {}
    ~ServerDestination() override { m_connection->rollback(); }

    // LOCK TABLE holds until the transaction ends, so it has to follow BEGIN. This mode conflicts
    // with itself and with the locks of INSERT, UPDATE and DELETE, while plain reads go on, so the
    // count in stepsHeld stays true until the commit.
    bool begin(std::string* error) {
        // Writers take their turns, as every writer of rows does.
        if (!m_connection->exec("BEGIN") ||
            !m_connection->exec("LOCK TABLE text_recipe_rows IN SHARE ROW EXCLUSIVE MODE")) {
            setError(error, m_connection->lastError());
            return false;
        }
        return true;
    }

    long stepsHeld(std::string* error) override {
        const pg::Result count =
            m_connection->run("SELECT count(DISTINCT step_id) FROM text_recipe_rows");
        if (!count.ok()) {
            setError(error, m_connection->lastError());
            return -1;
        }
        return static_cast<long>(count.integer(0, 0));
    }

    bool clear(std::string* error) override {
        for (size_t t = modelTables().size(); t-- > 0;) {
            if (!m_connection->exec(tableSql()[t].clear.c_str())) {
                setError(error, m_connection->lastError());
                return false;
            }
        }
        return true;
    }

    bool beginTable(size_t table, std::string* error) override {
        m_table = table;
        m_data.clear();
        if (!m_connection->beginCopy(tableSql()[table].copy.c_str())) {
            setError(error, m_connection->lastError());
            return false;
        }
        return true;
    }

    // Appends one line of COPY text: the row 5, NULL, ab becomes 5, tab, \N, tab, ab, newline. The
    // marker \N bypasses appendCopyField, since an escaped backslash would make it ordinary text.
    bool addRow(const Row& row, std::string* error) override {
        for (size_t c = 0; c < row.size(); ++c) {
            if (c > 0) {
                m_data += '\t';
            }
            if (row[c]) {
                pg::appendCopyField(m_data, *row[c]);
            } else {
                m_data += "\\N";
            }
        }
        m_data += '\n';
        // Checked once the line is complete, so a chunk ends at the end of a row and passes 1 MiB
        // by at most that row.
        return m_data.size() < kCopyChunkBytes || flush(error);
    }

    bool endTable(std::string* error) override {
        // The server may report a refused row only when the COPY ends, so the result of endCopy
        // decides whether the table was taken. The message set here replaces that of flush and
        // adds the table's name.
        if (!flush(error) || !m_connection->endCopy()) {
            setError(error, std::string("table ") + modelTables()[m_table].name + ": " +
                                m_connection->lastError());
            return false;
        }
        return true;
    }

    bool commit(std::string* error) override {
        if (!m_connection->exec("COMMIT")) {
            setError(error, m_connection->lastError());
            return false;
        }
        return true;
    }

  private:
    bool flush(std::string* error) {
        // An empty buffer, as for a table without rows, counts as sent.
        const bool sent = m_data.empty() || m_connection->sendCopy(m_data);
        m_data.clear();
        if (!sent) {
            setError(error, m_connection->lastError());
        }
        return sent;
    }

    std::unique_ptr<pg::Connection> m_connection;
    size_t m_table = 0;
    // Complete lines of the current COPY that have not been sent yet.
    std::string m_data;
};

// Moves every table from the source into the destination's open transaction.
bool copyTables(CopySource& source, CopyDestination& destination, bool replace,
                CopySummary& summary, std::string* error) {
    // Counted after begin() has shut out other writers, so the choice to refuse or replace still
    // holds at the commit.
    const long held = destination.stepsHeld(error);
    if (held < 0) {
        return false;
    }
    if (held > 0 && !replace) {
        setError(error, "the destination holds " + std::to_string(held) +
                            (held == 1 ? " step" : " steps") + "; --replace replaces its model");
        return false;
    }
    // Past the check above this exceeds 0 only when replace is set, so it is the number of steps
    // that clear() removes.
    summary.steps = held;
    if (replace && !destination.clear(error)) {
        return false;
    }
    // Goes forward through modelTables(), so the sets are there before the members that refer to
    // them; clear() goes the other way.
    for (size_t t = 0; t < modelTables().size(); ++t) {
        bool tableHeld = false;
        if (!destination.beginTable(t, error)) {
            return false;
        }
        // Each row goes into addRow as it is read, so this function never holds a whole table. A
        // false from addRow also ends the read.
        const bool read = source.readTable(
            t,
            [&](const Row& row) {
                ++summary.rows;
                return destination.addRow(row, error);
            },
            tableHeld, error);
        if (!read || !destination.endTable(error)) {
            return false;
        }
        // A table the source lacks still passes through beginTable and endTable, with no rows, but
        // is not counted.
        summary.tables += tableHeld ? 1 : 0;
    }
    return destination.commit(error);
}

// Runs `work` with the source opened and read in one snapshot.
bool withSource(const std::string& path, std::string* error,
                const std::function<bool(CopySource&)>& work) {
    if (pg::isServerUri(path)) {
        std::unique_ptr<pg::Connection> connection = detail::openServerStore(path, error);
        if (!connection) {
            return false;
        }
        // REPEATABLE READ gives all the statements the snapshot of the first one, where READ
        // COMMITTED would take a new one for each table.
        if (!connection->exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")) {
            setError(error, connection->lastError());
            return false;
        }
        ServerSource source(*connection);
        return work(source);
    }
    return detail::readModelStore(path, error, [&](sqlite::Connection& connection) {
        // Without this each select would be a read transaction of its own, and a commit between
        // two tables would mix two states of the model.
        if (!connection.exec("BEGIN", error)) {
            return false;
        }
        FileSource source(connection);
        const bool done = work(source);
        // Ends the read transaction whether or not work succeeded; only the result of work is
        // passed on.
        connection.exec("COMMIT");
        return done;
    });
}

bool schemaHoldsNoTables(const std::string& uri, bool& empty, std::string* error) {
    std::unique_ptr<pg::Connection> connection = pg::Connection::open(uri, error);
    if (!connection) {
        return false;
    }
    // pg_class lists views, sequences and indexes as well as tables, so any of these makes the
    // schema count as not empty.
    const pg::Result count = connection->run(
        "SELECT count(*) FROM pg_class WHERE relnamespace = current_schema()::regnamespace");
    if (!count.ok()) {
        setError(error, connection->lastError());
        return false;
    }
    empty = count.integer(0, 0) == 0;
    return true;
}

bool copyToServer(CopySource& source, const std::string& uri, bool replace, CopySummary& summary,
                  std::string* error) {
    bool empty = false;
    // Only an empty schema is laid out. One that holds something goes straight to openServerStore,
    // whose failure ends the copy before a row moves.
    if (!schemaHoldsNoTables(uri, empty, error) ||
        (empty && !detail::createServerModel(uri, error))) {
        return false;
    }
    std::unique_ptr<pg::Connection> connection = detail::openServerStore(uri, error);
    if (!connection) {
        return false;
    }
    ServerDestination destination(std::move(connection));
    return destination.begin(error) && copyTables(source, destination, replace, summary, error);
}

bool fillFile(CopySource& source, const std::string& path, bool creating, bool replace,
              CopySummary& summary, std::string* error) {
    std::unique_ptr<sqlite::Connection> connection =
        sqlite::Connection::openFile(path, false, error);
    if (!connection) {
        return false;
    }
    // The new tables get a transaction of their own, finished before the BEGIN IMMEDIATE of the
    // copy, since SQLite does not nest transactions.
    if (creating && !connection->execInTransaction(modelSchemaSql(), error)) {
        return false;
    }
    const ReadStatus layout = detail::checkStoreLayout(*connection);
    if (!layout.ok()) {
        setError(error, layout.message());
        return false;
    }
    // The destination takes over the connection, so the local pointer is null from here on.
    FileDestination destination(std::move(connection));
    return destination.begin(error) && copyTables(source, destination, replace, summary, error);
}

bool copyToFile(CopySource& source, const std::string& path, bool replace, CopySummary& summary,
                std::string* error) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        // A new file takes its name only once it holds the whole model.
        return zrfiles::createWhole(
            path, 0666,
            [&](const std::string& temporaryPath, std::string* buildError) {
                return fillFile(source, temporaryPath, true, replace, summary, buildError);
            },
            error);
    }
    const ReadStatus file = detail::inspectStoreFile(path, info);
    if (!file.ok()) {
        setError(error, file.message());
        return false;
    }
    // An existing file is filled in place, so what it held before is kept by the destination's
    // transaction and not by a temporary file.
    return zrfiles::requireWriteBit(path, error) &&
           fillFile(source, path, false, replace, summary, error);
}

}  // namespace

namespace detail {

// The tables are laid out first because FileDestination only inserts into tables that are there.
// The database belongs to the caller, so the destination borrows it.
bool copyServerInto(const std::string& uri, sqlite::Connection& into, std::string* error) {
    if (!into.exec(modelSchemaSql(), error)) {
        return false;
    }
    return withSource(uri, error, [&](CopySource& from) {
        FileDestination destination(into);
        CopySummary moved;
        return destination.begin(error) && copyTables(from, destination, false, moved, error);
    });
}

// Reads all tables of from in one transaction, which ends on both outcomes of the copy. Passing
// replace as false means that a schema which already holds steps is refused.
bool copyIntoServer(sqlite::Connection& from, const std::string& uri, std::string* error) {
    if (!from.exec("BEGIN", error)) {
        return false;
    }
    FileSource source(from);
    CopySummary moved;
    const bool copied = copyToServer(source, uri, false, moved, error);
    from.exec("COMMIT");
    return copied;
}

}  // namespace detail

bool copyModel(const std::string& source, const std::string& destination, bool replace,
               CopySummary* summary, std::string* error) {
    if (source.empty() || destination.empty()) {
        setError(error, "no model store path given");
        return false;
    }
    // With replace, one store would be both read and emptied, so the two names are compared before
    // either store is opened.
    if (shownModelName(source) == shownModelName(destination)) {
        setError(error, "the source and the destination are the same store");
        return false;
    }
    // The counts are gathered here first, so a failed copy leaves the caller's summary as it was.
    CopySummary moved;
    const bool copied = withSource(source, error, [&](CopySource& from) {
        return pg::isServerUri(destination) ? copyToServer(from, destination, replace, moved, error)
                                            : copyToFile(from, destination, replace, moved, error);
    });
    if (copied && summary != nullptr) {
        *summary = moved;
    }
    return copied;
}

}  // namespace zrdataio
