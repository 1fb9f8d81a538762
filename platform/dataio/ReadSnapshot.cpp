// SPDX-License-Identifier: Apache-2.0
#include "dataio/ReadSnapshot.h"

#include "dataio/PgBackend.h"
#include "dataio/SqliteBackend.h"

namespace zrdataio {

ReadSnapshot::ReadSnapshot() {
    if (detail::modelInUseIsServer()) {
        m_onServer = detail::beginServerSnapshot();
    } else {
        // Null also when the connection is already in a transaction, so a nested snapshot leaves
        // the outer one's read open.
        m_connection = detail::beginReadOnModelInUse();
    }
}

ReadSnapshot::~ReadSnapshot() {
    if (m_onServer) {
        detail::endServerSnapshot();
    } else if (m_connection) {
        // Ends the read on the connection it began on, even if another model is in use by now.
        detail::endReadOn(*m_connection);
    }
}

}  // namespace zrdataio
