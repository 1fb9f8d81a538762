#pragma once

#include <functional>
#include <string>

// How the stand-ins make and change database files without losing one: a new
// file is built whole under a temporary name and only then given its name,
// and a file that carries no write permission bit is never written, whoever
// runs (root included). Internal to the stand-ins.
namespace zrfiles {

// Builds the file `path` with `build`, which receives the name of an empty
// temporary file in the same folder (made with the permission bits `mode`
// under the umask), fills it and returns true, or returns
// false with a reason in `error`. On success the finished file takes the
// name `path` in one step, so a process killed meanwhile leaves either no file
// at `path` or the whole one. Refuses, with false and a reason, when anything
// is at `path` already (a dangling symbolic link included, which is never
// followed) and when the temporary file cannot be made; a failed build leaves
// nothing behind.
bool createWhole(
    const std::string& path, unsigned mode,
    const std::function<bool(const std::string& temporaryPath, std::string* error)>& build,
    std::string* error);

// Whether the existing file `path` may be written: true when its mode holds
// any write permission bit; false with a reason naming the file otherwise
// (and when it cannot be examined).
bool requireWriteBit(const std::string& path, std::string* error);

// Whether a file mode (stat's st_mode) holds any write permission bit.
bool hasWriteBit(unsigned mode);

}  // namespace zrfiles
