#pragma once

namespace zrdataio {

// The SQL text that lays out every table of a model store and records its
// schema version and application id (zrfiles::kModelStoreApplicationId).
// Each statement creates its table only where it is missing, so the text may
// run on an empty database or on one that already holds the schema.
// docs/model-store.md describes every table.
const char* modelSchemaSql();

// The schema version that the store records in PRAGMA user_version.
inline constexpr int kModelSchemaVersion = 1;

}  // namespace zrdataio
