/*
 * Puts a new file in place only when it is complete. createWhole checks that the target name is
 * free, claims a temporary name beside it, lets the caller's build function fill that file and
 * then publishes it. If building or publishing fails, the temporary file is removed.
 * requireWriteBit is a separate check on an existing file, made on its mode bits. Failures pass
 * through one helper that stores the reason.
 */
#include "files/FileSafety.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zrfiles {

namespace {

// The result is false in every case, so a caller can report and return in one statement. A null
// `error` just drops the reason.
bool fail(std::string* error, const std::string& reason) {
    if (error != nullptr) {
        *error = reason;
    }
    return false;
}

// Claims a temporary name beside `path` that nothing else holds; the file is
// made empty, with the permission bits `mode` under the umask.
bool claimTemporaryName(const std::string& path, unsigned mode, std::string& temporaryPath,
                        std::string* error) {
    // Shared by the threads of the process, so no two calls use the same number until it wraps.
    // Process 40 with the counter at 7 tries "a.db.new-40-7" for "a.db".
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryPath = path + ".new-" + std::to_string(::getpid()) + "-" +
                        std::to_string(counter.fetch_add(1));
        // O_EXCL makes the test for an existing name and the creation one step, so two processes
        // cannot both claim it.
        const int fd = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                              static_cast<mode_t>(mode));
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
        // Only a taken name is worth another attempt; a missing folder or a denied permission
        // would fail for the next name too.
        if (errno != EEXIST) {
            return fail(error, "cannot create a file beside " + path + ": " + std::strerror(errno));
        }
    }
    return fail(error, "cannot find a free temporary name beside " + path);
}

// Gives the finished file its name; never replaces anything there.
bool publish(const std::string& temporaryPath, const std::string& path, std::string* error) {
    // The check at the start of createWhole may be out of date once the build ends, so the rename
    // itself has to refuse an existing target.
    if (::renameat2(AT_FDCWD, temporaryPath.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) ==
        0) {
        return true;
    }
    if (errno == EINVAL || errno == ENOSYS) {
        // A file system without an exclusive rename: a hard link never
        // replaces either.
        if (::link(temporaryPath.c_str(), path.c_str()) == 0) {
            ::unlink(temporaryPath.c_str());
            return true;
        }
    }
    // errno comes from the call that failed last, the rename or the link.
    return fail(error, errno == EEXIST ? "a file already exists at " + path
                                       : "cannot create " + path + ": " + std::strerror(errno));
}

// Removes the temporary file and what SQLite may have left beside it.
void removeTemporary(const std::string& temporaryPath) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        ::unlink((temporaryPath + suffix).c_str());
    }
}

}  // namespace

bool createWhole(
    const std::string& path, unsigned mode,
    const std::function<bool(const std::string& temporaryPath, std::string* error)>& build,
    std::string* error) {
    struct stat info {};
    // Other lstat failures are not reported here; an unusable folder shows up when the temporary
    // file is created.
    if (::lstat(path.c_str(), &info) == 0) {
        return fail(error, S_ISLNK(info.st_mode) ? "a symbolic link already exists at " + path
                                                 : "a file already exists at " + path);
    }
    std::string temporaryPath;
    if (!claimTemporaryName(path, mode, temporaryPath, error)) {
        return false;
    }
    if (!build(temporaryPath, error) || !publish(temporaryPath, path, error)) {
        removeTemporary(temporaryPath);
        return false;
    }
    return true;
}

bool requireWriteBit(const std::string& path, std::string* error) {
    struct stat info {};
    // stat follows a symbolic link, so the mode judged is that of the file it points to.
    if (::stat(path.c_str(), &info) != 0) {
        return fail(error, "cannot examine " + path + ": " + std::strerror(errno));
    }
    if (!hasWriteBit(info.st_mode)) {
        return fail(error, path + " is read-only (its mode has no write permission bit)");
    }
    return true;
}

bool hasWriteBit(unsigned mode) {
    // Mode 0444 gives false, and 0644 gives true through the owner's bit.
    return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

}  // namespace zrfiles
