// SPDX-License-Identifier: Apache-2.0
#include "StandardOutput.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <streambuf>
#include <vector>

#include "ToolContext.h"

namespace zrtool {

namespace {

// A stream buffer over a file descriptor that keeps the error of its first
// failed write; after one, every further write fails too.
class CheckedOutputBuffer : public std::streambuf {
  public:
    CheckedOutputBuffer(int fd, bool lineBuffered)
        : m_fd(fd), m_lineBuffered(lineBuffered), m_buffer(1 << 16) {
        setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
    }

    int error() const { return m_error; }

  protected:
    int_type overflow(int_type c) override {
        if (!drain()) {
            return traits_type::eof();
        }
        if (traits_type::eq_int_type(c, traits_type::eof())) {
            return traits_type::not_eof(c);
        }
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
        return c;
    }

    std::streamsize xsputn(const char* text, std::streamsize count) override {
        // A text larger than the room left goes out as it is, after what the
        // buffer holds, rather than through the buffer piece by piece.
        if (count > epptr() - pptr()) {
            return drain() && writeAll(text, static_cast<std::size_t>(count)) ? count : 0;
        }
        const std::streamsize written = std::streambuf::xsputn(text, count);
        if (m_lineBuffered && written > 0 &&
            std::memchr(text, '\n', static_cast<std::size_t>(written)) != nullptr && !drain()) {
            return 0;
        }
        return written;
    }

    int sync() override { return drain() ? 0 : -1; }

  private:
    // Writes out what the buffer holds; false, with the error kept, when the
    // system refuses any of it.
    bool drain() {
        if (!writeAll(pbase(), static_cast<std::size_t>(pptr() - pbase()))) {
            return false;
        }
        setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
        return true;
    }

    // Writes the bytes out; false, with the error kept, when the system
    // refuses any of them or refused an earlier write.
    bool writeAll(const char* next, std::size_t count) {
        if (m_error != 0) {
            return false;
        }
        const char* const end = next + count;
        while (next < end) {
            const ssize_t done = ::write(m_fd, next, static_cast<std::size_t>(end - next));
            if (done >= 0) {
                next += done;
            } else if (errno != EINTR) {
                m_error = errno;
                return false;
            }
        }
        return true;
    }

    int m_fd;
    bool m_lineBuffered;
    std::vector<char> m_buffer;
    int m_error = 0;
};

// Never destroyed: std::cout may be flushed after main has returned.
CheckedOutputBuffer* checkedOutput = nullptr;

[[noreturn]] void endAsPipelineWriter() {
    std::signal(SIGPIPE, SIG_DFL);
    std::raise(SIGPIPE);
    ::_exit(kExitUsage);  // only when SIGPIPE is blocked
}

}  // namespace

void guardStandardOutput() {
    std::signal(SIGPIPE, SIG_IGN);
    checkedOutput = new CheckedOutputBuffer(STDOUT_FILENO, isatty(STDOUT_FILENO) != 0);
    std::cout.rdbuf(checkedOutput);
    std::cout.exceptions(std::ios::badbit);
}

int standardOutputError() {
    return checkedOutput == nullptr ? 0 : checkedOutput->error();
}

int finishStandardOutput(const std::string& command, int status) {
    if (checkedOutput == nullptr) {
        return status;
    }
    // Nothing may throw once main has returned and std::cout is flushed again.
    std::cout.exceptions(std::ios::goodbit);
    std::cout.flush();
    const int error = standardOutputError();
    if (error == 0) {
        return status;
    }
    if (error == EPIPE) {
        endAsPipelineWriter();
    }
    std::cerr << "zrshared: " << (command.empty() ? "" : command + ": ")
              << "cannot write to standard output: " << std::strerror(error) << "\n";
    return kExitUsage;
}

}  // namespace zrtool
