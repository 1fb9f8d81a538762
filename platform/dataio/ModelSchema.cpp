// SPDX-License-Identifier: Apache-2.0
#include "dataio/ModelSchema.h"

#include <string>

#include "files/ApplicationIds.h"

namespace zrdataio {

namespace {

// Holds the layout of a model store in two forms: SQL that creates the tables, and a list of the
// same tables and columns for code that walks them. Running the SQL again leaves an existing table
// as it is, so a column changed here does not reach stores already made. The steps table is also
// created in writeStepNameOn, and the two definitions must agree. The key of
// text_recipe_row_details ignores ASCII case in row_type: within one step, 'abc' and 'ABC' with
// row_id 5 are one key, and an INSERT OR REPLACE keeps the later row. The user_version must equal
// kModelSchemaVersion.
constexpr const char* kTablesSql = R"sql(
CREATE TABLE IF NOT EXISTS text_recipe_rows (
    step_id  INTEGER NOT NULL,
    position INTEGER NOT NULL,
    row_id   INTEGER NOT NULL DEFAULT -1,
    row_type TEXT    NOT NULL,
    hidden   INTEGER NOT NULL DEFAULT 0 CHECK (hidden IN (0, 1)),
    PRIMARY KEY (step_id, position)
) WITHOUT ROWID;

CREATE TABLE IF NOT EXISTS text_recipe_row_details (
    step_id         INTEGER NOT NULL,
    row_type        TEXT    NOT NULL COLLATE NOCASE,
    row_id          INTEGER NOT NULL,
    description     TEXT    NOT NULL DEFAULT '',
    second_text     TEXT    NOT NULL DEFAULT '',
    first_number    INTEGER NOT NULL DEFAULT -1,
    second_number   INTEGER NOT NULL DEFAULT -1,
    sequence_number INTEGER DEFAULT NULL,
    breakpoint      INTEGER DEFAULT NULL,
    PRIMARY KEY (step_id, row_type, row_id)
) WITHOUT ROWID;

CREATE TABLE IF NOT EXISTS steps (
    step_id INTEGER PRIMARY KEY,
    name    TEXT    NOT NULL DEFAULT ''
);

CREATE TABLE IF NOT EXISTS variable_signatures (
    state_id          INTEGER NOT NULL,
    position          INTEGER NOT NULL,
    variable_id       INTEGER NOT NULL,
    name              TEXT    NOT NULL DEFAULT '',
    validation_rule   INTEGER NOT NULL DEFAULT -1,
    uom_basis         TEXT    NOT NULL DEFAULT '',
    drop_down_choices TEXT    NOT NULL DEFAULT '',
    PRIMARY KEY (state_id, position)
) WITHOUT ROWID;

CREATE TABLE IF NOT EXISTS variable_initial_values (
    state_id     INTEGER NOT NULL,
    position     INTEGER NOT NULL,
    variable_id  INTEGER NOT NULL,
    string_value TEXT    NOT NULL DEFAULT '',
    double_value REAL    DEFAULT NULL,
    uom          TEXT    NOT NULL DEFAULT '',
    long_value   INTEGER NOT NULL DEFAULT -1,
    PRIMARY KEY (state_id, position)
) WITHOUT ROWID;

CREATE TABLE IF NOT EXISTS equipment (
    equipment_id INTEGER PRIMARY KEY CHECK (equipment_id >= 0),
    tag          TEXT    NOT NULL
);
CREATE INDEX IF NOT EXISTS equipment_by_tag ON equipment (tag COLLATE NOCASE);

CREATE TABLE IF NOT EXISTS equipment_states (
    state_id INTEGER PRIMARY KEY CHECK (state_id >= 0),
    name     TEXT    NOT NULL
);

CREATE TABLE IF NOT EXISTS scale_invariant_sets (
    set_kind TEXT    NOT NULL CHECK (set_kind IN ('current', 'previous')),
    set_id   INTEGER NOT NULL,
    PRIMARY KEY (set_kind, set_id)
) WITHOUT ROWID;

CREATE TABLE IF NOT EXISTS scale_invariant_members (
    set_kind       TEXT    NOT NULL,
    set_id         INTEGER NOT NULL,
    position       INTEGER NOT NULL,
    operation_id   INTEGER NOT NULL,
    operation_name TEXT    NOT NULL DEFAULT '',
    PRIMARY KEY (set_kind, set_id, position),
    FOREIGN KEY (set_kind, set_id) REFERENCES scale_invariant_sets (set_kind, set_id)
) WITHOUT ROWID;

PRAGMA user_version = 1;
)sql";

}  // namespace

const char* modelSchemaSql() {
    // Made once: callers keep the pointer.
    static const std::string sql = std::string(kTablesSql) + "PRAGMA application_id = " +
                                   std::to_string(zrfiles::kModelStoreApplicationId) + ";\n";
    // Nothing changes the string after it is built, so the pointer stays valid until static
    // objects are destroyed at exit.
    return sql.c_str();
}

// Kept beside the SQL above; a test compares the two.
const std::vector<ModelTable>& modelTables() {
    // The key columns must come first: for scale_invariant_members, 3 means set_kind, set_id and
    // position. The variable tables are false at the end because their first column is a state ID,
    // which must not be matched against step IDs. The sets stand before the members, whose foreign
    // key needs its set to exist.
    static const std::vector<ModelTable> tables = {
        {"steps", {"step_id", "name"}, 1, true},
        {"text_recipe_rows", {"step_id", "position", "row_id", "row_type", "hidden"}, 2, true},
        {"text_recipe_row_details",
         {"step_id", "row_type", "row_id", "description", "second_text", "first_number",
          "second_number", "sequence_number", "breakpoint"},
         3,
         true},
        {"variable_signatures",
         {"state_id", "position", "variable_id", "name", "validation_rule", "uom_basis",
          "drop_down_choices"},
         2,
         false},
        {"variable_initial_values",
         {"state_id", "position", "variable_id", "string_value", "double_value", "uom",
          "long_value"},
         2,
         false},
        {"equipment", {"equipment_id", "tag"}, 1, false},
        {"equipment_states", {"state_id", "name"}, 1, false},
        {"scale_invariant_sets", {"set_kind", "set_id"}, 2, false},
        {"scale_invariant_members",
         {"set_kind", "set_id", "position", "operation_id", "operation_name"},
         3,
         false},
    };
    return tables;
}

}  // namespace zrdataio
