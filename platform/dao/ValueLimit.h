// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

struct sqlite3;

// The bound on the length of one value on every connection to a materials
// database. Internal to the DAO stand-in.
namespace zrdao::detail {

// The longest value, text or blob, that a connection to a materials database
// makes, reads or writes, in bytes (SQLite's SQLITE_LIMIT_LENGTH, which also
// bounds a whole row). Tags, codes and comments are short; without the bound
// a crafted stored query's column (randomblob(999999999)) takes gigabytes
// before it answers.
inline constexpr int kMostValueBytes = 1024 * 1024;

// Sets kMostValueBytes on a new connection: a longer value then fails its
// statement with SQLITE_TOOBIG before it is made. SQLite's printf() and
// format() answer NULL at the bound instead of failing; on this connection
// they fail like every other function.
void limitValueLength(sqlite3* db);

// Why a statement that failed with SQLITE_TOOBIG failed: "a value would be
// longer than 1048576 bytes, the most a materials database holds".
std::string valueTooLong();

}  // namespace zrdao::detail
