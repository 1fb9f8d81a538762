// SPDX-License-Identifier: Apache-2.0
#include "dataio/StoreChecks.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>

#include "dataio/ModelSchema.h"
#include "files/ApplicationIds.h"
#include "foundation/IdRange.h"

namespace zrdataio::detail {

namespace {

using Kind = ReadStatus::Kind;

std::string reasonOf(int error) {
    switch (error) {
        case ENOENT:
            return "no such file";
        case EACCES:
        case EPERM:
            return "permission denied";
        default:
            return std::strerror(error);
    }
}

}  // namespace

namespace {

ReadStatus statStoreFile(const std::string& path, struct stat& info) {
    if (::stat(path.c_str(), &info) != 0) {
        return {Kind::kUnavailable, reasonOf(errno)};
    }
    if (S_ISDIR(info.st_mode)) {
        return {Kind::kUnavailable, "is a directory"};
    }
    if (!S_ISREG(info.st_mode)) {
        return {Kind::kUnavailable, "is not a regular file"};
    }
    return {};
}

ReadStatus checkReadable(const std::string& path) {
    if (::access(path.c_str(), R_OK) != 0) {
        return {Kind::kUnavailable, reasonOf(errno)};
    }
    return {};
}

bool sameFileAndPermissions(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mode == b.st_mode &&
           a.st_uid == b.st_uid && a.st_gid == b.st_gid && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
           a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

}  // namespace

ReadStatus inspectStoreFile(const std::string& path, struct stat& info) {
    const ReadStatus file = statStoreFile(path, info);
    return file.ok() ? checkReadable(path) : file;
}

ReadStatus inspectStoreFileAgain(const std::string& path, struct stat& info,
                                 const struct stat& known) {
    ReadStatus file = statStoreFile(path, info);
    if (!file.ok() || sameFileAndPermissions(info, known)) {
        return file;
    }
    return checkReadable(path);
}

// Mode 0444 has none of the three bits and gives false; 0644 has the owner's and gives true.
bool hasWriteBit(const struct stat& info) {
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

ReadStatus checkSchemaVersion(sqlite::Connection& connection) {
    sqlite::Statement query = connection.cached("PRAGMA user_version");
    const int code = query.step();
    // A locked file or one that is no database ends here, and readFailure tells which from the
    // code.
    if (code != SQLITE_ROW) {
        return connection.readFailure(code);
    }
    const std::int64_t version = query.integer(0);
    if (version < 0 || version > kModelSchemaVersion) {
        return {Kind::kDamaged, "the store has schema version " + std::to_string(version) +
                                    "; this version of the data library reads versions up to " +
                                    std::to_string(kModelSchemaVersion)};
    }
    return {};
}

namespace {

// The key of each keyed table of docs/model-store.md, its columns in key
// order as the schema declares them.
struct TableKey {
    const char* table;
    const char* columns;
};

constexpr TableKey kTableKeys[] = {
    {"text_recipe_rows", "step_id, position"},
    {"text_recipe_row_details", "step_id, row_type, row_id"},
    {"steps", "step_id"},
    {"variable_signatures", "state_id, position"},
    {"variable_initial_values", "state_id, position"},
    {"equipment", "equipment_id"},
    {"equipment_states", "state_id"},
    {"scale_invariant_sets", "set_kind, set_id"},
    {"scale_invariant_members", "set_kind, set_id, position"},
};

// The tables and views of kTableKeys that the store holds, each with the
// columns of its key in key order: a row a key column, or one row with NULL
// for one without a key. One statement for them all costs less than one for
// each. Made once: its text's address keys the connections' statement caches.
const char* tableKeysSql() {
    static const std::string sql = [] {
        std::string names;
        for (const TableKey& key : kTableKeys) {
            names += (names.empty() ? "'" : ", '") + std::string(key.table) + "'";
        }
        return "SELECT m.name, p.name FROM sqlite_master AS m "
               "LEFT JOIN pragma_table_info(m.name) AS p ON p.pk > 0 "
               "WHERE m.type IN ('table', 'view') AND m.name COLLATE NOCASE IN (" +
               names + ") ORDER BY m.name, p.pk";
    }();
    return sql.c_str();
}

// A table name as SQL compares it: ASCII letters folded.
std::string foldedName(std::string name) {
    for (char& ch : name) {
        ch = ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
    }
    return name;
}

// The key columns of each table and view of kTableKeys that the store holds,
// joined as kTableKeys writes them, by folded name; empty for one without a
// key.
ReadStatus readTableKeys(sqlite::Connection& connection, std::map<std::string, std::string>& keys) {
    sqlite::Statement query = connection.cached(tableKeysSql());
    int code = query.step();
    for (; code == SQLITE_ROW; code = query.step()) {
        std::string& key = keys[foldedName(query.text(0))];
        if (!query.isNull(1)) {
            key += (key.empty() ? "" : ", ") + query.text(1);
        }
    }
    return code == SQLITE_DONE ? ReadStatus() : connection.readFailure(code);
}

// A table whose key went (rebuilt without it, or a view in its place) may
// hold two rows for one key, which every read would then take twice.
ReadStatus checkTableKeys(sqlite::Connection& connection) {
    std::map<std::string, std::string> keys;
    ReadStatus read = readTableKeys(connection, keys);
    if (!read.ok()) {
        return read;
    }
    for (const TableKey& expected : kTableKeys) {
        const auto found = keys.find(expected.table);
        if (found != keys.end() && found->second != expected.columns) {
            return {Kind::kDamaged,
                    std::string("the store is not a model store this version of the data "
                                "library reads: table ") +
                        expected.table + " is not keyed by (" + expected.columns + ")"};
        }
    }
    return {};
}

}  // namespace

ReadStatus checkApplicationId(sqlite::Connection& connection) {
    sqlite::Statement query = connection.cached("PRAGMA application_id");
    const int code = query.step();
    if (code != SQLITE_ROW) {
        return connection.readFailure(code);
    }
    const std::string foreign =
        zrfiles::foreignApplication(query.integer(0), zrfiles::StoreKind::kModelStore);
    return foreign.empty() ? ReadStatus() : ReadStatus(Kind::kDamaged, "the file " + foreign);
}

ReadStatus checkStoreLayout(sqlite::Connection& connection) {
    ReadStatus status = checkApplicationId(connection);
    if (status.ok()) {
        status = checkSchemaVersion(connection);
    }
    return status.ok() ? checkTableKeys(connection) : status;
}

std::string idFault(const sqlite::Statement& query, int column, const char* name) {
    if (query.type(column) != SQLITE_INTEGER) {
        return std::string(name) + " is not an integer";
    }
    if (!zrids::fitsID(query.integer(column))) {
        return std::string(name) + " is outside 32 bits";
    }
    return std::string();
}

ReadStatus damagedRowOf(const char* table, const std::string& key, const std::string& fault) {
    return {Kind::kDamaged, "the row (" + key + ") of table " + table + " is damaged: " + fault};
}

ReadStatus damagedRow(const std::string& stepID, const std::string& position,
                      const std::string& fault) {
    return damagedRowOf("text_recipe_rows", "step_id " + stepID + ", position " + position, fault);
}

std::string idOutOfRange(long stepID, const std::vector<StoredRow>& rows) {
    if (!zrids::fitsID(stepID)) {
        return "step ID " + std::to_string(stepID) + " is not " + zrids::idRangeText();
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!zrids::fitsID(rows[i].id)) {
            return "the ID " + std::to_string(rows[i].id) + " of row " + std::to_string(i + 1) +
                   " is not " + zrids::idRangeText();
        }
    }
    return {};
}

std::string foldedRowType(std::string type) {
    for (char& ch : type) {
        ch = ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
    }
    return type;
}

}  // namespace zrdataio::detail
