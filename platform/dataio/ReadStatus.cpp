// SPDX-License-Identifier: Apache-2.0
#include "dataio/ReadStatus.h"

#include <utility>

namespace zrdataio {

namespace {

// The innermost live watch of this thread; each links to the one around it.
thread_local ReadFailureWatch* innermostWatch = nullptr;

}  // namespace

ReadStatus::ReadStatus(Kind kind, std::string message)
    : m_kind(kind), m_message(std::move(message)) {}

ReadFailureWatch::ReadFailureWatch() : m_outer(innermostWatch) {
    innermostWatch = this;
}

ReadFailureWatch::~ReadFailureWatch() {
    innermostWatch = m_outer;
}

void ReadFailureWatch::note(const ReadStatus& failure) {
    if (failure.ok()) {
        return;
    }
    for (ReadFailureWatch* watch = innermostWatch; watch != nullptr; watch = watch->m_outer) {
        if (watch->m_first.ok()) {
            watch->m_first = failure;
        }
    }
}

}  // namespace zrdataio
