// SPDX-License-Identifier: Apache-2.0
#include "support/TestStores.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "dataio/ModelStore.h"

namespace zrtest {

// Puts a model store in an SQLite file or a PostgreSQL database behind one interface. make settles
// the path, which is a file name or a URI, and creates the empty model there; it sets m_server for
// server stores only, and exec goes by that pointer to choose the client library.
std::unique_ptr<TestStore> TestStore::make(StoreKind kind, std::string& why) {
    auto store = std::unique_ptr<TestStore>(new TestStore());
    store->m_kind = kind;
    if (kind == StoreKind::kFile) {
        store->m_folder = std::make_unique<TempDir>();
        store->m_path = store->m_folder->file("model.db");
    } else {
        store->m_server = PgServer::get(why);
        if (store->m_server == nullptr) {
            // PgServer::get has already put the reason in why.
            return nullptr;
        }
        store->m_path = store->m_server->newDatabase();
    }
    std::string error;
    if (!zrdataio::createEmptyModel(store->m_path, &error)) {
        why = "cannot make the store: " + error;
        return nullptr;
    }
    return store;
}

void TestStore::exec(const std::string& sql) const {
    if (m_server != nullptr) {
        m_server->exec(m_path, sql);
        return;
    }
    sqlite3* db = nullptr;
    char* message = nullptr;
    // A failed open skips the SQL and leaves message null, hence the null test in the report.
    if (sqlite3_open(m_path.c_str(), &db) != SQLITE_OK ||
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        ADD_FAILURE() << "SQL on the store failed: " << (message != nullptr ? message : "") << sql;
    }
    sqlite3_free(message);
    sqlite3_close(db);
}

}  // namespace zrtest
