// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <streambuf>
#include <string>
#include <vector>

// Input read a line at a time with a bound on a line's length, so that a
// line of any length costs no more than the bound: the questions of
// `ask -` and the rows of a recipe.
namespace zrtool {

// The longest line the tool reads, in bytes (1 MiB), its newline not counted.
constexpr std::size_t kLongestLine = std::size_t{1} << 20;

// "longer than 1048576 bytes (1 MiB)": what a line refused for its length is.
std::string tooLongText();

// Reads the lines of a stream buffer: what std::getline would give, one at
// a time, but never more than kLongestLine bytes of one.
class LineReader {
  public:
    enum class Got {
        kLine,     // `line` holds the next line, without its newline
        kTooLong,  // the next line is longer than kLongestLine: read up to there
        kEnd,      // no line is left
    };

    explicit LineReader(std::streambuf& in) : m_in(in) {}

    Got next(std::string& line);

    // Skips what is left of a line too long, up to and with its newline.
    void skipRest();

    // The number of the line that next() gave last, from 1.
    long lineNumber() const { return m_lineNumber; }

  private:
    std::streambuf& m_in;
    long m_lineNumber = 0;
};

// A stream buffer over a file descriptor, read with the system's calls so
// that a read that fails (a folder given as the input) is told apart from
// the end: a failed read throws ToolError ("cannot read SOURCE: Is a
// directory; nothing was written").
class DescriptorInput : public std::streambuf {
  public:
    DescriptorInput(int fd, std::string source);

  protected:
    int_type underflow() override;

  private:
    int m_fd;
    std::string m_source;
    std::vector<char> m_buffer;
};

// Reads all that the file descriptor `fd` holds, up to `maxBytes`; throws
// ToolError naming `source` when it cannot be read or holds more.
std::string readWholeInput(int fd, const std::string& source, std::size_t maxBytes);

}  // namespace zrtool
