// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <vector>

namespace zrdataio {

// The SQL text that lays out every table of a model store and records its
// schema version and application id (zrfiles::kModelStoreApplicationId).
// Each statement creates its table only where it is missing, so the text may
// run on an empty database or on one that already holds the schema.
// docs/model-store.md describes every table.
const char* modelSchemaSql();

// One table of the schema as a dump of the whole model walks it: its
// columns in the order that modelSchemaSql() gives them, the first
// `keyColumns` of them its primary key, in key order.
struct ModelTable {
    const char* name;
    std::vector<const char*> columns;
    std::size_t keyColumns;
    // Whether the first column is the step ID, so that a dump of some steps
    // takes the table's rows of those steps only.
    bool byStep;
};

// Every table of modelSchemaSql(), a table before those that refer to it.
const std::vector<ModelTable>& modelTables();

// The schema version that the store records in PRAGMA user_version.
inline constexpr int kModelSchemaVersion = 1;

}  // namespace zrdataio
