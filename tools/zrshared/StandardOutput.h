// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

// Standard output as the tool writes it: every write and the final flush are
// checked, so that an answer cut short (a full disk) is an error and never a
// success, and a reader that went away (a closed pipe) ends the tool quietly.
namespace zrtool {

// Sends std::cout to file descriptor 1 through a buffer whose writes are
// checked: the first failed write makes std::cout throw std::ios_base::failure
// at once (a write to std::cerr too, which flushes std::cout first), so the
// command stops there. Ignores SIGPIPE, so that a closed pipe shows as a
// failed write. Buffered by lines on a terminal, by blocks otherwise; called
// once, first thing in main.
void guardStandardOutput();

// Whether a write to standard output has failed, and the system's error
// number of the first failure (0 when none has).
int standardOutputError();

// Flushes standard output and returns `status`, unless a write has failed:
// then, for a closed pipe, the tool ends at once as a pipeline's writer does,
// killed by SIGPIPE; for any other failure it writes one line on standard
// error ("zrshared: rows: cannot write to standard output: No space left on
// device") and returns the status of an error.
int finishStandardOutput(const std::string& command, int status);

}  // namespace zrtool
