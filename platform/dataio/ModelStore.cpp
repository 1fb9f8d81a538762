// SPDX-License-Identifier: Apache-2.0
#include "dataio/ModelStore.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "dataio/ModelSchema.h"
#include "dataio/ModelSource.h"
#include "dataio/PgConnection.h"
#include "dataio/PgStore.h"
#include "dataio/SqliteBackend.h"
#include "dataio/SqliteConnection.h"
#include "dataio/StoreChecks.h"
#include "files/FileSafety.h"

namespace zrdataio {

namespace {

using sqlite::Connection;
using sqlite::Statement;

constexpr const char* kModelEnvironmentVariable = "ZRDATAIO_MODEL";

// The mutex guards the other fields. A set memory.memory takes precedence over path. The
// generation stands outside ModelRef so that resetting the reference does not restart the count.
struct ModelChoice {
    std::mutex mutex;
    std::string path;
    detail::ModelRef memory;
    unsigned long memoryGeneration = 0;
};

ModelChoice& choice() {
    // The language runs this initialisation once even when several threads make the first call
    // together.
    static ModelChoice* instance = new ModelChoice();  // outlives every static user
    return *instance;
}

void setError(std::string* error, const std::string& text) {
    if (error != nullptr) {
        *error = text;
    }
}

bool fileExists(const std::string& path) {
    // Any failure of stat counts as absent, a directory that may not be searched included.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// The URI of the store on a server that `path` names (an empty path: the
// model in use), or empty when it names a file.
std::string serverTarget(const std::string& path) {
    if (path.empty()) {
        const std::string inUse = detail::currentModel().path;
        return pg::isServerUri(inUse) ? inUse : std::string();
    }
    return pg::isServerUri(path) ? path : std::string();
}

// Whether the store at the other end of a connection opened for one call is
// one this library reads and writes; the reads and the writes of the store
// functions refuse it with the same reason.
bool checkLayoutOf(Connection& connection, std::string* error) {
    const ReadStatus layout = detail::checkStoreLayout(connection);
    if (!layout.ok()) {
        setError(error, layout.message());
    }
    return layout.ok();
}

// Opens an existing store for a write of the store functions.
std::unique_ptr<Connection> openForWrite(const std::string& path, std::string* error) {
    if (path.empty()) {
        setError(error, "no model store path given");
        return nullptr;
    }
    if (!fileExists(path)) {
        setError(error, "the model store does not exist: " + path);
        return nullptr;
    }
    struct stat info {};
    const ReadStatus file = detail::inspectStoreFile(path, info);
    if (!file.ok()) {
        setError(error, file.message());
        return nullptr;
    }
    if (!zrfiles::requireWriteBit(path, error)) {
        return nullptr;
    }
    std::unique_ptr<Connection> connection = Connection::openFile(path, false, error);
    if (connection && !checkLayoutOf(*connection, error)) {
        return nullptr;
    }
    return connection;
}

}  // namespace

namespace detail {

// Returns a copy taken under the lock. The copied shared_ptr keeps an in-memory database open for
// its holder even if another thread replaces the model meanwhile.
ModelRef currentModel() {
    ModelChoice& chosen = choice();
    std::lock_guard<std::mutex> lock(chosen.mutex);
    if (chosen.memory.memory) {
        return chosen.memory;
    }
    ModelRef ref;
    ref.path = chosen.path;
    // The environment is consulted on each call that finds no chosen path, so a later change of
    // the variable takes effect. A variable set to nothing counts as no model.
    if (ref.path.empty()) {
        const char* fromEnvironment = std::getenv(kModelEnvironmentVariable);
        ref.path = fromEnvironment != nullptr ? fromEnvironment : "";
    }
    // The prefix keeps file keys apart from in-memory ones: the path a.db gives "file:a.db", while
    // the first in-memory model is "memory:1".
    ref.key = ref.path.empty() ? std::string() : "file:" + ref.path;
    return ref;
}

}  // namespace detail

void setModelPath(const std::string& path) {
    ModelChoice& chosen = choice();
    // Declared outside the locked block, so if this is the last reference, the database closes
    // after the mutex is released.
    detail::ModelRef dropped;
    {
        std::lock_guard<std::mutex> lock(chosen.mutex);
        chosen.path = path;
        dropped = std::move(chosen.memory);
        // A moved-from string has no specified value, so the whole reference is reset to empty.
        chosen.memory = detail::ModelRef();
    }
}

std::string modelPath() {
    return detail::currentModel().path;
}

bool isServerModel(const std::string& path) {
    return pg::isServerUri(path);
}

std::string shownModelName(const std::string& path) {
    return pg::isServerUri(path) ? pg::withoutPassword(path) : path;
}

bool createEmptyModel(const std::string& path, std::string* error) {
    if (path.empty()) {
        setError(error, "no model store path given");
        return false;
    }
    if (pg::isServerUri(path)) {
        return detail::createServerModel(path, error);
    }
    return zrfiles::createWhole(
        path, 0666,
        [](const std::string& temporaryPath, std::string* buildError) {
            std::unique_ptr<Connection> connection =
                Connection::openFile(temporaryPath, false, buildError);
            return connection && connection->execInTransaction(modelSchemaSql(), buildError);
        },
        error);
}

namespace {

// Writes the descriptions of a step's rows in place of its stored details.
bool replaceDescriptionsOn(Connection& connection, long stepID,
                           const std::vector<StoredRowDescription>& descriptions) {
    // Runs inside the transaction that replaceRowsOn opened. Details of rows that get no new
    // description are removed too.
    bool ok = connection.cached("DELETE FROM text_recipe_row_details WHERE step_id = ?1")
                  .bind(1, stepID)
                  .run();
    for (size_t i = 0; ok && i < descriptions.size(); ++i) {
        // The key ignores the case of row_type, so ('Phase', 3) followed by ('PHASE', 3) would
        // break a plain INSERT; with OR REPLACE the later one stays. Columns not named take their
        // schema defaults, such as -1 for the numbers and NULL for the breakpoint.
        ok = connection
                 .cached(
                     "INSERT OR REPLACE INTO text_recipe_row_details (step_id, row_type, row_id, "
                     "description) VALUES (?1, ?2, ?3, ?4)")
                 .bind(1, stepID)
                 .bind(2, descriptions[i].type)
                 .bind(3, descriptions[i].id)
                 .bind(4, descriptions[i].description)
                 .run();
    }
    return ok;
}

// Whether the step's rows, read inside the open transaction, are `expected`.
bool stepRowsAre(Connection& connection, long stepID, const std::vector<StoredRow>& expected,
                 bool& readOK) {
    Statement select = connection.cached(
        "SELECT row_id, row_type, hidden FROM text_recipe_rows WHERE step_id = ?1 ORDER BY "
        "position");
    readOK = static_cast<bool>(select);
    if (!readOK) {
        return false;
    }
    select.bind(1, stepID);
    size_t count = 0;
    bool same = true;
    int code = 0;
    while ((code = select.step()) == SQLITE_ROW) {
        same = same && count < expected.size() && select.integer(0) == expected[count].id &&
               select.text(1) == expected[count].type &&
               (select.integer(2) != 0) == expected[count].hidden;
        ++count;
    }
    readOK = code == SQLITE_DONE;
    return readOK && same && count == expected.size();
}

// Names the step in the open transaction, making the table of names in a
// store made before steps had names; an empty name removes the step's name.
bool writeStepNameOn(Connection& connection, long stepID, const std::string& name) {
    if (!connection.exec("CREATE TABLE IF NOT EXISTS steps (step_id INTEGER PRIMARY KEY, "
                         "name TEXT NOT NULL DEFAULT '')")) {
        return false;
    }
    if (name.empty()) {
        return connection.cached("DELETE FROM steps WHERE step_id = ?1").bind(1, stepID).run();
    }
    return connection.cached("INSERT OR REPLACE INTO steps (step_id, name) VALUES (?1, ?2)")
        .bind(1, stepID)
        .bind(2, name)
        .run();
}

// What a write of rows changes besides the rows, and what it checks first.
struct RowsWrite {
    const std::vector<StoredRowDescription>* descriptions = nullptr;  // null: details stay
    const std::vector<StoredRow>* expected = nullptr;  // given: the rows the step must still have
    const std::string* name = nullptr;                 // null: the step's name stays
    const std::uint64_t* expectedVersion = nullptr;    // given: the version it must still have
};

bool hasStepNames(Connection& connection);

// Adds every field of the rows the query gives for the step to the hash.
bool addStepFields(detail::StepVersionHash& hash, Statement query, long stepID) {
    if (!query) {
        return false;
    }
    query.bind(1, static_cast<std::int64_t>(stepID));
    int code = 0;
    while ((code = query.step()) == SQLITE_ROW) {
        for (int c = 0; c < 8; ++c) {
            if (query.isNull(c)) {
                hash.addNull();
            } else {
                hash.add(query.text(c));
            }
        }
    }
    return code == SQLITE_DONE;
}

// The step's version (stepVersion) as the connection reads it now: its rows
// in text order, its details in key order, its name (a store made before
// steps had names has none), eight fields a row as the server's store hashes
// them.
bool stepVersionOn(Connection& connection, long stepID, std::uint64_t& version) {
    detail::StepVersionHash hash;
    const bool read =
        addStepFields(hash,
                      connection.cached("SELECT 'r', row_id, row_type, hidden, NULL, NULL, NULL, "
                                        "NULL FROM text_recipe_rows WHERE step_id = ?1 "
                                        "ORDER BY position"),
                      stepID) &&
        addStepFields(
            hash,
            connection.cached("SELECT 'd', row_id, row_type, description, second_text, "
                              "first_number || ' ' || second_number, sequence_number, breakpoint "
                              "FROM text_recipe_row_details WHERE step_id = ?1 "
                              "ORDER BY row_type COLLATE BINARY, row_id"),
            stepID);
    const bool named = hasStepNames(connection);
    const bool withName =
        !named ||
        addStepFields(hash,
                      connection.cached("SELECT 'n', name, NULL, NULL, NULL, NULL, NULL, NULL "
                                        "FROM steps WHERE step_id = ?1"),
                      stepID);
    version = hash.value();
    return read && withName;
}

// Writes the rows, and what `write` names besides, in one transaction; with
// `write.expected` given, only if the step's rows are still those.
bool replaceRowsOn(Connection& connection, long stepID, const std::vector<StoredRow>& rows,
                   std::string* error, const RowsWrite& write = RowsWrite()) {
    const std::vector<StoredRowDescription>* descriptions = write.descriptions;
    const std::vector<StoredRow>* expected = write.expected;
    const std::string refused = detail::idOutOfRange(stepID, rows);
    if (!refused.empty()) {
        setError(error, refused);
        return false;
    }
    if (!connection.exec("BEGIN IMMEDIATE", error)) {
        return false;
    }
    if (write.expectedVersion != nullptr) {
        std::uint64_t now = 0;
        const bool readOK = stepVersionOn(connection, stepID, now);
        if (!readOK || now != *write.expectedVersion) {
            setError(error, readOK ? "step " + std::to_string(stepID) +
                                         " changed since it was read; nothing was written"
                                   : connection.lastError());
            connection.exec("ROLLBACK");
            return false;
        }
    }
    if (expected != nullptr) {
        bool readOK = false;
        if (!stepRowsAre(connection, stepID, *expected, readOK)) {
            setError(error, readOK ? "the step changed since it was read; nothing was written"
                                   : connection.lastError());
            connection.exec("ROLLBACK");
            return false;
        }
    }
    bool ok =
        connection.cached("DELETE FROM text_recipe_rows WHERE step_id = ?1").bind(1, stepID).run();
    if (ok && descriptions != nullptr) {
        ok = replaceDescriptionsOn(connection, stepID, *descriptions);
    }
    if (ok && write.name != nullptr) {
        ok = writeStepNameOn(connection, stepID, *write.name);
    }
    for (size_t i = 0; ok && i < rows.size(); ++i) {
        ok = connection
                 .cached(
                     "INSERT INTO text_recipe_rows (step_id, position, row_id, row_type, "
                     "hidden) VALUES (?1, ?2, ?3, ?4, ?5)")
                 .bind(1, stepID)
                 .bind(2, static_cast<std::int64_t>(i + 1))
                 .bind(3, rows[i].id)
                 .bind(4, rows[i].type)
                 .bind(5, rows[i].hidden ? 1 : 0)
                 .run();
    }
    if (ok && connection.exec("COMMIT", error)) {
        return true;
    }
    if (!ok) {
        setError(error, connection.lastError());
    }
    connection.exec("ROLLBACK");
    return false;
}

bool replaceStepAs(const std::string& path, long stepID, const std::vector<StoredRow>& rows,
                   const RowsWrite& write, std::string* error);

}  // namespace

bool replaceStepRows(const std::string& path, long stepID, const std::vector<StoredRow>& rows,
                     std::string* error) {
    if (const std::string uri = serverTarget(path); !uri.empty()) {
        return detail::writeServerStep(uri, stepID, rows, {}, error);
    }
    if (path.empty()) {
        bool reached = false;
        const bool replaced = detail::withModelInUse(
            [&](Connection& connection) {
                reached = true;
                return replaceRowsOn(connection, stepID, rows, error);
            },
            true);
        if (!reached) {
            setError(error, "no writable model store is in use, or it cannot be read");
        }
        return replaced;
    }
    std::unique_ptr<Connection> connection = openForWrite(path, error);
    return connection && replaceRowsOn(*connection, stepID, rows, error);
}

bool replaceStepRowsIfUnchanged(const std::string& path, long stepID,
                                const std::vector<StoredRow>& expected,
                                const std::vector<StoredRow>& rows, std::string* error) {
    if (path.empty()) {
        setError(error, "no model store file is named");
        return false;
    }
    if (pg::isServerUri(path)) {
        detail::StepWrite onServer;
        onServer.expectedRows = &expected;
        return detail::writeServerStep(path, stepID, rows, onServer, error);
    }
    std::unique_ptr<Connection> connection = openForWrite(path, error);
    RowsWrite write;
    write.expected = &expected;
    return connection && replaceRowsOn(*connection, stepID, rows, error, write);
}

bool replaceStepRowsAndDescriptions(const std::string& path, long stepID,
                                    const std::vector<StoredRow>& rows,
                                    const std::vector<StoredRowDescription>& descriptions,
                                    std::string* error) {
    return replaceStepRecipe(path, stepID, rows, &descriptions, nullptr, error);
}

bool replaceStepRecipe(const std::string& path, long stepID, const std::vector<StoredRow>& rows,
                       const std::vector<StoredRowDescription>* descriptions,
                       const std::string* name, std::string* error) {
    RowsWrite write;
    write.descriptions = descriptions;
    write.name = name;
    return replaceStepAs(path, stepID, rows, write, error);
}

bool replaceStepRecipeIfVersion(const std::string& path, long stepID, std::uint64_t expectedVersion,
                                const std::vector<StoredRow>& rows,
                                const std::vector<StoredRowDescription>* descriptions,
                                const std::string* name, std::string* error) {
    RowsWrite write;
    write.descriptions = descriptions;
    write.name = name;
    write.expectedVersion = &expectedVersion;
    return replaceStepAs(path, stepID, rows, write, error);
}

bool stepVersion(const std::string& path, long stepID, std::uint64_t& version, std::string* error) {
    if (const std::string uri = serverTarget(path); !uri.empty()) {
        return detail::serverStepVersion(uri, stepID, version, error);
    }
    return detail::readModelStore(path, error, [&](Connection& connection) {
        if (!connection.exec("BEGIN", error)) {
            return false;
        }
        const bool read = stepVersionOn(connection, stepID, version);
        if (!read) {
            setError(error, connection.lastError());
        }
        connection.exec("COMMIT");
        return read;
    });
}

namespace {

bool replaceStepAs(const std::string& path, long stepID, const std::vector<StoredRow>& rows,
                   const RowsWrite& write, std::string* error) {
    if (const std::string uri = serverTarget(path); !uri.empty()) {
        detail::StepWrite onServer;
        onServer.descriptions = write.descriptions;
        onServer.name = write.name;
        onServer.expectedVersion = write.expectedVersion;
        return detail::writeServerStep(uri, stepID, rows, onServer, error);
    }
    if (path.empty()) {
        bool reached = false;
        const bool replaced = detail::withModelInUse(
            [&](Connection& connection) {
                reached = true;
                return replaceRowsOn(connection, stepID, rows, error, write);
            },
            true);
        if (!reached) {
            setError(error, "no writable model store is in use, or it cannot be read");
        }
        return replaced;
    }
    std::unique_ptr<Connection> connection = openForWrite(path, error);
    return connection && replaceRowsOn(*connection, stepID, rows, error, write);
}

}  // namespace

bool replaceNamedStep(const std::string& path, long stepID, const std::string& name,
                      const std::vector<StoredRow>& rows,
                      const std::vector<StoredRowDescription>& descriptions, std::string* error) {
    return replaceStepRecipe(path, stepID, rows, &descriptions, &name, error);
}

namespace {

// Each step with its count of rows, its name, and its key and first
// position as SQL quotes them, to name a row whose step_id is damaged.
constexpr const char* kSteps =
    "SELECT step_id, COUNT(*), '', quote(step_id), quote(MIN(position)) "
    "FROM text_recipe_rows GROUP BY step_id ORDER BY step_id";
// The name is looked up once a step, not joined to each of its rows.
constexpr const char* kStepsWithNames =
    "SELECT r.step_id, COUNT(*), "
    "COALESCE((SELECT s.name FROM steps AS s WHERE s.step_id = r.step_id), ''), "
    "quote(r.step_id), quote(MIN(r.position)) FROM text_recipe_rows AS r "
    "GROUP BY r.step_id ORDER BY r.step_id";

// Stores made before steps had names have no table of them.
bool hasStepNames(Connection& connection) {
    Statement query =
        connection.cached("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'steps'");
    return query && query.step() == SQLITE_ROW;
}

bool listStepsOf(Connection& connection, std::vector<StepSummary>& steps, std::string* error) {
    const bool named = hasStepNames(connection);
    Statement query = connection.cached(named ? kStepsWithNames : kSteps);
    std::vector<StepSummary> found;
    int code = query.step();
    for (; code == SQLITE_ROW; code = query.step()) {
        // The other columns of a step's rows are checked where the step is read.
        const std::string fault = detail::idFault(query, 0, "step_id");
        if (!fault.empty()) {
            setError(error, detail::damagedRow(query.text(3), query.text(4), fault).message());
            return false;
        }
        found.push_back({static_cast<long>(query.integer(0)), static_cast<int>(query.integer(1)),
                         query.text(2)});
    }
    if (code != SQLITE_DONE) {
        setError(error, connection.readFailure(code).message());
        return false;
    }
    steps = std::move(found);
    return true;
}

}  // namespace

namespace {

// Runs `read` on a connection to the model store at `path`, or to the model
// in use when `path` is empty, after the checks every read of a store makes
// (the model in use has them made once per connection by the backend).
template <class Read>
bool readStore(const std::string& path, std::string* error, const Read& read) {
    if (path.empty()) {
        // The model in use; the in-memory model has no path of its own.
        bool reached = false;
        const bool done = detail::withModelInUse(
            [&](Connection& connection) {
                reached = true;
                return read(connection);
            },
            false);
        if (!reached) {
            setError(error, "no model store is in use, or it cannot be read");
        }
        return done;
    }
    if (!fileExists(path)) {
        setError(error, "the model store does not exist: " + path);
        return false;
    }
    struct stat info {};
    const ReadStatus file = detail::inspectStoreFile(path, info);
    if (!file.ok()) {
        setError(error, file.message());
        return false;
    }
    // A file that may be written is opened read-write, so that SQLite can
    // roll back a journal left by a writer that was killed before it is
    // read; nothing else is written.
    std::unique_ptr<Connection> connection =
        Connection::openFile(path, !detail::hasWriteBit(info), error);
    return connection && checkLayoutOf(*connection, error) && read(*connection);
}

// One step's count of rows and its name: a look-up by the table's key, which
// costs what the step's rows cost, not what the store holds.
constexpr const char* kOneStep = "SELECT COUNT(*) FROM text_recipe_rows WHERE step_id = ?1";
constexpr const char* kStepName = "SELECT name FROM steps WHERE step_id = ?1";

bool findStepOn(Connection& connection, long stepID, StepSummary& step, bool& found,
                std::string* error) {
    Statement count = connection.cached(kOneStep);
    count.bind(1, static_cast<std::int64_t>(stepID));
    const int code = count.step();
    if (code != SQLITE_ROW) {
        setError(error, connection.readFailure(code).message());
        return false;
    }
    StepSummary summary{stepID, static_cast<int>(count.integer(0)), std::string()};
    if (summary.rowCount > 0 && hasStepNames(connection)) {
        Statement name = connection.cached(kStepName);
        name.bind(1, static_cast<std::int64_t>(stepID));
        if (name.step() == SQLITE_ROW) {
            summary.name = name.text(0);
        }
    }
    found = summary.rowCount > 0;
    if (found) {
        step = std::move(summary);
    }
    return true;
}

}  // namespace

namespace detail {

bool readModelStore(const std::string& path, std::string* error,
                    const std::function<bool(sqlite::Connection&)>& read) {
    return readStore(path, error, read);
}

}  // namespace detail

bool listSteps(const std::string& path, std::vector<StepSummary>& steps, std::string* error) {
    if (const std::string uri = serverTarget(path); !uri.empty()) {
        return detail::listServerSteps(uri, steps, error);
    }
    return readStore(path, error,
                     [&](Connection& connection) { return listStepsOf(connection, steps, error); });
}

namespace {

// The first and the last row of the table in key order. Text and blobs sort
// after every number and IDs outside 32 bits at the ends, so a step ID of
// the wrong type or size shows at one of them: two look-ups find what a walk
// of every row would (a fraction within 32 bits, sorted among the integers,
// shows where its step is listed or read).
constexpr const char* kKeyEnds[] = {
    "SELECT step_id, quote(step_id), quote(position) FROM text_recipe_rows "
    "ORDER BY step_id ASC, position ASC LIMIT 1",
    "SELECT step_id, quote(step_id), quote(position) FROM text_recipe_rows "
    "ORDER BY step_id DESC, position DESC LIMIT 1",
};

bool checkKeyEndsOf(Connection& connection, std::string* error) {
    for (const char* sql : kKeyEnds) {
        Statement query = connection.cached(sql);
        const int code = query.step();
        if (code == SQLITE_DONE) {
            return true;
        }
        if (code != SQLITE_ROW) {
            setError(error, connection.readFailure(code).message());
            return false;
        }
        const std::string fault = detail::idFault(query, 0, "step_id");
        if (!fault.empty()) {
            setError(error, detail::damagedRow(query.text(1), query.text(2), fault).message());
            return false;
        }
    }
    return true;
}

}  // namespace

bool checkModelStore(const std::string& path, std::string* error) {
    if (const std::string uri = serverTarget(path); !uri.empty()) {
        return detail::checkServerStore(uri, error);
    }
    return readStore(path, error,
                     [&](Connection& connection) { return checkKeyEndsOf(connection, error); });
}

bool findStep(const std::string& path, long stepID, StepSummary& step, bool& found,
              std::string* error) {
    found = false;
    if (const std::string uri = serverTarget(path); !uri.empty()) {
        return detail::findServerStep(uri, stepID, step, found, error);
    }
    return readStore(path, error, [&](Connection& connection) {
        return findStepOn(connection, stepID, step, found, error);
    });
}

bool useInMemoryModel(const std::string& sqlScript, std::string* error) {
    std::shared_ptr<Connection> connection = Connection::openMemory(error);
    if (!connection) {
        return false;
    }
    // Nothing else sees this database until it is complete, and a failed
    // script drops it whole: the script may hold transactions of its own.
    if (!connection->exec(modelSchemaSql(), error) || !connection->exec(sqlScript.c_str(), error)) {
        return false;
    }
    ModelChoice& chosen = choice();
    // Declared before the lock guard and therefore destroyed after it, so the old database is
    // released with the mutex free.
    detail::ModelRef dropped;
    std::lock_guard<std::mutex> lock(chosen.mutex);
    dropped = std::move(chosen.memory);
    chosen.memory.memory = std::move(connection);
    // Incremented first, giving memory:1, then memory:2, so a new in-memory model never shares a
    // key with the one it replaces.
    chosen.memory.key = "memory:" + std::to_string(++chosen.memoryGeneration);
    chosen.memory.path.clear();
    return true;
}

}  // namespace zrdataio
