// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <memory>
#include <string>

#include "dataio/DataIOExport.h"

namespace zrdataio {

// Waits for commits to one model store, for a program that shows the store
// and redraws when anyone changes it (the browser workbench). On a server it
// listens on the channel zrdataio_model_store, which every commit to a store
// notifies with the name of the store's schema; for a file it looks at the
// store's data_version every 50 ms. A wake-up says only that the store may
// have changed: the next read of the data library gives what it holds now.
class ZRDATAIO_API ModelChangeWaiter {
  public:
    // Starts listening to the store at `path` (a file or a URI); ready()
    // says whether it could, and why not.
    explicit ModelChangeWaiter(const std::string& path);
    ~ModelChangeWaiter();
    ModelChangeWaiter(const ModelChangeWaiter&) = delete;
    ModelChangeWaiter& operator=(const ModelChangeWaiter&) = delete;

    bool ready() const;
    const std::string& error() const;

    // Waits up to `timeoutMs` milliseconds for a commit made since the
    // waiter was made or since the last wait that returned true; true when
    // one came, false at the timeout or when the store cannot be watched.
    bool waitForChange(int timeoutMs);

  private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace zrdataio
