#include "OutputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ToolContext.h"
#include "files/FileSafety.h"

namespace zrtool {

namespace {

bool writeAll(int fd, const std::string& content) {
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t written = ::write(fd, content.data() + done, content.size() - done);
        if (written >= 0) {
            done += static_cast<std::size_t>(written);
        } else if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

// Fills the file at `path` with `content` and makes it durable before it
// takes its name; false with the system's reason.
bool fillFile(const std::string& path, const std::string& content, std::string* error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        *error = std::strerror(errno);
        return false;
    }
    // A pipe or a terminal cannot be made durable, and need not be.
    const bool filled =
        writeAll(fd, content) && (::fsync(fd) == 0 || errno == EINVAL || errno == EROFS);
    const int failure = errno;
    const bool closed = ::close(fd) == 0;
    if (filled && closed) {
        return true;
    }
    *error = std::strerror(filled ? errno : failure);
    return false;
}

}  // namespace

void writeOutputFile(const std::string& path, const std::string& content) {
    std::string error;
    const bool written = zrfiles::replaceWhole(
        path, 0666,
        [&content](const std::string& pathToWrite, std::string* reason) {
            return fillFile(pathToWrite, content, reason);
        },
        &error);
    if (!written) {
        throw ToolError("cannot write " + path + ": " + error);
    }
}

}  // namespace zrtool
