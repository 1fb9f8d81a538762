// SPDX-License-Identifier: Apache-2.0
#include "LineReader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ToolContext.h"

namespace zrtool {

// Reads input under a size bound, by line or as a whole. DescriptorInput can feed a LineReader
// through the streambuf interface, and its ToolError then passes straight out of next() or
// skipRest(). readWholeInput reads the descriptor directly.
std::string tooLongText() {
    return "longer than " + std::to_string(kLongestLine) + " bytes (1 MiB)";
}

LineReader::Got LineReader::next(std::string& line) {
    using Traits = std::streambuf::traits_type;
    line.clear();
    int c = m_in.sbumpc();
    // Only an end before the first byte means no line; a last line without a newline still comes
    // back as kLine.
    if (Traits::eq_int_type(c, Traits::eof())) {
        return Got::kEnd;
    }
    ++m_lineNumber;
    for (; !Traits::eq_int_type(c, Traits::eof()) && c != '\n'; c = m_in.sbumpc()) {
        // Tested before appending, so exactly kLongestLine bytes pass. On kTooLong the caller must
        // use skipRest() before next(), or the remainder would count as a new line.
        if (line.size() == kLongestLine) {
            return Got::kTooLong;
        }
        line += Traits::to_char_type(c);
    }
    return Got::kLine;
}

void LineReader::skipRest() {
    using Traits = std::streambuf::traits_type;
    for (int c = m_in.sbumpc(); !Traits::eq_int_type(c, Traits::eof()) && c != '\n';
         c = m_in.sbumpc()) {
    }
}

DescriptorInput::DescriptorInput(int fd, std::string source)
    : m_fd(fd), m_source(std::move(source)), m_buffer(1 << 16) {}

DescriptorInput::int_type DescriptorInput::underflow() {
    for (;;) {
        const ssize_t got = ::read(m_fd, m_buffer.data(), m_buffer.size());
        if (got > 0) {
            setg(m_buffer.data(), m_buffer.data(), m_buffer.data() + got);
            return traits_type::to_int_type(m_buffer[0]);
        }
        if (got == 0) {
            return traits_type::eof();
        }
        // An interrupted call is simply tried again.
        if (errno != EINTR) {
            throw ToolError("cannot read " + m_source + ": " + std::strerror(errno) +
                            "; nothing was written");
        }
    }
}

std::string readWholeInput(int fd, const std::string& source, std::size_t maxBytes) {
    std::string text;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got == 0) {
            return text;
        }
        if (got < 0 && errno != EINTR) {
            throw ToolError("cannot read " + source + ": " + std::strerror(errno));
        }
        if (got > 0) {
            text.append(buffer.data(), static_cast<std::size_t>(got));
        }
        // Checked after each append, so `text` can exceed the limit by up to one buffer before
        // this throws; exactly `maxBytes` is accepted.
        if (text.size() > maxBytes) {
            throw ToolError(source + " holds more than " + std::to_string(maxBytes) +
                            " bytes, the most that is read");
        }
    }
}

}  // namespace zrtool
