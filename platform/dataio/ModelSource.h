#pragma once

// Which model the data library reads: shared between the store functions and
// the SQLite backend, not exported.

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

}  // namespace zrdataio::detail
