#include "dao/MaterialsSchema.h"

namespace zrdao::detail {

namespace {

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
        if (std::string(column.name) == "MaterialID") {
            sql += " UNIQUE";
        }
    }
    sql += ");\n";
    return sql;
}

// One stored query: every column of the materials that pass `filter`, for
// the material of the parameter or, with -1, for all, in the order they were
// entered. The two arms keep a single material's lookup on the index of
// MaterialID; only -1 reads the whole table.
std::string storedQuery(const char* name, const char* filter) {
    const std::string select = "SELECT " + columnList() + " FROM Materials WHERE ";
    const std::string filtered = filter != nullptr ? std::string(filter) + " AND " : "";
    const std::string text =
        select + filtered + "MaterialID = :pMaterialID AND :pMaterialID <> -1 UNION ALL " +
        "SELECT * FROM (" + select + filtered + ":pMaterialID = -1 ORDER BY rowid)";
    std::string quoted;
    for (char ch : text) {
        quoted += ch;
        if (ch == '\'') {
            quoted += '\'';
        }
    }
    return std::string("INSERT INTO StoredQueries (Name, QueryText) VALUES ('") + name + "', '" +
           quoted + "');\n";
}

std::string buildSchema() {
    std::string sql = "PRAGMA user_version = 1;\n";
    sql += tableDefinition();
    sql +=
        "CREATE TABLE StoredQueries (\n    Name TEXT PRIMARY KEY COLLATE NOCASE,\n"
        "    QueryText TEXT NOT NULL);\n";
    sql += storedQuery("QryMaterialCommonSet", nullptr);
    sql += storedQuery("qryMaterialCommonPureComponent",
                       "DataSource = 'Fenmarch Pure Components' COLLATE NOCASE");
    sql += storedQuery("qryMaterialCommonInorganic",
                       "DataSource = 'Fenmarch Inorganics' COLLATE NOCASE");
    sql += storedQuery("qryMaterialCommonSolid", "DataSource = 'Fenmarch Solids' COLLATE NOCASE");
    return sql;
}

}  // namespace

const std::string& materialsSchemaSql() {
    static const std::string schema = buildSchema();
    return schema;
}

}  // namespace zrdao::detail
