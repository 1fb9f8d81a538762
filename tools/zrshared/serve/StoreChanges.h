// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace zrdataio {
class ModelChangeWaiter;
}

// The commits that anyone makes to the model store while the workbench
// serves it (another tool, another page, a colleague on a shared server),
// counted, so that the page, which asks to be told of the next one, shows
// the store as it is without being reloaded.
namespace zrtool {

class StoreChanges {
  public:
    // Watches the store at `path` on a thread of its own (on a server by
    // its notifications, in a file by its data_version), when it can.
    explicit StoreChanges(const std::string& path);
    ~StoreChanges();
    StoreChanges(const StoreChanges&) = delete;
    StoreChanges& operator=(const StoreChanges&) = delete;

    // Whether the store is watched: false for the sample held in memory.
    bool watching() const { return m_waiter != nullptr; }

    // Waits until more than `after` commits have been counted, at most
    // `timeout`, and gives the count then; at once when `after` is below
    // the count or the store is not watched, or once stop() is called.
    long waitPast(long after, std::chrono::milliseconds timeout);

    // Wakes every waiter and ends the watching, for the server's stop.
    void stop();

  private:
    void watch();

    std::unique_ptr<zrdataio::ModelChangeWaiter> m_waiter;
    std::mutex m_lock;
    std::condition_variable m_changed;
    long m_count = 0;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace zrtool
