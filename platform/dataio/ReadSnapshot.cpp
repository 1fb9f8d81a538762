// SPDX-License-Identifier: Apache-2.0
#include "dataio/ReadSnapshot.h"

#include "dataio/SqliteBackend.h"

namespace zrdataio {

ReadSnapshot::ReadSnapshot() : m_connection(detail::beginReadOnModelInUse()) {}

ReadSnapshot::~ReadSnapshot() {
    if (m_connection) {
        detail::endReadOn(*m_connection);
    }
}

}  // namespace zrdataio
