// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

struct sqlite3;

// The private in-memory databases of this process. Each is kept alive by a
// connection of its own, held here until the process ends, and is reached by
// other connections of the process through its name. Internal to the DAO
// stand-in.
namespace zrdao::detail {

// Makes a new, empty in-memory database; on true `name` is what
// sqlite3_open_v2 takes (with SQLITE_OPEN_URI) and `keeper` its keeping
// connection, owned here.
bool makeInMemoryDatabase(std::string& name, sqlite3*& keeper, std::string* error);

// Whether `name` is one made by makeInMemoryDatabase.
bool isInMemoryDatabase(const std::string& name);

}  // namespace zrdao::detail
