// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

#include "dao/DaoExport.h"

// Making and filling materials databases: the SQLite files that CDaoDatabase
// opens for the materials recordset. Their layout is described in
// docs/materials-database.md. Every function answers false with a reason in
// `error` (when given) and leaves an existing database as it was.
namespace zrdao {

// Creates a new materials database at `path`: the Materials table, empty, and
// the four stored queries. Refuses when anything exists at `path` already.
ZRDAO_API bool createEmptyMaterialsDatabase(const std::string& path, std::string* error = nullptr);

// Appends the materials of a CSV file to the Materials table of the database
// at `dbPath`, all or none, in one transaction. The header line names the
// columns (any subset of the 21, in any order, with or without brackets,
// without regard to case); every later line is one material. An empty field
// is NULL; a quoted empty field ("") is an empty text. Numbers are written
// with a point for decimals. A database with a password takes the import
// only with `currentPassword` its password, checked in the same
// transaction; one without takes it with any.
ZRDAO_API bool importMaterialsCsv(const std::string& dbPath, const std::string& csvPath,
                                  const std::string& currentPassword, std::string* error = nullptr);
// The same for a database without a password: no password given.
ZRDAO_API bool importMaterialsCsv(const std::string& dbPath, const std::string& csvPath,
                                  std::string* error = nullptr);

// Sets or replaces the password verifier of the database at `dbPath`, a
// salted slow hash of `password`; the password itself is never stored. From
// then on the database opens only with that password. The password must not
// be empty. The first password is set without any other; a database that has
// one already is given a new one only with `currentPassword` its password,
// checked in the same transaction. Neither password appears in `error`.
ZRDAO_API bool setMaterialsPassword(const std::string& dbPath, const std::string& password,
                                    const std::string& currentPassword,
                                    std::string* error = nullptr);
// The same without a current password: sets the first password only.
ZRDAO_API bool setMaterialsPassword(const std::string& dbPath, const std::string& password,
                                    std::string* error = nullptr);

// Builds a private materials database in memory: the empty layout of
// createEmptyMaterialsDatabase, then `sqlScript` run on it (rows to insert,
// typically) outside any transaction of its own. On true `pathOut` names it for CDaoDatabase::Open;
// nothing is written to disk. The database lives until the process ends.
ZRDAO_API bool useInMemoryMaterials(const std::string& sqlScript, std::string& pathOut,
                                    std::string* error = nullptr);

}  // namespace zrdao
