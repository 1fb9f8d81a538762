// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <utility>

#include "foundation/ZRExport.h"

namespace zrbatchml {

// The outcome of a BatchML read, import or export: success, or a failure
// with one line of text that says what and where. A failure is never an
// empty answer that looks like a result: callers look at ok() first.
class ZRSHARED_API Status {
  public:
    // Success.
    Status() = default;

    // A failure with that message.
    static Status failure(std::string message) { return Status(std::move(message)); }

    bool ok() const { return !m_failed; }
    // The message of a failure; empty on success.
    const std::string& message() const { return m_message; }

  private:
    explicit Status(std::string message) : m_failed(true), m_message(std::move(message)) {}

    bool m_failed = false;
    std::string m_message;
};

}  // namespace zrbatchml
