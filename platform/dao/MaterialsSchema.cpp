// SPDX-License-Identifier: Apache-2.0
#include "dao/MaterialsSchema.h"

#include <sqlite3.h>

#include <cstdint>

#include "files/ApplicationIds.h"

namespace zrdao::detail {

namespace {

// Builds the SQL that lays out a materials database, and the finder statements that answer for its
// stored queries. Both draw on one column list and one filter table, so a stored query is
// recognised by building its text again and comparing the two. A text that differs gets an empty
// finder, and the caller has to run the query itself. The application id check stands apart and
// needs only an open connection.
const char* sqlType(ColumnKind kind) {
    switch (kind) {
        case ColumnKind::Real:
            return "REAL";
        case ColumnKind::Integer:
            return "INTEGER";
        case ColumnKind::Text:
            break;
    }
    return "TEXT";
}

std::string columnList() {
    std::string list;
    for (const MaterialsColumn& column : kMaterialsColumns) {
        if (!list.empty()) {
            list += ", ";
        }
        list += column.name;
    }
    return list;
}

std::string tableDefinition() {
    std::string sql = "CREATE TABLE Materials (";
    for (std::size_t i = 0; i < kMaterialsColumnCount; ++i) {
        const MaterialsColumn& column = kMaterialsColumns[i];
        sql += i == 0 ? "\n    " : ",\n    ";
        sql += column.name;
        sql += ' ';
        sql += sqlType(column.kind);
        // UNIQUE also gives SQLite the index through which the stored queries find a single
        // material; several rows may still hold NULL.
        if (std::string(column.name) == "MaterialID") {
            sql += " UNIQUE";
        }
    }
    sql += ");\n";
    return sql;
}

// The filters of the four stored queries, by name.
struct StoredQueryFilter {
    const char* name;
    const char* filter;  // null: every material
};

// A filter is placed directly before AND, so one with an OR at its top level needs parentheses.
// Changing a filter or the wording around it makes layoutQuery refuse the texts already stored in
// existing databases, which then get no finders.
constexpr StoredQueryFilter kStoredQueries[] = {
    {"QryMaterialCommonSet", nullptr},
    {"qryMaterialCommonPureComponent", "DataSource = 'Fenmarch Pure Components' COLLATE NOCASE"},
    {"qryMaterialCommonInorganic", "DataSource = 'Fenmarch Inorganics' COLLATE NOCASE"},
    {"qryMaterialCommonSolid", "DataSource = 'Fenmarch Solids' COLLATE NOCASE"},
};

// The result ends in "WHERE " or in "WHERE filter AND ", so the caller must append a condition.
std::string selectFrom(const char* filter, const std::string& columns = columnList()) {
    const std::string filtered = filter != nullptr ? std::string(filter) + " AND " : "";
    return "SELECT " + columns + " FROM Materials WHERE " + filtered;
}

// The finders' select: the query's columns, then the rowid.
std::string finderSelectFrom(const char* filter) {
    return selectFrom(filter, columnList() + ", rowid");
}

// One stored query: every column of the materials that pass `filter`, for
// the material of the parameter or, with -1, for all, in the order they were
// entered. The two arms keep a single material's lookup on the index of
// MaterialID; only -1 reads the whole table.
std::string storedQueryText(const char* filter) {
    const std::string select = selectFrom(filter);
    // UNION ALL drops no duplicates: without the `<> -1` test, a row whose MaterialID is -1 would
    // come out of both arms. The subquery confines ORDER BY to the second arm, since SQLite
    // applies one at the end of a compound to the whole.
    return select + "MaterialID = :pMaterialID AND :pMaterialID <> -1 UNION ALL " +
           "SELECT * FROM (" + select + ":pMaterialID = -1 ORDER BY rowid)";
}

// Doubles the quotes for the SQL literal: 'Fenmarch Solids' goes in as ''Fenmarch Solids'' and is
// stored with single quotes again, as layoutQuery compares it. The name is not escaped and must
// hold no quote.
std::string storedQuery(const char* name, const char* filter) {
    std::string quoted;
    for (char ch : storedQueryText(filter)) {
        quoted += ch;
        if (ch == '\'') {
            quoted += '\'';
        }
    }
    return std::string("INSERT INTO StoredQueries (Name, QueryText) VALUES ('") + name + "', '" +
           quoted + "');\n";
}

const StoredQueryFilter* storedQueryNamed(const std::string& name) {
    for (const StoredQueryFilter& query : kStoredQueries) {
        if (sqlite3_stricmp(query.name, name.c_str()) == 0) {
            return &query;
        }
    }
    return nullptr;
}

// The script holds no BEGIN or COMMIT, so that callers can run it inside one transaction.
std::string buildSchema() {
    std::string sql = "PRAGMA user_version = 1;\nPRAGMA application_id = " +
                      std::to_string(zrfiles::kMaterialsApplicationId) + ";\n";
    sql += tableDefinition();
    sql +=
        "CREATE TABLE StoredQueries (\n    Name TEXT PRIMARY KEY COLLATE NOCASE,\n"
        "    QueryText TEXT NOT NULL);\n";
    for (const StoredQueryFilter& query : kStoredQueries) {
        sql += storedQuery(query.name, query.filter);
    }
    sql += std::string(kNameIndexSql) + ";\n";
    return sql;
}

// The layout's stored query `queryName` when `queryText` is still its own
// text; null otherwise.
const StoredQueryFilter* layoutQuery(const std::string& queryName, const std::string& queryText) {
    const StoredQueryFilter* query = storedQueryNamed(queryName);
    return query != nullptr && queryText == storedQueryText(query->filter) ? query : nullptr;
}

}  // namespace

std::string nameFinderSql(const std::string& queryName, const std::string& queryText) {
    const StoredQueryFilter* query = layoutQuery(queryName, queryText);
    if (query == nullptr) {
        return std::string();
    }
    // Of several names that differ only in ASCII case, the lowest rowid wins.
    return finderSelectFrom(query->filter) + "MaterialName = ?1 COLLATE NOCASE AND NOT EXISTS (" +
           kNonTextNameSql + ") ORDER BY rowid LIMIT 1";
}

std::string rowFinderSql(const std::string& queryName, const std::string& queryText) {
    const StoredQueryFilter* query = layoutQuery(queryName, queryText);
    // The filter stays in force: the rowid of a material that the stored query leaves out gives no
    // row.
    return query != nullptr ? finderSelectFrom(query->filter) + "rowid = ?1" : std::string();
}

std::string foreignApplicationOf(sqlite3* db, int& rc) {
    sqlite3_stmt* statement = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA application_id", -1, &statement, nullptr);
    std::int64_t applicationId = 0;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
        applicationId = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
    // The number counts only when a row came; any other code goes back in `rc` with an empty
    // reason.
    if (rc != SQLITE_ROW) {
        return std::string();
    }
    // A row is success here, but callers test for SQLITE_OK.
    rc = SQLITE_OK;
    return zrfiles::foreignApplication(applicationId, zrfiles::StoreKind::kMaterialsDatabase);
}

const std::string& materialsSchemaSql() {
    static const std::string schema = buildSchema();
    return schema;
}

}  // namespace zrdao::detail
