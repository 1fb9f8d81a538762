// SPDX-License-Identifier: Apache-2.0
#include "dataio/PgStore.h"

#include <map>
#include <set>
#include <utility>

#include "dataio/ModelSchema.h"
#include "dataio/SqliteConnection.h"
#include "dataio/StoreChecks.h"
#include "foundation/IdRange.h"

namespace zrdataio::detail {

namespace {

using pg::Connection;
using pg::Result;

// Callers that do not want the reason pass null.
void setError(std::string* error, const std::string& text) {
    if (error != nullptr) {
        *error = text;
    }
}

// The tables of docs/model-store.md, with the store's schema version and its
// store version in one-row tables of their own. Every model table raises the
// store version by trigger, once a statement, in the writer's transaction,
// and notifies kServerChangeChannel at its commit. Types are those of the
// values the file's checks allow: IDs of 32 bits, other numbers of 64.
constexpr const char* kServerSchemaSql = R"sql(
CREATE TABLE model_store_schema (version integer NOT NULL);
INSERT INTO model_store_schema (version) VALUES (1);
CREATE TABLE model_store_version (version bigint NOT NULL);
INSERT INTO model_store_version (version) VALUES (0);

CREATE TABLE text_recipe_rows (
    step_id  integer NOT NULL,
    position integer NOT NULL,
    row_id   integer NOT NULL DEFAULT -1,
    row_type text    NOT NULL,
    hidden   smallint NOT NULL DEFAULT 0 CHECK (hidden IN (0, 1)),
    PRIMARY KEY (step_id, position)
);
CREATE TABLE text_recipe_row_details (
    step_id         integer NOT NULL,
    row_type        text    NOT NULL,
    row_id          integer NOT NULL,
    description     text    NOT NULL DEFAULT '',
    second_text     text    NOT NULL DEFAULT '',
    first_number    bigint  NOT NULL DEFAULT -1,
    second_number   bigint  NOT NULL DEFAULT -1,
    sequence_number bigint  DEFAULT NULL,
    breakpoint      bigint  DEFAULT NULL
);
-- The key compares row types as the file's NOCASE does: ASCII letters folded.
CREATE UNIQUE INDEX text_recipe_row_details_key ON text_recipe_row_details
    (step_id, translate(row_type, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz'),
     row_id);
CREATE TABLE steps (
    step_id integer PRIMARY KEY,
    name    text    NOT NULL DEFAULT ''
);
CREATE TABLE variable_signatures (
    state_id          bigint  NOT NULL,
    position          bigint  NOT NULL,
    variable_id       integer NOT NULL,
    name              text    NOT NULL DEFAULT '',
    validation_rule   bigint  NOT NULL DEFAULT -1,
    uom_basis         text    NOT NULL DEFAULT '',
    drop_down_choices text    NOT NULL DEFAULT '',
    PRIMARY KEY (state_id, position)
);
CREATE TABLE variable_initial_values (
    state_id     bigint  NOT NULL,
    position     bigint  NOT NULL,
    variable_id  integer NOT NULL,
    string_value text    NOT NULL DEFAULT '',
    double_value double precision DEFAULT NULL,
    uom          text    NOT NULL DEFAULT '',
    long_value   integer NOT NULL DEFAULT -1,
    PRIMARY KEY (state_id, position)
);
CREATE TABLE equipment (
    equipment_id bigint PRIMARY KEY CHECK (equipment_id BETWEEN 0 AND 4294967295),
    tag          text   NOT NULL
);
CREATE INDEX equipment_by_tag ON equipment
    (translate(tag, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz'));
CREATE TABLE equipment_states (
    state_id bigint PRIMARY KEY CHECK (state_id >= 0),
    name     text   NOT NULL
);
CREATE TABLE scale_invariant_sets (
    set_kind text   NOT NULL CHECK (set_kind IN ('current', 'previous')),
    set_id   bigint NOT NULL,
    PRIMARY KEY (set_kind, set_id)
);
CREATE TABLE scale_invariant_members (
    set_kind       text    NOT NULL,
    set_id         bigint  NOT NULL,
    position       bigint  NOT NULL,
    operation_id   integer NOT NULL,
    operation_name text    NOT NULL DEFAULT '',
    PRIMARY KEY (set_kind, set_id, position),
    FOREIGN KEY (set_kind, set_id) REFERENCES scale_invariant_sets (set_kind, set_id)
);

CREATE FUNCTION model_store_changed() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    EXECUTE format('UPDATE %I.model_store_version SET version = version + 1', TG_TABLE_SCHEMA);
    PERFORM pg_notify('zrdataio_model_store', TG_TABLE_SCHEMA);
    RETURN NULL;
END
$$;
DO $$
DECLARE
    t text;
BEGIN
    FOREACH t IN ARRAY ARRAY['text_recipe_rows', 'text_recipe_row_details', 'steps',
        'variable_signatures', 'variable_initial_values', 'equipment', 'equipment_states',
        'scale_invariant_sets', 'scale_invariant_members'] LOOP
        EXECUTE format('CREATE TRIGGER model_store_changed AFTER INSERT OR UPDATE OR DELETE '
                       'OR TRUNCATE ON %I FOR EACH STATEMENT '
                       'EXECUTE FUNCTION model_store_changed()', t);
    END LOOP;
END
$$;
)sql";

// The key columns of each table of the store's schema, in key order; the
// row details' key holds an expression, shown as "expr".
constexpr const char* kServerKeysSql =
    "SELECT c.relname, i.indisprimary, "
    "  (SELECT string_agg(COALESCE(a.attname, 'expr'), ', ' ORDER BY k.ord) "
    "   FROM unnest(i.indkey::int2[]) WITH ORDINALITY AS k(attnum, ord) "
    "   LEFT JOIN pg_attribute AS a ON a.attrelid = c.oid AND a.attnum = k.attnum) "
    "FROM pg_class AS c JOIN pg_index AS i ON i.indrelid = c.oid AND i.indisunique "
    "WHERE c.relnamespace = current_schema()::regnamespace";

// One unique key that a table of the store must have. `columns` is compared with the server's
// answer and `shown` is only for people; they differ where the key holds an expression.
struct ServerKey {
    const char* table;
    const char* columns;  // as kServerKeysSql gives them
    const char* shown;    // as the message names them
};

// Has to agree with the keys in kServerSchemaSql, column order and the ", " between names
// included. In the row details the folded row type is an expression, which has no entry in
// pg_attribute, so the query yields "step_id, expr, row_id" for it.
constexpr ServerKey kServerKeys[] = {
    {"text_recipe_rows", "step_id, position", "step_id, position"},
    {"text_recipe_row_details", "step_id, expr, row_id", "step_id, row_type, row_id"},
    {"steps", "step_id", "step_id"},
    {"variable_signatures", "state_id, position", "state_id, position"},
    {"variable_initial_values", "state_id, position", "state_id, position"},
    {"equipment", "equipment_id", "equipment_id"},
    {"equipment_states", "state_id", "state_id"},
    {"scale_invariant_sets", "set_kind, set_id", "set_kind, set_id"},
    {"scale_invariant_members", "set_kind, set_id, position", "set_kind, set_id, position"},
};

// To be called right after a failed statement, while the connection still holds its message. A
// lost connection is an I/O error; a statement refused on a live connection makes the store
// unavailable.
ReadStatus failureOf(const Connection& connection) {
    return {connection.lost() ? ReadStatus::Kind::kIOError : ReadStatus::Kind::kUnavailable,
            connection.lastError()};
}

// Gathers each unique index of the current schema as a pair of table and key columns, then asks
// for the expected pairs. Further tables or unique indexes do not disturb the check, since only
// absent pairs are reported.
ReadStatus checkServerKeys(Connection& connection) {
    const Result keys = connection.run(kServerKeysSql);
    if (!keys.ok()) {
        return failureOf(connection);
    }
    std::set<std::pair<std::string, std::string>> found;
    for (int r = 0; r < keys.rows(); ++r) {
        found.emplace(keys.text(r, 0), keys.text(r, 2));
    }
    for (const ServerKey& key : kServerKeys) {
        // A table that is absent altogether fails here as well, with the same message, because no
        // pair carries its name. The first missing key in the order of kServerKeys is the one
        // named.
        if (found.count({key.table, key.columns}) == 0) {
            return {ReadStatus::Kind::kDamaged,
                    std::string("the store is not a model store this version of the data "
                                "library reads: table ") +
                        key.table + " is not keyed by (" + key.shown + ")"};
        }
    }
    return {};
}

// Whether a text of the write is longer than a model store holds: the
// server would take it, but no file could, nor a copy of the store to one.
bool holdsTooLongValue(const std::vector<StoredRow>& rows, const StepWrite& write) {
    // The limit is on bytes, not characters, so text with multi-byte UTF-8 characters reaches it
    // with fewer of them.
    const auto tooLong = [](const std::string& text) {
        return text.size() > static_cast<size_t>(sqlite::kMostValueBytes);
    };
    for (const StoredRow& row : rows) {
        if (tooLong(row.type)) {
            return true;
        }
    }
    // Null descriptions or a null name mean that the write leaves that part alone, so there is
    // nothing to measure.
    if (write.descriptions != nullptr) {
        for (const StoredRowDescription& description : *write.descriptions) {
            if (tooLong(description.type) || tooLong(description.description)) {
                return true;
            }
        }
    }
    return write.name != nullptr && tooLong(*write.name);
}

// The rows of the step in COPY's text format.
std::string rowsCopyData(long stepID, const std::vector<StoredRow>& rows) {
    // The fields must follow the column list of the COPY in writeStepOn: step, position, row ID,
    // type, hidden. Positions are the places in the vector counted from 1. For step 7, a first row
    // with ID 3 and type Note that is not hidden becomes "7", "1", "3", "Note", "0", with tabs
    // between them and a newline at the end.
    std::string data;
    data.reserve(rows.size() * 32);
    const std::string step = std::to_string(stepID) + "\t";
    for (size_t i = 0; i < rows.size(); ++i) {
        data += step;
        data += std::to_string(i + 1);
        data += '\t';
        data += std::to_string(rows[i].id);
        data += '\t';
        pg::appendCopyField(data, rows[i].type);
        data += rows[i].hidden ? "\t1\n" : "\t0\n";
    }
    return data;
}

// The descriptions in COPY's text format; a later one for the same type
// (folded) and ID replaces an earlier one, as the file's INSERT OR REPLACE.
std::string descriptionsCopyData(long stepID,
                                 const std::vector<StoredRowDescription>& descriptions) {
    // First pass: for each folded type and ID, the index of its last description. The table's
    // unique index folds types too, so sending both of two such entries would make the whole COPY
    // fail.
    std::map<std::pair<std::string, long>, size_t> last;
    for (size_t i = 0; i < descriptions.size(); ++i) {
        last[{foldedRowType(descriptions[i].type), descriptions[i].id}] = i;
    }
    std::string data;
    for (size_t i = 0; i < descriptions.size(); ++i) {
        // With "Note" 4 at index 0 and "note" 4 at index 2, the map holds 2, so index 0 is skipped
        // and the later one is sent with its own spelling.
        if (last[{foldedRowType(descriptions[i].type), descriptions[i].id}] != i) {
            continue;
        }
        data += std::to_string(stepID) + "\t";
        pg::appendCopyField(data, descriptions[i].type);
        data += "\t" + std::to_string(descriptions[i].id) + "\t";
        pg::appendCopyField(data, descriptions[i].description);
        data += '\n';
    }
    return data;
}

// Whether the step's rows, read in the transaction, are `expected`.
bool stepRowsAre(Connection& connection, long stepID, const std::vector<StoredRow>& expected,
                 bool& readOK) {
    // Positions give the order but are not compared themselves: rows with the same content in the
    // same order count as equal even if their position numbers have gaps.
    const Result rows = connection.run(
        "SELECT row_id, row_type, hidden FROM text_recipe_rows WHERE step_id = $1 "
        "ORDER BY position",
        {std::to_string(stepID)});
    // Set apart from the answer, so that the caller can tell a failed read, which has a message on
    // the connection, from rows that differ.
    readOK = rows.ok();
    if (!readOK || static_cast<size_t>(rows.rows()) != expected.size()) {
        return false;
    }
    for (int r = 0; r < rows.rows(); ++r) {
        const StoredRow& row = expected[static_cast<size_t>(r)];
        if (rows.integer(r, 0) != row.id || rows.text(r, 1) != row.type ||
            (rows.integer(r, 2) != 0) != row.hidden) {
            return false;
        }
    }
    return true;
}

bool stepVersionOn(Connection& connection, long stepID, std::uint64_t& version);

// What the transaction checks before it writes: false with the reason.
bool stepStillAsRead(Connection& connection, long stepID, const StepWrite& write,
                     std::string* error) {
    // Both expectations are optional. With neither given the write goes ahead whatever the step
    // holds; with both, the version is computed only if the rows were read and matched.
    bool readOK = true;
    bool same = true;
    if (write.expectedRows != nullptr) {
        same = stepRowsAre(connection, stepID, *write.expectedRows, readOK);
    }
    if (readOK && same && write.expectedVersion != nullptr) {
        std::uint64_t now = 0;
        readOK = stepVersionOn(connection, stepID, now);
        // The version is worked out again from the stored content with the same function that
        // serverStepVersion uses, so a number obtained there can be compared directly.
        same = readOK && now == *write.expectedVersion;
    }
    // A failed read comes first: `same` is false then too, and the message below would blame a
    // change that nobody has seen.
    if (!readOK) {
        setError(error, connection.lastError());
        return false;
    }
    if (!same) {
        setError(error, write.expectedVersion != nullptr
                            ? "step " + std::to_string(stepID) +
                                  " changed since it was read; nothing was written"
                            : std::string("the step changed since it was read; nothing was "
                                          "written"));
    }
    return same;
}

bool writeStepOn(Connection& connection, long stepID, const std::vector<StoredRow>& rows,
                 const StepWrite& write) {
    // Replaces the step as a whole: the old rows go first, since the new ones use the same
    // positions and would collide on the primary key. It runs in the caller's transaction and
    // stops at the first failure, leaving the rollback to the caller.
    const std::string step = std::to_string(stepID);
    bool ok = connection.run("DELETE FROM text_recipe_rows WHERE step_id = $1", {step}).ok();
    // An empty list differs from a null one: it removes the step's details and sends nothing in
    // their place. Details are replaced completely, so columns the COPY does not list, such as
    // second_text and breakpoint, return to their defaults.
    if (ok && write.descriptions != nullptr) {
        ok =
            connection.run("DELETE FROM text_recipe_row_details WHERE step_id = $1", {step}).ok() &&
            (write.descriptions->empty() ||
             connection.copyIn("COPY text_recipe_row_details (step_id, row_type, row_id, "
                               "description) FROM STDIN",
                               descriptionsCopyData(stepID, *write.descriptions)));
    }
    if (ok && write.name != nullptr) {
        // An empty name is stored as no row at all; the reading functions turn the missing row
        // back into an empty name. Otherwise the upsert covers both a first name and a change of
        // name.
        ok = write.name->empty()
                 ? connection.run("DELETE FROM steps WHERE step_id = $1", {step}).ok()
                 : connection
                       .run(
                           "INSERT INTO steps (step_id, name) VALUES ($1, $2) "
                           "ON CONFLICT (step_id) DO UPDATE SET name = EXCLUDED.name",
                           {step, *write.name})
                       .ok();
    }
    // The rows come last, and without any the COPY is left out. A step written with no rows is
    // then no longer listed or found, because both lookups go by text_recipe_rows.
    return ok && (rows.empty() ||
                  connection.copyIn("COPY text_recipe_rows (step_id, position, row_id, row_type, "
                                    "hidden) FROM STDIN",
                                    rowsCopyData(stepID, rows)));
}

// What a step's version is made of, as eight columns of text so that the three parts fit one
// UNION. The letters r, d and n mark rows, details and name, and short parts are filled up with
// NULL. The details are ordered by the "C" collation, so that their order does not depend on the
// database's locale. Changing a column or the order changes the versions computed for steps.
const char* const kStepVersionSql =
    "SELECT 'r', row_id::text, row_type, hidden::text, NULL, NULL, NULL, NULL "
    "FROM (SELECT * FROM text_recipe_rows WHERE step_id = $1 ORDER BY position) AS r "
    "UNION ALL SELECT * FROM (SELECT 'd', row_id::text, row_type, description, second_text, "
    "  first_number || ' ' || second_number, sequence_number::text, breakpoint::text "
    "  FROM text_recipe_row_details WHERE step_id = $1 ORDER BY row_type COLLATE \"C\", row_id) AS "
    "d "
    "UNION ALL SELECT 'n', name, NULL, NULL, NULL, NULL, NULL, NULL FROM steps WHERE step_id = $1";

// Hashes the query's fields in the order they arrive. The position number is not among them, so
// only the order of the rows counts. A step that does not exist is no failure: nothing is added,
// and the hash's starting value is the version.
bool stepVersionOn(Connection& connection, long stepID, std::uint64_t& version) {
    const Result fields = connection.run(kStepVersionSql, {std::to_string(stepID)});
    if (!fields.ok()) {
        return false;
    }
    StepVersionHash hash;
    for (int r = 0; r < fields.rows(); ++r) {
        // The count must match the columns of kStepVersionSql. NULL fields are added too, so that
        // a NULL and an empty text give different versions.
        for (int c = 0; c < 8; ++c) {
            if (fields.isNull(r, c)) {
                hash.addNull();
            } else {
                hash.add(fields.text(r, c));
            }
        }
    }
    version = hash.value();
    return true;
}

// Runs `read` on a checked connection to the store, inside one read-only
// snapshot, so that its several statements see one commit's state.
template <class Read>
bool readServer(const std::string& uri, std::string* error, const Read& read) {
    // Each call opens a connection of its own and closes it on return. That is why a failure needs
    // no rollback here: closing the connection ends the transaction on the server.
    std::unique_ptr<Connection> connection = openServerStore(uri, error);
    if (!connection) {
        return false;
    }
    if (!connection->exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY") ||
        !read(*connection)) {
        // The message is taken from the connection, so `read` should return false only after one
        // of its statements has failed.
        setError(error, connection->lastError());
        return false;
    }
    // The snapshot was read-only and the answer has already been read, so the result of the COMMIT
    // changes nothing for the caller.
    connection->exec("COMMIT");
    return true;
}

}  // namespace

void StepVersionHash::add(const std::string& field) {
    for (const char ch : field) {
        // The cast keeps bytes from 0x80 upwards positive. Where char is signed they would
        // otherwise be sign-extended and change the upper bits, and the hash would differ between
        // platforms.
        m_hash = (m_hash ^ static_cast<unsigned char>(ch)) * 1099511628211ULL;
    }
    // A separator no text holds apart from its length keeps "ab","c" from "a","bc".
    m_hash = (m_hash ^ (field.size() + 0x100)) * 1099511628211ULL;
}

void StepVersionHash::addNull() {
    // Mixes in one fixed value, where an empty text mixes in 0x100, so the two lead to different
    // hashes.
    m_hash = (m_hash ^ 0x1ff) * 1099511628211ULL;
}

// Gives -1 when the read fails or the table does not hold exactly one row. The schema starts the
// number at 0 and its triggers only add to it, so -1 does not clash with a version they produce.
std::int64_t readStoreVersion(Connection& connection) {
    const Result version = connection.run("SELECT version FROM model_store_version");
    return version.ok() && version.rows() == 1 ? version.integer(0, 0) : -1;
}

ReadStatus checkServerLayout(Connection& connection) {
    // to_regclass gives NULL for a missing table where a plain SELECT would raise an error. A
    // database without a store is thus told apart from a statement that failed, and an open
    // transaction is not aborted. Booleans arrive as the text "t" or "f".
    const Result present = connection.run("SELECT to_regclass('model_store_schema') IS NOT NULL");
    if (!present.ok()) {
        return failureOf(connection);
    }
    if (present.text(0, 0) != "t") {
        return {ReadStatus::Kind::kDamaged,
                "the database holds no model store (no table model_store_schema in its "
                "schema); zrshared init makes one"};
    }
    const Result schema = connection.run("SELECT version FROM model_store_schema LIMIT 1");
    if (!schema.ok()) {
        return failureOf(connection);
    }
    if (schema.rows() == 0) {
        return {ReadStatus::Kind::kDamaged, "the table model_store_schema holds no version"};
    }
    // A NULL becomes -1 and is refused with the negative numbers. Versions from 0 up to
    // kModelSchemaVersion pass; one above that belongs to a layout newer than this library knows.
    const std::int64_t version = schema.integerOr(0, 0, -1);
    if (version < 0 || version > kModelSchemaVersion) {
        return {ReadStatus::Kind::kDamaged,
                "the store has schema version " + std::to_string(version) +
                    "; this version of the data library reads versions up to " +
                    std::to_string(kModelSchemaVersion)};
    }
    // Looked at last, since the keys mean something only once the version is known to be readable.
    return checkServerKeys(connection);
}

std::unique_ptr<Connection> openServerStore(const std::string& uri, std::string* error) {
    std::unique_ptr<Connection> connection = Connection::open(uri, error);
    if (!connection) {
        return nullptr;
    }
    // The layout is checked on each opening, so the functions built on this one can use the tables
    // without testing for them. When the check fails, the connection is closed on return and only
    // the message survives.
    const ReadStatus layout = checkServerLayout(*connection);
    if (!layout.ok()) {
        setError(error, layout.message());
        return nullptr;
    }
    return connection;
}

bool createServerModel(const std::string& uri, std::string* error) {
    std::unique_ptr<Connection> connection = Connection::open(uri, error);
    if (!connection) {
        return false;
    }
    // pg_class lists indexes, views and sequences as well as tables, so the count is 0 only for a
    // schema that holds none of these.
    const Result schema = connection->run(
        "SELECT current_schema(), (SELECT count(*) FROM pg_class AS c "
        "WHERE c.relnamespace = current_schema()::regnamespace)");
    if (!schema.ok()) {
        setError(error, connection->lastError());
        return false;
    }
    // Has to come before the count: without a current schema the comparison with NULL matches
    // nothing, the count is 0, and the schema would pass for an empty one.
    if (schema.isNull(0, 0)) {
        setError(error, "the search path names no schema that exists");
        return false;
    }
    if (schema.integer(0, 1) != 0) {
        setError(error, "the schema " + schema.text(0, 0) + " already holds tables");
        return false;
    }
    // PostgreSQL creates tables, functions and triggers transactionally, so a failure halfway
    // leaves the schema as empty as it was. The text holds many statements, which exec can send at
    // once but a prepared statement could not.
    if (!connection->exec("BEGIN") || !connection->exec(kServerSchemaSql) ||
        !connection->exec("COMMIT")) {
        setError(error, connection->lastError());
        connection->rollback();
        return false;
    }
    return true;
}

bool writeServerStep(const std::string& uri, long stepID, const std::vector<StoredRow>& rows,
                     const StepWrite& write, std::string* error) {
    // Both checks need only the arguments, so they run before a connection is made. An ID out of
    // range is reported first; the lengths are measured only when the IDs are fine.
    std::string refused = idOutOfRange(stepID, rows);
    refused =
        refused.empty() && holdsTooLongValue(rows, write) ? sqlite::valueTooLongMessage() : refused;
    if (!refused.empty()) {
        setError(error, refused);
        return false;
    }
    std::unique_ptr<Connection> connection = openServerStore(uri, error);
    if (!connection) {
        return false;
    }
    // Writers of the store take their turns, as the file's BEGIN IMMEDIATE
    // has them do; readers, on their snapshots, never wait for them.
    if (!connection->exec("BEGIN") ||
        !connection->exec("LOCK TABLE text_recipe_rows IN SHARE ROW EXCLUSIVE MODE")) {
        // Waiting for the lock longer than the connection's lock_timeout ends here too, with the
        // server's message. If BEGIN itself failed, the rollback finds no open transaction and
        // does nothing.
        setError(error, connection->lastError());
        connection->rollback();
        return false;
    }
    // The lock must be held before this check, or another writer could change the step between the
    // check and the write. Under READ COMMITTED, PostgreSQL's default, the check sees what the
    // previous holder of the lock committed. The reason is already in `error`, so only the
    // rollback is left to do.
    if (!stepStillAsRead(*connection, stepID, write, error)) {
        connection->rollback();
        return false;
    }
    // COMMIT belongs to the condition because the write counts only once the server has accepted
    // it.
    if (!writeStepOn(*connection, stepID, rows, write) || !connection->exec("COMMIT")) {
        setError(error, connection->lastError());
        connection->rollback();
        return false;
    }
    return true;
}

bool listServerSteps(const std::string& uri, std::vector<StepSummary>& steps, std::string* error) {
    return readServer(uri, error, [&](Connection& connection) {
        // Starts from the rows and joins the names to them, so a step that has a name but no rows
        // is not listed, and a step without a name gets an empty one.
        const Result listed = connection.run(
            "SELECT r.step_id, r.rows, COALESCE(s.name, '') FROM "
            "(SELECT step_id, count(*) AS rows FROM text_recipe_rows GROUP BY step_id) AS r "
            "LEFT JOIN steps AS s ON s.step_id = r.step_id ORDER BY r.step_id");
        if (!listed.ok()) {
            return false;
        }
        std::vector<StepSummary> found;
        found.reserve(static_cast<size_t>(listed.rows()));
        for (int r = 0; r < listed.rows(); ++r) {
            found.push_back({static_cast<long>(listed.integer(r, 0)),
                             static_cast<int>(listed.integer(r, 1)), listed.text(r, 2)});
        }
        // The caller's list is replaced only after the whole answer was read; on failure it keeps
        // what it had.
        steps = std::move(found);
        return true;
    });
}

bool findServerStep(const std::string& uri, long stepID, StepSummary& step, bool& found,
                    std::string* error) {
    found = false;
    // Such an ID does not fit the integer column and so cannot be stored. The store is opened all
    // the same, so that one that cannot be reached or read is reported as an error and not as a
    // step that is missing.
    if (!zrids::fitsID(stepID)) {
        return openServerStore(uri, error) != nullptr;
    }
    return readServer(uri, error, [&](Connection& connection) {
        // An aggregate without GROUP BY gives exactly one row, so row 0 can be read even when the
        // step does not exist; its count is then 0.
        const Result counted = connection.run(
            "SELECT count(*), COALESCE((SELECT name FROM steps WHERE step_id = $1), '') "
            "FROM text_recipe_rows WHERE step_id = $1",
            {std::to_string(stepID)});
        if (!counted.ok()) {
            return false;
        }
        found = counted.integer(0, 0) > 0;
        // `step` is left as it was when nothing is found, so callers have to look at `found` as
        // well as the return value.
        if (found) {
            step = {stepID, static_cast<int>(counted.integer(0, 0)), counted.text(0, 1)};
        }
        return true;
    });
}

bool checkServerStore(const std::string& uri, std::string* error) {
    // Opening already makes every check of the layout; the connection is closed again at once.
    return openServerStore(uri, error) != nullptr;
}

bool serverStepVersion(const std::string& uri, long stepID, std::uint64_t& version,
                       std::string* error) {
    // The number is meant to be handed back as the expected version of a later writeServerStep,
    // which refuses the write if the step's content hashes differently by then.
    return readServer(uri, error, [&](Connection& connection) {
        return stepVersionOn(connection, stepID, version);
    });
}

}  // namespace zrdataio::detail
