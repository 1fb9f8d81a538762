// SPDX-License-Identifier: Apache-2.0
#include "files/FileSafety.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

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

constexpr const char* kTemporaryMark = ".new-";

// The companions SQLite may leave beside a database file, and the file itself.
constexpr const char* kCompanionSuffixes[] = {"", "-journal", "-wal", "-shm"};

// Claims a temporary name beside `path` that nothing else holds, named
// "PATH.new-PID-N"; the file is made empty, with the permission bits `mode`
// under the umask. False with the system's error number in `systemError`
// (0 when every name tried was taken).
bool claimTemporaryName(const std::string& path, unsigned mode, std::string& temporaryPath,
                        int& systemError) {
    static std::atomic<unsigned> counter{0};
    systemError = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryPath = path + kTemporaryMark + std::to_string(::getpid()) + "-" +
                        std::to_string(counter.fetch_add(1));
        const int fd = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                              static_cast<mode_t>(mode));
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
        if (errno != EEXIST) {
            systemError = errno;
            return false;
        }
    }
    return false;
}

bool claimTemporaryName(const std::string& path, unsigned mode, std::string& temporaryPath,
                        std::string* error) {
    int systemError = 0;
    if (claimTemporaryName(path, mode, temporaryPath, systemError)) {
        return true;
    }
    return fail(error, systemError != 0 ? "cannot create a file beside " + path + ": " +
                                              std::strerror(systemError)
                                        : "cannot find a free temporary name beside " + path);
}

// Reads the digits at `at` as a number; false when there are none or too many.
bool readNumber(const std::string& text, std::size_t& at, long& number) {
    const std::size_t start = at;
    while (at < text.size() && at - start < 10 &&
           std::isdigit(static_cast<unsigned char>(text[at])) != 0) {
        ++at;
    }
    if (at == start || (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))) {
        return false;
    }
    number = std::strtol(text.substr(start, at - start).c_str(), nullptr, 10);
    return true;
}

// The process ID in a temporary name of `name`: "NAME.new-PID-N", or one of
// SQLite's companions of it; 0 for any other name.
long writerOfTemporary(const std::string& entry, const std::string& name) {
    const std::string prefix = name + kTemporaryMark;
    if (entry.compare(0, prefix.size(), prefix) != 0) {
        return 0;
    }
    std::size_t at = prefix.size();
    long pid = 0;
    long sequence = 0;
    if (!readNumber(entry, at, pid) || at >= entry.size() || entry[at] != '-' ||
        !readNumber(entry, ++at, sequence)) {
        return 0;
    }
    for (const char* suffix : kCompanionSuffixes) {
        if (entry.compare(at, std::string::npos, suffix) == 0) {
            return pid;
        }
    }
    return 0;
}

// Whether a process of that ID runs (one of another user's included).
bool isRunning(long pid) {
    return pid > 0 && pid <= INT_MAX && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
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
    for (const char* suffix : kCompanionSuffixes) {
        ::unlink((temporaryPath + suffix).c_str());
    }
}

}  // namespace

bool createWhole(
    const std::string& path, unsigned mode,
    const std::function<bool(const std::string& temporaryPath, std::string* error)>& build,
    std::string* error) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) {
        return fail(error, S_ISLNK(info.st_mode) ? "a symbolic link already exists at " + path
                                                 : "a file already exists at " + path);
    }
    removeLeftoversOf(path);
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

bool replaceWhole(const std::string& path, unsigned mode, const Build& build, std::string* error) {
    struct stat link {};
    struct stat info {};
    const bool linked = ::lstat(path.c_str(), &link) == 0;
    const bool exists = ::stat(path.c_str(), &info) == 0;
    if ((exists && !S_ISREG(info.st_mode)) || (linked && !exists)) {
        // A device or a pipe keeps its name; a dangling link is written through.
        return build(path, error);
    }
    if (exists && ::access(path.c_str(), W_OK) != 0) {
        return fail(error, std::strerror(errno));
    }
    std::string target = path;
    if (exists && S_ISLNK(link.st_mode)) {
        char* resolved = ::realpath(path.c_str(), nullptr);
        if (resolved == nullptr) {
            return fail(error, std::strerror(errno));
        }
        target = resolved;
        std::free(resolved);
    }
    removeLeftoversOf(target);
    std::string temporaryPath;
    int systemError = 0;
    if (!claimTemporaryName(target, mode, temporaryPath, systemError)) {
        return fail(error, systemError != 0 ? std::strerror(systemError)
                                            : "no free temporary name beside it");
    }
    // The new file keeps the permission bits of the one it replaces.
    const bool built = (!exists || ::chmod(temporaryPath.c_str(), info.st_mode & 07777) == 0 ||
                        fail(error, std::strerror(errno))) &&
                       build(temporaryPath, error);
    if (!built || ::rename(temporaryPath.c_str(), target.c_str()) != 0) {
        if (built) {
            fail(error, std::strerror(errno));
        }
        removeTemporary(temporaryPath);
        return false;
    }
    return true;
}

void removeLeftoversOf(const std::string& path) {
    const std::filesystem::path file(path);
    const std::string name = file.filename().string();
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    std::error_code failure;
    for (std::filesystem::directory_iterator entry(folder, failure), end; !failure && entry != end;
         entry.increment(failure)) {
        const long pid = writerOfTemporary(entry->path().filename().string(), name);
        std::error_code notRegular;
        if (pid != 0 && !isRunning(pid) && entry->is_regular_file(notRegular) &&
            !entry->is_symlink(notRegular)) {
            ::unlink(entry->path().c_str());
        }
    }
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
