// SPDX-License-Identifier: Apache-2.0
#include "dao/InMemoryDatabases.h"

#include <sqlite3.h>

#include <set>
#include <vector>

namespace zrdao::detail {

namespace {

// Opens SQLite in-memory databases under generated names and keeps one connection to each, because
// such a database vanishes when its last connection closes. A name enters the registry together
// with its keeper, after the open succeeded, so a later lookup by exact name tells callers which
// paths to open as URIs.
class Registry {
  public:
    ~Registry() {
        for (sqlite3* keeper : m_keepers) {
            sqlite3_close_v2(keeper);
        }
    }

    // The leading slash makes memdb share the database among the process's connections; without it
    // each open would get its own. The first name ends in 1.
    std::string nextName() {
        return "file:/zrdao-materials-" + std::to_string(++m_counter) + "?vfs=memdb";
    }

    void add(const std::string& name, sqlite3* keeper) {
        m_names.insert(name);
        m_keepers.push_back(keeper);
    }

    bool contains(const std::string& name) const { return m_names.count(name) != 0; }

  private:
    long m_counter = 0;
    std::set<std::string> m_names;
    std::vector<sqlite3*> m_keepers;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

}  // namespace

bool makeInMemoryDatabase(std::string& name, sqlite3*& keeper, std::string* error) {
    const std::string candidate = registry().nextName();
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(candidate.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) {
        if (error != nullptr) {
            *error = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        }
        // A failed open may still leave a handle to free, once its message has been copied.
        sqlite3_close_v2(db);
        return false;
    }
    registry().add(candidate, db);
    name = candidate;
    keeper = db;
    return true;
}

bool isInMemoryDatabase(const std::string& name) {
    return registry().contains(name);
}

}  // namespace zrdao::detail
