// SPDX-License-Identifier: Apache-2.0
#include "dataio/ModelChanges.h"

#include <chrono>
#include <cstdint>
#include <thread>

#include "dataio/PgConnection.h"
#include "dataio/PgStore.h"
#include "dataio/SqliteConnection.h"

namespace zrdataio {

namespace {

// How often a file's data_version is looked at.
constexpr std::chrono::milliseconds kFilePollInterval(50);

}  // namespace

// What is watched: at most one of server and file is set, and with neither the waiter is not ready
// and error holds the reason.
struct ModelChangeWaiter::State {
    std::unique_ptr<pg::Connection> server;
    std::string schema;  // the payload of the store's notifications
    std::unique_ptr<sqlite::Connection> file;
    std::int64_t dataVersion = -1;
    std::string error;

    // SQLite changes data_version for commits of other connections only, and its values compare
    // only within one connection, so file stays open between waits.
    bool readDataVersion(std::int64_t& version) {
        sqlite::Statement query = file->cached("PRAGMA data_version");
        if (!query || query.step() != SQLITE_ROW) {
            return false;
        }
        version = query.integer(0);
        return true;
    }
};

ModelChangeWaiter::ModelChangeWaiter(const std::string& path) : m_state(std::make_unique<State>()) {
    State& state = *m_state;
    if (!pg::isServerUri(path)) {
        state.file = sqlite::Connection::openFile(path, true, &state.error);
        // The version read here is the baseline, so a commit made before the first wait is still
        // reported.
        if (state.file && !state.readDataVersion(state.dataVersion)) {
            state.error = state.file->lastError();
            state.file.reset();
        }
        return;
    }
    state.server = detail::openServerStore(path, &state.error);
    if (!state.server) {
        return;
    }
    const pg::Result schema = state.server->run("SELECT current_schema()");
    if (!schema.ok() || !state.server->exec("LISTEN zrdataio_model_store")) {
        state.error = state.server->lastError();
        state.server.reset();
        return;
    }
    state.schema = schema.text(0, 0);
}

// Defaulted here, where State is complete, as unique_ptr needs that to delete it.
ModelChangeWaiter::~ModelChangeWaiter() = default;

bool ModelChangeWaiter::ready() const {
    return m_state->server || m_state->file;
}

const std::string& ModelChangeWaiter::error() const {
    return m_state->error;
}

bool ModelChangeWaiter::waitForChange(int timeoutMs) {
    State& state = *m_state;
    if (state.server) {
        return state.server->waitForNotification(timeoutMs, state.schema);
    }
    if (!state.file) {
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        std::int64_t version = -1;
        if (!state.readDataVersion(version)) {
            return false;
        }
        // Several commits between two looks differ from the kept version once, so they give one
        // true.
        if (version != state.dataVersion) {
            state.dataVersion = version;
            return true;
        }
        // Tested after the look, so a timeout of 0 still looks once; with 120 the looks come at
        // about 0, 50, 100 and 150 ms.
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kFilePollInterval);
    }
}

}  // namespace zrdataio
