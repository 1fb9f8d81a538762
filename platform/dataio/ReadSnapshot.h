// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <memory>

#include "dataio/DataIOExport.h"

namespace zrdataio {

namespace sqlite {
class Connection;
}

// Holds one read transaction on the model store in use for as long as it
// lives, so that every read the data library makes meanwhile sees the store
// as one commit left it. Work made of several reads whose results must agree
// (one question's structure builds, with their nested passes) takes one
// around it: a commit by another process waits, within its busy timeout,
// until the snapshot ends, instead of landing between two of the reads.
// When no model store can be read the snapshot holds nothing, and the reads
// made under it fail and say why, as without it; a failure to begin is noted
// to the read failure watches alive at the time, like any failed read.
// Only reads may be made while it lives. Not copyable; one thread.
class ZRDATAIO_API ReadSnapshot {
  public:
    ReadSnapshot();
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

    // Whether a read transaction is held.
    bool held() const { return m_onServer || static_cast<bool>(m_connection); }

  private:
    std::shared_ptr<sqlite::Connection> m_connection;
    // Held on the kept connection of a store on a server instead.
    bool m_onServer = false;
};

}  // namespace zrdataio
