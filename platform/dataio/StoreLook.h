// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <memory>

#include "dataio/DataIOExport.h"

namespace zrdataio {

namespace detail {
struct LookState;
}

// One look at the model store in use, shared by the reads that one piece of
// work makes on this thread (one answer of a batch of questions, say).
// look() checks the store as every read otherwise checks it for itself: the
// file its path names, its schema version, commits by other connections.
// While the StoreLook lives, this thread's reads of that store take the last
// look as their check. What they take from the rows that the data library
// kept is then the store as it was at that look; what they have to query is
// the store as it is when queried, and queried() tells whether any read did.
// When a look fails, the reads check for themselves, except when it found
// the store locked past the busy timeout: then they fail at once for that
// reason, so that one piece of work waits the timeout once. Looks may nest: the
// innermost one serves. Not copyable; used on the thread that made it.
class ZRDATAIO_API StoreLook {
  public:
    StoreLook();
    ~StoreLook();
    StoreLook(const StoreLook&) = delete;
    StoreLook& operator=(const StoreLook&) = delete;

    // Checks the model store in use now. True with `token` set when it can
    // be read: two looks that give the same token saw the same store,
    // unchanged in between (the same file, no commit by another connection,
    // no write through the data library). False when it cannot be read (no
    // model in use, no such file, locked past the busy timeout, a schema
    // newer than this library), noted to the thread's ReadFailureWatch-es
    // as a failed read is.
    bool look(std::uint64_t& token);

    // Whether a read since the last look went to the store itself, or
    // checked it for itself, instead of taking rows kept from before it.
    bool queried() const;

  private:
    std::unique_ptr<detail::LookState> m_state;
};

}  // namespace zrdataio
