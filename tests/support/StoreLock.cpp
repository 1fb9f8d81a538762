// SPDX-License-Identifier: Apache-2.0
#include "support/StoreLock.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace zrtest {

// BEGIN EXCLUSIVE takes the lock at once instead of at the first write, and the ROLLBACK in the
// destructor releases it with the file unchanged; the file must already exist.
StoreLock::StoreLock(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_exec(m_db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot lock " << path << ": " << sqlite3_errmsg(m_db);
    }
}

StoreLock::~StoreLock() {
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(m_db);
}

}  // namespace zrtest
