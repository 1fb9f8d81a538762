// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <iosfwd>

#include "ToolContext.h"

namespace zrtool {

// The conversation of "ask -": reads `in` one line at a time, each line one
// question, and writes one line to `out` for each, flushed at once: the
// answer, or "error: " and the reason when the line is no question or a read
// that its answer needed failed (in JSON, one document per line). The model
// that `model` names must be in use. Returns kExitSuccess when every line was
// answered, kExitUsage otherwise.
int answerQuestionLines(const GlobalOptions& options, const ModelChoice& model, std::istream& in,
                        std::ostream& out);

}  // namespace zrtool
