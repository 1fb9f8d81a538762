// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

namespace zrtool {

// Writes `content` as the file `path` (--output) so that it is never seen cut
// short: in a new file beside it that takes its name only when complete, so
// the file that was there stays whole until then. Throws ToolError ("cannot
// write PATH: No space left on device") when it cannot be written.
void writeOutputFile(const std::string& path, const std::string& content);

// Whether a file option names standard input or output: "-".
bool namesStandardStream(const std::string& path);

// Writes `content` to standard output when `path` is "-", else as the file
// `path` (writeOutputFile).
void writeOutput(const std::string& path, const std::string& content);

// The format, one of `formats` ("dot", "svg", ...), that the ending of the
// --output `path` names, told without regard to case; empty for a path
// without an ending ("out", "-"). Throws ToolError for an ending that names
// none of them: `cannot tell a format from ".jpg"; diagram writes .dot, .svg,
// .png`, then `hint` when there is one.
std::string formatOfOutput(const std::string& path, const std::vector<std::string>& formats,
                           const std::string& command, const std::string& hint = std::string());

}  // namespace zrtool
