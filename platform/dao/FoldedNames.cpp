// SPDX-License-Identifier: Apache-2.0
#include "dao/FoldedNames.h"

#include "dao/KeptConnections.h"
#include "text/CaseFolding.h"

namespace zrdao::detail {

namespace {

// The names with a character beyond ASCII, the only ones that can fold
// beyond ASCII: their length in bytes exceeds their length in characters.
// Read from the name index, which holds every name and the rowid and is
// smaller than the table; SQLite tells it in about 45 ns a name, four times
// faster than a GLOB for such a character (100,000 names, bench/README.md).
constexpr const char* kNamesBeyondAsciiSql =
    "SELECT rowid, MaterialName FROM Materials "
    "WHERE length(CAST(MaterialName AS BLOB)) > length(MaterialName)";

constexpr const char* kDataVersionSql = "PRAGMA data_version";

}  // namespace

bool FoldedNames::rowidsFoldingTo(KeptConnection& connection, const std::string& folded,
                                  std::vector<sqlite3_int64>& rowids) {
    std::int64_t dataVersion = -1;
    if (!current(connection, dataVersion)) {
        if (dataVersion < 0 || !read(connection)) {
            return false;
        }
        m_dataVersion = dataVersion;
    }
    rowids.clear();
    for (const zrtext::TextsFoldingBeyondAscii::Entry& name : m_names.foldingTo(folded)) {
        rowids.push_back(name.key);
    }
    return true;
}

// Whether the names read are those of the database now; gives the
// data_version read, -1 when it cannot be read.
bool FoldedNames::current(KeptConnection& connection, std::int64_t& dataVersion) const {
    sqlite3_stmt* query = connection.statement(kDataVersionSql);
    if (query != nullptr && sqlite3_step(query) == SQLITE_ROW) {
        dataVersion = sqlite3_column_int64(query, 0);
    }
    if (query != nullptr) {
        sqlite3_reset(query);
    }
    return m_read && dataVersion == m_dataVersion &&
           sqlite3_total_changes64(connection.handle()) == m_ownChanges;
}

bool FoldedNames::read(KeptConnection& connection) {
    m_read = false;
    m_names.clear();
    sqlite3_stmt* query = connection.statement(kNamesBeyondAsciiSql);
    if (query == nullptr) {
        return false;
    }
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(query)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(query, 1));
        m_names.add(sqlite3_column_int64(query, 0), text != nullptr ? text : "");
    }
    sqlite3_reset(query);
    m_names.sort();
    m_read = rc == SQLITE_DONE;
    m_ownChanges = sqlite3_total_changes64(connection.handle());
    return m_read;
}

}  // namespace zrdao::detail
