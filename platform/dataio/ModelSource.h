// SPDX-License-Identifier: Apache-2.0
#pragma once

// Which model the data library reads: shared between the store functions and
// the SQLite backend, not exported.

#include <functional>
#include <memory>
#include <string>

#include "dataio/SqliteConnection.h"

namespace zrdataio::detail {

// The model in use at one moment.
struct ModelRef {
    // Names the model among all used in this process; empty when none is in use.
    std::string key;
    // The store file; empty for the in-memory model.
    std::string path;
    // The in-memory model's own connection; null for a file. Only the
    // SQLite backend uses it once it is published, under its own lock.
    std::shared_ptr<sqlite::Connection> memory;
};

// The in-memory model if one is in use, else the path named by setModelPath,
// else the path in ZRDATAIO_MODEL, else none.
ModelRef currentModel();

// Runs `read` on a connection to the model store at `path` (an empty path:
// the model in use) after the checks that every read of the store functions
// makes; false, with a reason in `error`, when the store cannot be read.
bool readModelStore(const std::string& path, std::string* error,
                    const std::function<bool(sqlite::Connection&)>& read);

}  // namespace zrdataio::detail
