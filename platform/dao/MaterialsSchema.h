// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <string>

struct sqlite3;

// The layout of a materials database, shared by the functions that make and
// fill one. Internal to the DAO stand-in.
namespace zrdao::detail {

enum class ColumnKind { Text, Real, Integer };

struct MaterialsColumn {
    const char* name;
    ColumnKind kind;
};

// The 21 columns of the Materials table, in table order.
inline constexpr MaterialsColumn kMaterialsColumns[] = {
    {"Alias", ColumnKind::Text},
    {"AvailablePressure", ColumnKind::Real},
    {"AvailablePressureUOM", ColumnKind::Text},
    {"AvailableTemperature", ColumnKind::Real},
    {"AvailableTemperatureUOM", ColumnKind::Text},
    {"CASCode", ColumnKind::Text},
    {"Class", ColumnKind::Text},
    {"Comments", ColumnKind::Text},
    {"CompanyCode", ColumnKind::Text},
    {"Cost", ColumnKind::Real},
    {"CostUOM", ColumnKind::Text},
    {"DataSource", ColumnKind::Text},
    {"Description", ColumnKind::Text},
    {"MaterialID", ColumnKind::Integer},
    {"MaterialName", ColumnKind::Text},
    {"MaterialTypeID", ColumnKind::Integer},
    {"MSDSCode", ColumnKind::Text},
    {"PurchasingCode", ColumnKind::Text},
    {"SafetyNote", ColumnKind::Text},
    {"SAPCode", ColumnKind::Text},
    {"WhoEntered", ColumnKind::Text},
};
inline constexpr std::size_t kMaterialsColumnCount =
    sizeof(kMaterialsColumns) / sizeof(kMaterialsColumns[0]);

// The SQL that lays out an empty materials database: the Materials table and
// the stored queries, in one script, with the schema version and the
// application id (zrfiles::kMaterialsApplicationId).
const std::string& materialsSchemaSql();

// Makes the index on material names, compared without regard to case as the
// tag lookups compare them; part of the layout, and added to databases made
// before it was.
inline constexpr const char* kNameIndexSql =
    "CREATE INDEX IF NOT EXISTS MaterialsByName ON Materials (MaterialName COLLATE NOCASE)";

// Whether a materials database holds a name that is not text (a blob), which
// SQL would not compare with a tag as text; answered through the name index.
inline constexpr const char* kNonTextNameSql =
    "SELECT 1 FROM Materials WHERE MaterialName COLLATE NOCASE >= x'' LIMIT 1";

// The statement that finds the first row, in the stored query's own order, of
// the layout's stored query `queryName` (whose text is `queryText`) whose
// MaterialName equals ?1 without regard to ASCII case, as the query yields
// its rows for the material ID -1; no row when there is none, or when some
// name is not text (kNonTextNameSql tells which). Its columns are the
// query's, then the row's rowid. Empty when the stored query is not one of
// the layout's own or its text was changed: its order is then known only by
// running it.
std::string nameFinderSql(const std::string& queryName, const std::string& queryText);

// The statement that gives the row of rowid ?1 when that stored query yields
// it for the material ID -1, in the columns of nameFinderSql; empty where
// nameFinderSql is.
std::string rowFinderSql(const std::string& queryName, const std::string& queryText);

// Why the database on `db` is not a materials database by its PRAGMA
// application_id, worded to follow the file's name ("is a model store, not a
// materials database"); empty when it may be one, a database made before the
// number was written included. `rc` is SQLITE_OK when the number was read,
// else the engine's code of the failed read (the reason is then empty).
std::string foreignApplicationOf(sqlite3* db, int& rc);

// The table that holds the password verifier, when a database has one.
inline constexpr const char* kVerifierTable = "PasswordVerifier";

}  // namespace zrdao::detail
