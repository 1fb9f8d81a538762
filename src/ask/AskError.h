// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stdexcept>
#include <string>

namespace zrask {

// Ends a question that cannot be answered: the rows it needs cannot be read.
// `what` is one line that names the step; the caller shows it as the error
// of that question, never as its answer.
class AskError : public std::runtime_error {
  public:
    explicit AskError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace zrask
