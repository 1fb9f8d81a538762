// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "dataio/Backend.h"
#include "dataio/ReadStatus.h"
#include "dataio/SqliteConnection.h"

namespace zrdataio::detail {

// The model store over SQLite: the data library's default backend. It reads
// the model named by currentModel() at every call, keeps one connection with
// its prepared statements per model, and keeps the rows of recently read
// steps, which it drops as soon as anyone commits to the store.
Backend& modelStoreBackend();

// Runs `work` on the connection of the model in use (the in-memory model
// included), under the same lock as every read; a write afterwards drops the
// rows kept for that model, since a connection's own commits do not show in
// its data_version. False without calling `work` when no model can be read,
// or for a write to a read-only store.
bool withModelInUse(const std::function<bool(sqlite::Connection&)>& work, bool writes);

// Begins a read transaction on the connection of the model in use, read
// from at once so that the store's state is fixed from here on, and returns
// that connection; the rows kept for the model are dropped when another
// connection committed before the transaction began. Null when no model can
// be read (noted as any failed read is) or a transaction is already open.
std::shared_ptr<sqlite::Connection> beginReadOnModelInUse();

// Ends the read transaction that beginReadOnModelInUse began on
// `connection`, under the same lock as every read; nothing when none is open.
void endReadOn(sqlite::Connection& connection);
// What a StoreLook found at its last look: the model it looked at and that
// model's token then (0 while no look succeeded), and whether a read since
// went to the store itself.
struct LookState {
    LookState* outer = nullptr;  // the look around this one on the thread
    std::string modelKey;
    std::uint64_t token = 0;
    bool queried = false;
    // Set when the look found the store locked past the busy timeout: the
    // reads under the look fail at once for the same reason instead of each
    // waiting the timeout again.
    ReadStatus lockedOut;
};

// The innermost live look of the calling thread; null when there is none.
LookState*& innermostLook();

// Checks the model in use as a read does and records in `look` what it
// found, so that the reads of the thread made under `look` need not check
// again while nothing kept for the model is dropped; false, and a token of
// 0, when no model can be read.
bool lookAtModelInUse(LookState& look);

}  // namespace zrdataio::detail
