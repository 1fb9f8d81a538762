// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <unistd.h>

#include <iostream>
#include <string>

#include "ToolContext.h"

namespace zrtool {

// Shows how far a long command has come, on standard error and only when
// that is a terminal and --quiet is not given, on one line that it clears
// again.
class Progress {
  public:
    explicit Progress(std::string what)
        : m_what(std::move(what)), m_shown(!isQuiet() && isatty(STDERR_FILENO) != 0) {}
    // Standard error is tied to standard output, whose failed flush throws:
    // here it must not, and the failure is reported at the tool's end.
    ~Progress() {
        try {
            clear();
        } catch (const std::ios_base::failure&) {
        }
    }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // The number of lines read so far; shown every 10,000 lines.
    void lines(long count) {
        if (m_shown && count % 10000 == 0) {
            std::cerr << "\r" << m_what << ": " << count << " lines read" << std::flush;
            m_dirty = true;
        }
    }

    // What the command does now.
    void note(const std::string& text) {
        if (m_shown) {
            clear();
            std::cerr << m_what << ": " << text << std::flush;
            m_dirty = true;
        }
    }

    void clear() {
        if (m_dirty) {
            std::cerr << "\r\033[K" << std::flush;
            m_dirty = false;
        }
    }

  private:
    std::string m_what;
    bool m_shown;
    bool m_dirty = false;
};

}  // namespace zrtool
