// SPDX-License-Identifier: Apache-2.0
#pragma once

// Checks that a model store is one the data library can read and that what
// is written to it fits, shared by both backends and the store functions;
// not exported.

#include <sys/stat.h>

#include <string>
#include <vector>

#include "dataio/ModelStore.h"
#include "dataio/ReadStatus.h"
#include "dataio/SqliteConnection.h"

namespace zrdataio::detail {

// Whether `path` names a regular file that this process may read; fills
// `info` on success. The failure names what is wrong ("no such file", "is a
// directory", "permission denied") without the path.
ReadStatus inspectStoreFile(const std::string& path, struct stat& info);
// The same, except that the readability check is left out when `known`, what
// an earlier inspection of the same path found, names the same file with the
// same mode, owner and change time: a change of the file's permissions
// changes its change time, and a directory on the path that became
// unsearchable fails the stat.
ReadStatus inspectStoreFileAgain(const std::string& path, struct stat& info,
                                 const struct stat& known);

// True when the file has a write permission bit for anyone. A file without
// one is never written, whoever runs the process.
bool hasWriteBit(const struct stat& info);

// Whether the store's PRAGMA user_version is one this library knows (0 for a
// store made before versions were recorded, up to kModelSchemaVersion).
ReadStatus checkSchemaVersion(sqlite::Connection& connection);

// Whether the file's PRAGMA application_id is a model store's, or 0 as in
// stores made before it was written; a materials database or another
// program's database is refused, named as what it is.
ReadStatus checkApplicationId(sqlite::Connection& connection);

// Whether the store is laid out as this version of the data library reads
// and writes it: its application id (checkApplicationId), its schema version
// (checkSchemaVersion), then the key of each keyed table of
// docs/model-store.md that it holds. A table it lacks fails where it is
// read. The backend makes it once per connection, as it did the version
// check alone, so that reads cost no more.
ReadStatus checkStoreLayout(sqlite::Connection& connection);

// The fault of a column that must hold a whole number within 32 bits (an
// ID), as "NAME is not an integer" or "NAME is outside 32 bits"; empty when
// it holds one.
std::string idFault(const sqlite::Statement& query, int column, const char* name);

// A row of `table` that holds what no sound store holds, named by its key
// ("state_id 5, position 1") and what is wrong with it.
ReadStatus damagedRowOf(const char* table, const std::string& key, const std::string& fault);

// A row of text_recipe_rows that holds what no sound store holds, named by
// its key as SQL quotes it ("3", "NULL", "'x'") and what is wrong with it.
ReadStatus damagedRow(const std::string& stepID, const std::string& position,
                      const std::string& fault);

// Why the step ID or a row's ID cannot be stored, or empty: every read
// refuses a store that holds an ID outside 32 bits as damaged.
std::string idOutOfRange(long stepID, const std::vector<StoredRow>& rows);

// A row type as the tables' NOCASE collation compares it: ASCII letters
// folded. Row details belong to the rows of the same ID and type so folded.
std::string foldedRowType(std::string type);

}  // namespace zrdataio::detail
