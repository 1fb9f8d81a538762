// SPDX-License-Identifier: Apache-2.0
#include "dataio/StoreLook.h"

#include "dataio/PgBackend.h"
#include "dataio/SqliteBackend.h"

namespace zrdataio {

// Links this look in front of the current innermost one, which it remembers as `outer`.
StoreLook::StoreLook() : m_state(std::make_unique<detail::LookState>()) {
    detail::LookState*& innermost = detail::innermostLook();
    m_state->outer = innermost;
    innermost = m_state.get();
}

// Puts back the look that was innermost at construction, so nested looks must end in the reverse
// order of their making.
StoreLook::~StoreLook() {
    detail::innermostLook() = m_state->outer;
}

bool StoreLook::look(std::uint64_t& token) {
    const bool looked = detail::modelInUseIsServer() ? detail::lookAtServerInUse(*m_state)
                                                     : detail::lookAtModelInUse(*m_state);
    // On failure `token` keeps the caller's earlier value.
    if (!looked) {
        return false;
    }
    token = m_state->token;
    return true;
}

bool StoreLook::queried() const {
    return m_state->queried;
}

}  // namespace zrdataio
