// SPDX-License-Identifier: Apache-2.0
#pragma once

// The model store on a PostgreSQL server as a backend of the data library;
// not exported. It answers while the model in use is named by a connection
// URI, with the same answers as the file's backend (SqliteBackend.h): one
// kept connection per store, the rows of recently read steps kept while the
// store version that every commit raises stays the same.

#include "dataio/Backend.h"
#include "dataio/SqliteBackend.h"

namespace zrdataio::detail {

Backend& serverStoreBackend();

// Whether the model in use is a store on a server.
bool modelInUseIsServer();

// As lookAtModelInUse, for a store on a server.
bool lookAtServerInUse(LookState& look);

// Begins, and ends, one REPEATABLE READ snapshot on the kept connection of
// the server store in use, which every read of the backend then shares.
bool beginServerSnapshot();
void endServerSnapshot();

}  // namespace zrdataio::detail
