// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <string>

// The numbers that the stand-ins' SQLite files carry in PRAGMA
// application_id (the 32-bit big-endian field at offset 68 of the file's
// header), so that a model store, a materials database and another
// program's database can be told apart by their first bytes, as `file` does
// with the entries of docs/file-magic.md. Internal to the stand-ins.
namespace zrfiles {

// The kinds of file the stand-ins make.
enum class StoreKind { kModelStore, kMaterialsDatabase };

// The ASCII tag "ZRMS" read as a big-endian number: a model store.
inline constexpr std::uint32_t kModelStoreApplicationId = 0x5A524D53;
// The ASCII tag "ZRMD" read as a big-endian number: a materials database.
inline constexpr std::uint32_t kMaterialsApplicationId = 0x5A524D44;

// The application id that files of `kind` are made with.
std::uint32_t applicationIdOf(StoreKind kind);

// Why a file whose PRAGMA application_id reads `applicationId` (as SQLite
// gives it: signed) is not of `expected` kind, worded to follow the file's
// name: "is a materials database, not a model store", "is an SQLite
// database of another application (application_id 0x0000002A)". Empty when
// it may be one: its own number, or 0, which files made before the numbers
// were written carry.
std::string foreignApplication(std::int64_t applicationId, StoreKind expected);

}  // namespace zrfiles
