// SPDX-License-Identifier: Apache-2.0
#include "OutputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <iostream>

#include "QuotedText.h"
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

// The ending of the file name that `path` ends with, from its last dot
// (".svg"); empty when the name holds no dot but at its start (".hidden").
std::string endingOf(const std::string& path) {
    const std::size_t nameStart = path.find_last_of('/') + 1;
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || dot <= nameStart) {
        return std::string();
    }
    return path.substr(dot);
}

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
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

bool namesStandardStream(const std::string& path) {
    return path == "-";
}

void writeOutput(const std::string& path, const std::string& content) {
    if (namesStandardStream(path)) {
        std::cout << content << std::flush;
    } else {
        writeOutputFile(path, content);
    }
}

std::string formatOfOutput(const std::string& path, const std::vector<std::string>& formats,
                           const std::string& command, const std::string& hint) {
    const std::string ending = endingOf(path);
    if (ending.empty()) {
        return std::string();
    }
    std::string named = lowerCase(ending.substr(1));
    if (std::find(formats.begin(), formats.end(), named) != formats.end()) {
        return named;
    }
    std::string known;
    for (const std::string& format : formats) {
        known += (known.empty() ? "." : ", .") + format;
    }
    throw ToolError("cannot tell a format from " + quotedText(ending) + "; " + command +
                    " writes " + known + (hint.empty() ? "" : " (" + hint + ")"));
}

}  // namespace zrtool
