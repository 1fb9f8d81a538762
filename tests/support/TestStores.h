// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/PgServer.h"
#include "support/TempDir.h"

namespace zrtest {

// The two kinds of model store, for tests that run one table of cases on both.
enum class StoreKind { kFile, kServer };

// The name of a case of either kind, for INSTANTIATE_TEST_SUITE_P.
inline std::string storeKindName(const ::testing::TestParamInfo<StoreKind>& param) {
    return param.param == StoreKind::kFile ? "File" : "Server";
}

// Both kinds, for INSTANTIATE_TEST_SUITE_P.
inline auto bothStoreKinds() {
    return ::testing::Values(StoreKind::kFile, StoreKind::kServer);
}

// An empty model store of either kind, made by createEmptyModel: a file in a
// temporary folder, or a new database of the test program's cluster.
class TestStore {
  public:
    // Null, with the reason in `why`, when a server store cannot be had.
    static std::unique_ptr<TestStore> make(StoreKind kind, std::string& why);

    const std::string& path() const { return m_path; }
    StoreKind kind() const { return m_kind; }
    // Runs SQL on the store through a connection of its own; fails the test
    // on an error.
    void exec(const std::string& sql) const;

  private:
    StoreKind m_kind = StoreKind::kFile;
    std::unique_ptr<TempDir> m_folder;
    PgServer* m_server = nullptr;
    std::string m_path;
};

}  // namespace zrtest
