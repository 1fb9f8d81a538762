// SPDX-License-Identifier: Apache-2.0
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
//
// Before that it removes the temporary files that killed writers left beside
// `path` (removeLeftoversOf).
bool createWhole(
    const std::string& path, unsigned mode,
    const std::function<bool(const std::string& temporaryPath, std::string* error)>& build,
    std::string* error);

// What fills a file: receives the path to write, returns false with a reason
// in `error` when it cannot.
using Build = std::function<bool(const std::string& pathToWrite, std::string* error)>;

// Writes the file `path`, new or replacing one, so that it is never seen
// cut short: `build` fills a temporary file beside it (with the permission
// bits of the file it replaces, else `mode` under the umask), which takes the
// name `path` in one step when complete. A process killed meanwhile leaves
// the old file whole. A symbolic link is followed and its target replaced;
// a path that names no regular file (a device, a pipe, a dangling link) is
// written in place. False with the system's reason ("Permission denied") in
// `error`, or build's, when the file cannot be written; a file that the
// caller may not write is refused, and a failed build leaves the old file
// and nothing else.
bool replaceWhole(const std::string& path, unsigned mode, const Build& build, std::string* error);

// Removes what writers killed before they finished left beside `path`: the
// files named "NAME.new-PID-N" (NAME the file name of `path`, PID and N
// numbers), and SQLite's journals of them ("-journal", "-wal", "-shm"),
// whose process PID no longer runs. Nothing else is touched: not another
// name's files, not a link or a folder, not a running writer's file.
void removeLeftoversOf(const std::string& path);

// Whether the existing file `path` may be written: true when its mode holds
// any write permission bit; false with a reason naming the file otherwise
// (and when it cannot be examined).
bool requireWriteBit(const std::string& path, std::string* error);

// Whether a file mode (stat's st_mode) holds any write permission bit.
bool hasWriteBit(unsigned mode);

}  // namespace zrfiles
