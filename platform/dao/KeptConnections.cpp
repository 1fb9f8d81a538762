// SPDX-License-Identifier: Apache-2.0
#include "dao/KeptConnections.h"

#include <utility>
#include <vector>

namespace zrdao::detail {

namespace {

// How many closed connections are kept at once.
constexpr size_t kMaxKept = 4;

// Never destroyed: connections may be closed and kept during the process's
// static destruction.
std::vector<std::unique_ptr<KeptConnection>>& kept() {
    static auto* connections = new std::vector<std::unique_ptr<KeptConnection>>();
    return *connections;
}

}  // namespace

KeptConnection::KeptConnection(sqlite3* db, std::string name, bool readOnly, dev_t device,
                               ino_t inode, mode_t mode)
    : m_db(db),
      m_name(std::move(name)),
      m_readOnly(readOnly),
      m_device(device),
      m_inode(inode),
      m_mode(mode) {}

KeptConnection::~KeptConnection() {
    endSharedRead();
    for (auto& entry : m_statements) {
        sqlite3_finalize(entry.second);
    }
    for (auto& entry : m_storedQueries) {
        sqlite3_finalize(entry.second.statement);
    }
    sqlite3_close_v2(m_db);
}

bool KeptConnection::unchangedSinceCheck() {
    if (m_checks == 0) {
        return false;
    }
    sqlite3_stmt* query = statement("PRAGMA data_version");
    const bool read = query != nullptr && sqlite3_step(query) == SQLITE_ROW;
    const std::int64_t version = read ? sqlite3_column_int64(query, 0) : -1;
    if (query != nullptr) {
        sqlite3_reset(query);
    }
    return read && version == m_dataVersion;
}

void KeptConnection::markChecked(std::string verifier) {
    sqlite3_stmt* query = statement("PRAGMA data_version");
    const bool read = query != nullptr && sqlite3_step(query) == SQLITE_ROW;
    m_dataVersion = read ? sqlite3_column_int64(query, 0) : -1;
    if (query != nullptr) {
        sqlite3_reset(query);
    }
    m_verifier = std::move(verifier);
    ++m_checks;
}

void KeptConnection::beginSharedRead() {
    if (m_inSharedRead || sqlite3_get_autocommit(m_db) == 0) {
        return;  // inside a transaction already: nothing to share
    }
    // Both statements are made here, so that ending never allocates.
    sqlite3_stmt* begin = statement("BEGIN");
    m_commit = statement("COMMIT");
    if (begin == nullptr || m_commit == nullptr) {
        return;
    }
    m_inSharedRead = sqlite3_step(begin) == SQLITE_DONE;
    sqlite3_reset(begin);
}

void KeptConnection::endSharedRead() {
    if (!m_inSharedRead) {
        return;
    }
    m_inSharedRead = false;
    if (sqlite3_get_autocommit(m_db) != 0) {
        return;  // already ended by the engine
    }
    // Only reads ran in it: ending it gives up the lock and cannot fail for
    // want of it.
    if (sqlite3_step(m_commit) != SQLITE_DONE) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_reset(m_commit);
}

sqlite3_stmt* KeptConnection::statement(const std::string& sql) {
    sqlite3_stmt*& kept = m_statements[sql];
    if (kept == nullptr &&
        sqlite3_prepare_v3(m_db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &kept, nullptr) !=
            SQLITE_OK) {
        sqlite3_finalize(kept);
        kept = nullptr;
    }
    return kept;
}

std::unique_ptr<KeptConnection> takeKeptConnection(const std::string& name, bool readOnly,
                                                   dev_t device, ino_t inode, mode_t mode) {
    std::vector<std::unique_ptr<KeptConnection>>& connections = kept();
    for (auto it = connections.begin(); it != connections.end(); ++it) {
        if ((*it)->name() == name && (*it)->readOnly() == readOnly) {
            std::unique_ptr<KeptConnection> found = std::move(*it);
            connections.erase(it);
            // Another file at the path now, or other permissions: the kept
            // one is of no use.
            return found->sameFile(device, inode, mode) ? std::move(found) : nullptr;
        }
    }
    return nullptr;
}

void keepConnection(std::unique_ptr<KeptConnection> connection) {
    std::vector<std::unique_ptr<KeptConnection>>& connections = kept();
    if (connections.size() >= kMaxKept) {
        connections.erase(connections.begin());
    }
    connections.push_back(std::move(connection));
}

}  // namespace zrdao::detail
