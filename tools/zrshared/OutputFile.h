#pragma once

#include <string>

namespace zrtool {

// Writes `content` as the file `path` (--output) so that it is never seen cut
// short: in a new file beside it that takes its name only when complete, so
// the file that was there stays whole until then. Throws ToolError ("cannot
// write PATH: No space left on device") when it cannot be written.
void writeOutputFile(const std::string& path, const std::string& content);

}  // namespace zrtool
