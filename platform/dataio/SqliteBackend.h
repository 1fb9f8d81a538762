#pragma once

#include "dataio/Backend.h"

namespace zrdataio::detail {

// The model store over SQLite: the data library's default backend. It reads
// the model named by currentModel() at every call, keeps one connection with
// its prepared statements per model, and keeps the rows of recently read
// steps, which it drops as soon as anyone commits to the store.
Backend& modelStoreBackend();

}  // namespace zrdataio::detail
