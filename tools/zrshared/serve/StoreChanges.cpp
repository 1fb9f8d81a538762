// SPDX-License-Identifier: Apache-2.0
#include "serve/StoreChanges.h"

#include "dataio/ModelChanges.h"

namespace zrtool {

namespace {

// How long one wait of the watching thread lasts: the longest a stop waits
// for it.
constexpr int kWatchMs = 200;

}  // namespace

// When the waiter is not ready, m_waiter stays null and no thread starts, which makes waitPast
// return at once.
StoreChanges::StoreChanges(const std::string& path) {
    auto waiter = std::make_unique<zrdataio::ModelChangeWaiter>(path);
    if (!waiter->ready()) {
        return;
    }
    // Set before the thread starts, because watch() uses m_waiter without checking it.
    m_waiter = std::move(waiter);
    m_thread = std::thread([this] { watch(); });
}

StoreChanges::~StoreChanges() {
    stop();
}

void StoreChanges::watch() {
    for (;;) {
        {
            const std::lock_guard<std::mutex> held(m_lock);
            if (m_stopping) {
                return;
            }
        }
        // Waits without the lock, so that waitPast and stop are not held up meanwhile.
        if (m_waiter->waitForChange(kWatchMs)) {
            const std::lock_guard<std::mutex> held(m_lock);
            ++m_count;
            m_changed.notify_all();
        }
    }
}

long StoreChanges::waitPast(long after, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> held(m_lock);
    if (m_waiter != nullptr) {
        // With a count of 3, after = 2 returns at once and after = 3 sleeps until the count
        // reaches 4.
        m_changed.wait_for(held, timeout, [this, after] { return m_stopping || m_count > after; });
    }
    return m_count;
}

void StoreChanges::stop() {
    {
        const std::lock_guard<std::mutex> held(m_lock);
        m_stopping = true;
        m_changed.notify_all();
    }
    // Joined after the lock is released, since watch() needs it to see m_stopping. A second stop
    // finds nothing to join.
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

}  // namespace zrtool
