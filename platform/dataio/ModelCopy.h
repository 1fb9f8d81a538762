// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

#include "dataio/DataIOExport.h"

namespace zrdataio {

// What a copy of a model moved.
struct CopySummary {
    long tables = 0;  // tables of the source copied (an old file may lack one)
    long rows = 0;    // rows of all of them
    long steps = 0;   // steps of the destination the copy replaced
};

// Copies every table of the model store at `source` into the one at
// `destination`, each a file or a URI of a store on a server, in one
// transaction of the destination: it holds the source's model whole, or
// what it held before. The source is read as one commit left it. A
// destination that does not exist yet (a file), or a schema without tables
// (a server), is laid out first; one that holds steps is refused unless
// `replace`, which empties every table of it first. False with the reason
// in `error`.
ZRDATAIO_API bool copyModel(const std::string& source, const std::string& destination, bool replace,
                            CopySummary* summary = nullptr, std::string* error = nullptr);

namespace sqlite {
class Connection;
}

namespace detail {
// For the dump of a store on a server and its load: copies the store at
// `uri` into an SQLite database (in memory), laying out its tables first;
// and the model held by an SQLite database into an empty schema of a server.
bool copyServerInto(const std::string& uri, sqlite::Connection& into, std::string* error);
bool copyIntoServer(sqlite::Connection& from, const std::string& uri, std::string* error);
}  // namespace detail

}  // namespace zrdataio
