// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

struct sqlite3;

namespace zrtest {

// Holds an exclusive lock on an SQLite file while it lives, as another
// process in the middle of a write would; fails the test when it cannot.
class StoreLock {
  public:
    explicit StoreLock(const std::string& path);
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

  private:
    sqlite3* m_db = nullptr;
};

}  // namespace zrtest
